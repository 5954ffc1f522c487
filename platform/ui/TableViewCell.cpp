/*
 * Builds, lays out and draws one table row: a content view with an image and one or two labels,
 * and around it an accessory, a separator, selection backgrounds, a delete button and an editing
 * control. Setters store state and either ask for layout or go through updateSelectionViews, the
 * one place that turns selected and highlighted into what is shown. layoutSubviews then places
 * everything from the cell's bounds, and draw paints the accessory marks and the separator, which
 * have no views of their own. The content view joins the cell late, through install, which the
 * accessors, the selection code and layout call first.
 */
#include "platform/ui/TableViewCell.h"

#include <algorithm>

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui {

namespace {
// Serves as the left inset of the content, the gap between image and text, and the space beside an
// accessory.
constexpr double kMargin = 15;
// A picture shows at its own size while it fits the row; a taller one (a portrait fetched at
// its full size) shrinks to the row's height, keeping its proportions, so that it never reaches
// the next row.
Size fittedImageSize(Size image, double rowHeight) {
    // The second test keeps a picture without height out of the division below. A 100 by 200
    // picture in a 44 high row becomes 22 by 44.
    if (image.height <= rowHeight || image.height <= 0) return image;
    return {image.width * rowHeight / image.height, rowHeight};
}

const Color kDetailGray = Color::rgb255(142, 142, 147);
const Color kSelectedGray = Color::rgb255(217, 217, 217);
}  // namespace

// Nothing is added to the cell here, since no shared pointer owns it during construction. The
// style decides whether a detail label exists at all: Default leaves it null, so code shared by
// the styles checks it before use.
TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect::make(0, 0, 320, 44)), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
    setBackgroundColor(Color::white());
    contentView_ = std::make_shared<View>(bounds());
    textLabel_ = std::make_shared<Label>();
    // The built-in labels join the content view only when it is first asked for, above what a
    // subclass put there while it was being made: they show text and take no touches, so the
    // subclass's buttons under them keep theirs.
    textLabel_->setUserInteractionEnabled(false);
    imageView_ = std::make_shared<ImageView>();
    switch (style_) {
        case TableViewCellStyle::Default:
            break;
        case TableViewCellStyle::Value1:
            detailTextLabel_ = std::make_shared<Label>();
            detailTextLabel_->setTextColor(kDetailGray);
            detailTextLabel_->setTextAlignment(TextAlignment::Right);
            break;
        case TableViewCellStyle::Value2:
            textLabel_->setFont(Font::boldSystemFont(12));
            textLabel_->setTextColor(Color::rgb255(0, 122, 255));
            textLabel_->setTextAlignment(TextAlignment::Right);
            detailTextLabel_ = std::make_shared<Label>();
            detailTextLabel_->setFont(Font::boldSystemFont(12));
            break;
        case TableViewCellStyle::Subtitle:
            detailTextLabel_ = std::make_shared<Label>();
            detailTextLabel_->setFont(Font::systemFont(12));
            break;
    }
    if (detailTextLabel_) detailTextLabel_->setUserInteractionEnabled(false);
}

TableViewCell::~TableViewCell() = default;

// Runs its body once, and only when a shared pointer owns the cell; before that it returns and a
// later call tries again. It is const so that the const accessors can call it.
void TableViewCell::install() const {
    if (installed_ || weak_from_this().expired()) return;
    // Set before the views are added, so that a call back into an accessor while they are being
    // added does not start over.
    installed_ = true;
    auto* self = const_cast<TableViewCell*>(this);
    self->addSubview(contentView_);
    contentView_->addSubview(imageView_);
    contentView_->addSubview(textLabel_);
    if (detailTextLabel_) contentView_->addSubview(detailTextLabel_);
}

std::shared_ptr<View> TableViewCell::contentView() const {
    install();
    return contentView_;
}

std::shared_ptr<Label> TableViewCell::textLabel() const {
    install();
    return textLabel_;
}

// Null in the Default style, even once the cell is installed.
std::shared_ptr<Label> TableViewCell::detailTextLabel() const {
    install();
    return detailTextLabel_;
}

std::shared_ptr<ImageView> TableViewCell::imageView() const {
    install();
    return imageView_;
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type) {
    accessoryType_ = type;
    setNeedsLayout();
}

// A custom view takes precedence over the accessory type for both width and drawing; passing null
// brings the type back.
void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
    if (accessoryView_) accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(view);
    if (accessoryView_) addSubview(accessoryView_);
    setNeedsLayout();
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    // Index 0 puts it behind everything else, so the selection background, inserted just below the
    // content view, covers it.
    if (backgroundView_) insertSubview(backgroundView_, 0);
    setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
    if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = std::move(view);
    updateSelectionViews();
}

void TableViewCell::setSelected(bool selected, bool animated) {
    selected_ = selected;
    updateSelectionViews();
}

void TableViewCell::setHighlighted(bool highlighted, bool animated) {
    highlighted_ = highlighted;
    updateSelectionViews();
}

void TableViewCell::setEditing(bool editing, bool animated) {
    editing_ = editing;
    // Leaving editing mode also closes an open delete button. The editing control is separate and
    // goes only through setEditingControl.
    if (!editing) hideDeleteConfirmation();
}

// Selected and highlighted count as one lit state. A custom background is preferred; the gray
// default is made the first time it is needed and kept for later.
void TableViewCell::updateSelectionViews() {
    install();
    const bool lit = (selected_ || highlighted_) && selectionStyle != TableViewCellSelectionStyle::None;
    std::shared_ptr<View> shown = selectedBackgroundView_;
    if (!shown && lit) {
        if (!defaultSelectedBackground_) {
            defaultSelectedBackground_ = std::make_shared<View>();
            defaultSelectedBackground_->setBackgroundColor(kSelectedGray);
        }
        shown = defaultSelectedBackground_;
    }
    // The default leaves in two cases: the cell is no longer lit, or a custom background has taken
    // its place.
    if (defaultSelectedBackground_ && shown != defaultSelectedBackground_)
        defaultSelectedBackground_->removeFromSuperview();
    if (shown) {
        if (lit) {
            // Sized here because a default background made just above has no frame yet.
            shown->setFrame(bounds());
            insertSubviewBelow(shown, contentView_.get());
        } else {
            shown->removeFromSuperview();
        }
    }
    // The labels and the image follow the cell's highlight while it lasts, then go back to
    // what their owner had set (a form may light a row's icon for its own reasons).
    if (lit == litShown_) return;
    litShown_ = lit;
    if (lit) {
        ownHighlights_ = {textLabel_->isHighlighted(), detailTextLabel_ && detailTextLabel_->isHighlighted(),
                          imageView_->isHighlighted()};
    }
    textLabel_->setHighlighted(lit || ownHighlights_[0]);
    if (detailTextLabel_) detailTextLabel_->setHighlighted(lit || ownHighlights_[1]);
    imageView_->setHighlighted(lit || ownHighlights_[2]);
}

// Clears only the delete button and the two selection flags. Text, image, accessory and editing
// control stay, so whoever fills the cell again must set them.
void TableViewCell::prepareForReuse() {
    hideDeleteConfirmation();
    setSelected(false);
    setHighlighted(false);
}

void TableViewCell::showDeleteConfirmation(const std::string& title, std::function<void()> onPress) {
    // An earlier button goes first, so a second call replaces the title and action instead of
    // stacking two buttons.
    hideDeleteConfirmation();
    deleteButton_ = std::make_shared<Button>();
    deleteButton_->setBackgroundColor(Color::rgb255(255, 59, 48));
    deleteButton_->setTitle(title);
    deleteButton_->setTitleColor(Color::white());
    deleteButton_->setAccessibilityLabel(title);
    deleteButton_->addTarget(this, ControlEventTouchUpInside, [onPress = std::move(onPress)](Control&) {
        if (onPress) onPress();
    });
    addSubview(deleteButton_);
    setNeedsLayout();
    layoutIfNeeded();
}

namespace {

// The red disc with a white bar that marks a deletable row in editing mode.
class DeleteControl : public Button {
  public:
    std::string className() const override { return "TableViewCellEditControl"; }
    void draw(Canvas& canvas, const Rect& rect) const override {
        constexpr double kDiameter = 22;
        const Rect b = bounds();
        const Rect disc = Rect::make(b.midX() - kDiameter / 2, b.midY() - kDiameter / 2, kDiameter, kDiameter);
        canvas.fillEllipse(disc, Color::rgb255(255, 59, 48));
        // The bar sits 5 in from each side of the disc: 12 wide and 2 high, centred.
        canvas.fillRect(Rect::make(disc.minX() + 5, disc.midY() - 1, kDiameter - 10, 2), Color::white());
    }
};

constexpr double kEditingControlWidth = 38;

}  // namespace

// An empty function removes the control; any other shows it, keeping one that is already there.
void TableViewCell::setEditingControl(std::function<void()> onTap) {
    if (!onTap) {
        if (!editingControl_) return;
        editingControl_->removeFromSuperview();
        editingControl_.reset();
    } else {
        if (!editingControl_) {
            editingControl_ = std::make_shared<DeleteControl>();
            editingControl_->setAccessibilityLabel("删除控件");
            addSubview(editingControl_);
        }
        // The old action is dropped first, so that a tap on a kept control runs only the latest
        // one.
        editingControl_->removeTarget(this);
        editingControl_->addTarget(this, ControlEventTouchUpInside,
                                   [onTap = std::move(onTap)](Control&) { onTap(); });
    }
    setNeedsLayout();
    layoutIfNeeded();
}

void TableViewCell::hideDeleteConfirmation() {
    if (!deleteButton_) return;
    deleteButton_->removeFromSuperview();
    deleteButton_.reset();
    setNeedsLayout();
    layoutIfNeeded();
}

void TableViewCell::setSeparator(TableViewCellSeparatorStyle style, const Color& color,
                                 const EdgeInsets& tableInset) {
    separatorStyle_ = style;
    separatorColor_ = color;
    tableSeparatorInset_ = tableInset;
}

// The width taken from the content view at the right edge. A custom view 20 wide takes 35, its
// margin included.
double TableViewCell::accessoryWidth() const {
    if (accessoryView_) return accessoryView_->frame().width() + kMargin;
    switch (accessoryType_) {
        case TableViewCellAccessoryType::None:
            return 0;
        case TableViewCellAccessoryType::DisclosureIndicator:
            return 33;
        case TableViewCellAccessoryType::Checkmark:
            return 39;
        case TableViewCellAccessoryType::DetailDisclosureButton:
            return 67;
        case TableViewCellAccessoryType::DetailButton:
            return 47;
    }
    return 0;
}

void TableViewCell::layoutSubviews() {
    install();
    const Rect b = bounds();
    const double w = b.width(), h = b.height();
    if (backgroundView_) backgroundView_->setFrame(b);
    if (selectedBackgroundView_) selectedBackgroundView_->setFrame(b);
    if (defaultSelectedBackground_) defaultSelectedBackground_->setFrame(b);

    double deleteWidth = 0;
    if (deleteButton_) {
        const Size fit = deleteButton_->sizeThatFits({0, h});
        // At least 74 wide: a title measuring 40 gives 70 and is raised to 74, one measuring 60
        // gives 90.
        deleteWidth = std::max(74.0, fit.width + 30);
        deleteButton_->setFrame(Rect::make(w - deleteWidth, 0, deleteWidth, h));
    }
    const double indent = editingControl_ ? kEditingControlWidth : 0;
    if (editingControl_) editingControl_->setFrame(Rect::make(-deleteWidth, 0, kEditingControlWidth, h));
    const double accessory = accessoryWidth();
    if (accessoryView_) {
        const Rect f = accessoryView_->frame();
        accessoryView_->setFrame(
            Rect::make(w - kMargin - f.width() - deleteWidth, (h - f.height()) / 2, f.width(), f.height()));
    }
    // An open delete button slides the content left without narrowing it, while the editing
    // control and accessory do narrow it. At 320 wide with a disclosure mark, editing control and
    // 74 wide button, it starts at -36 and is 249 wide.
    contentView_->setFrame(Rect::make(indent - deleteWidth, 0, w - accessory - indent, h));

    // An accessory's width already includes its spacing, so the margin is taken off only without
    // one: 305 in a 320 wide cell, 287 with a disclosure mark.
    const double right = w - accessory - (accessory > 0 ? 0 : kMargin);
    double x = kMargin;
    if (auto image = imageView_->image()) {
        const Size s = fittedImageSize(image->size(), h);
        imageView_->setFrame(Rect::make(kMargin, (h - s.height) / 2, s.width, s.height));
        x = kMargin + s.width + kMargin;
    } else {
        imageView_->setFrame({});
    }
    const double width = std::max(0.0, right - x);
    switch (style_) {
        case TableViewCellStyle::Default:
            textLabel_->setFrame(Rect::make(x, 0, width, h));
            break;
        case TableViewCellStyle::Subtitle: {
            // An empty line counts as no height, so the other is centred alone. Lines of 20 and 14
            // in a 44 high row start at 5 and 25.
            const double th = textLabel_->text().empty() ? 0 : textLabel_->font().lineHeight();
            const double dh = detailTextLabel_->text().empty() ? 0 : detailTextLabel_->font().lineHeight();
            const double top = (h - th - dh) / 2;
            textLabel_->setFrame(Rect::make(x, top, width, th));
            detailTextLabel_->setFrame(Rect::make(x, top + th, width, dh));
            break;
        }
        case TableViewCellStyle::Value1: {
            // The detail text gets its natural width first and the title what is left, less a gap
            // of 8. With 290 available and a detail of 100, the title gets 182.
            const double dw = std::min(width, detailTextLabel_->sizeThatFits({0, h}).width);
            detailTextLabel_->setFrame(Rect::make(right - dw, 0, dw, h));
            textLabel_->setFrame(Rect::make(x, 0, std::max(0.0, width - dw - 8), h));
            break;
        }
        case TableViewCellStyle::Value2: {
            // Fixed columns: the title ends at 91 and the detail starts at 97, whether or not
            // there is an image.
            textLabel_->setFrame(Rect::make(kMargin, 0, 91 - kMargin, h));
            detailTextLabel_->setFrame(Rect::make(97, 0, std::max(0.0, right - 97), h));
            break;
        }
    }
}

void TableViewCell::draw(Canvas& canvas, const Rect& rect) const {
    const Rect b = bounds();
    const Color accessoryColor = Color::rgb255(199, 199, 204);
    if (!accessoryView_) {
        // These marks are painted in the cell itself and do not slide with the content; an open
        // delete button, at least 74 wide, lies over them.
        const double cx = b.width() - kMargin, cy = b.height() / 2;
        if (accessoryType_ == TableViewCellAccessoryType::DisclosureIndicator) {
            canvas.drawLine({cx - 8, cy - 6.5}, {cx - 1.5, cy}, accessoryColor, 2);
            canvas.drawLine({cx - 1.5, cy}, {cx - 8, cy + 6.5}, accessoryColor, 2);
        } else if (accessoryType_ == TableViewCellAccessoryType::Checkmark) {
            const Color tint = tintColor().value_or(Color::rgb255(0, 122, 255));
            canvas.drawLine({cx - 14, cy}, {cx - 9, cy + 5}, tint, 2);
            canvas.drawLine({cx - 9, cy + 5}, {cx, cy - 6}, tint, 2);
        }
    }
    if (separatorStyle_ != TableViewCellSeparatorStyle::None) {
        const EdgeInsets inset = separatorInset.value_or(tableSeparatorInset_);
        // Half the line's thickness above the bottom edge, so the 0.5 line falls wholly inside the
        // cell.
        const double y = b.height() - 0.25;
        canvas.drawLine({inset.left, y}, {b.width() - inset.right, y}, separatorColor_, 0.5);
    }
}

// Returns the lowest bottom edge among the content's visible subviews, with no margin added, or 0
// if none counts. It reads frames as they stand, so layout must have run first. A Default style
// label with text fills the row, so the result is then at least the current height.
double TableViewCell::fittingHeight() const {
    auto content = contentView();
    if (!content) return 0;
    // The standard labels and image fill the content view whether or not they show anything.
    const auto text = textLabel(), detail = detailTextLabel();
    const auto image = imageView();
    double bottom = 0;
    for (const auto& view : content->subviews()) {
        if (view->isHidden()) continue;
        if (view == text && text->text().empty()) continue;
        if (detail && view == detail && detail->text().empty()) continue;
        if (view == image && !image->image()) continue;
        bottom = std::max(bottom, content->frame().y() + view->frame().maxY());
    }
    return bottom;
}

}  // namespace ui
