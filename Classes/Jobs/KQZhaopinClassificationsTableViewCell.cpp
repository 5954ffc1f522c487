/*
 * Draws one row of a four-column name grid and, under the row of the unfolded class, the rows of
 * its sub-classes. Unfolding holds which class is open, Sizes turns that into row heights, and
 * showRow lays the buttons out from the same numbers, so heights and button positions must be
 * changed together. A cell comes from make, which builds its lasting views once; showRow then
 * replaces the buttons each time the cell is reused. Taps go back to the screen through the two
 * actions, and the screen changes the Unfolding and reloads the rows.
 */
#include "Classes/Jobs/KQZhaopinClassificationsTableViewCell.h"

#include <algorithm>
#include <numbers>

#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

namespace {

// The pointer: a square standing on its corner, of which the clipping view shows the top half.
constexpr double kPointerWidth = 16;
constexpr double kPointerHeight = 8;
// The cell's own views carry negative tags, so that clearing the grid keeps them.
constexpr int kPointingViewTag = -1;
constexpr int kButtonsViewTag = -2;

// Shared by class and sub-class buttons. A name may take two lines and shrinks if it is still too
// long. The tag carries the index the tap handlers read back, and it must be 0 or more so that
// showRow clears the button on reuse.
std::shared_ptr<ui::Button> gridButton(const ui::Rect& frame, int tag, const std::string& title,
                                       const ui::Color& titleColor, const ui::Color& background, double fontSize) {
    auto button = ui::Button::make(ui::ButtonType::Custom, frame);
    button->setTag(tag);
    button->setTitle(title);
    button->setTitleColor(titleColor);
    button->setBackgroundColor(background);
    auto label = button->titleLabel();
    label->setFont(ui::Font::systemFont(fontSize));
    label->setNumberOfLines(2);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setTextAlignment(ui::TextAlignment::Center);
    return button;
}

}  // namespace

KQZhaopinClassificationsTableViewCell::Sizes KQZhaopinClassificationsTableViewCell::Sizes::forWidth(
    double screenWidth) {
    Sizes sizes;
    // 24 is the inset of 12 on both sides and 3 the one-point gaps between four buttons. A width
    // of 375 gives 348 / 4 = 87, and the last button ends at 12 + 3 * 88 + 87 = 363, which is 12
    // short of the edge.
    sizes.bw = (screenWidth - 24 - 3) / 4;
    return sizes;
}

double KQZhaopinClassificationsTableViewCell::Sizes::rowHeight(size_t subClassCount, bool holdsUnfolded) const {
    if (!holdsUnfolded || subClassCount == 0) return ch;
    // Five sub-classes need two rows: 43 + 2 * 44 = 131. showRow puts those rows at 43 and 87, the
    // second ending at 130.
    return bh + rowsFor(subClassCount) * ch;
}

std::vector<int> KQZhaopinClassificationsTableViewCell::Unfolding::toggle(int index) {
    const int old = selectedIndex;
    selectedIndex = old == index ? -1 : index;
    std::vector<int> rows;
    // The new row comes first, and -1 is skipped. With class 1 open, a tap on 6 gives rows 1 and
    // 0, a tap on 2 gives row 0 once, and a tap on 1 folds it and gives row 0.
    for (int unfolded : {selectedIndex, old}) {
        if (unfolded < 0) continue;
        const int row = unfolded / kColumns;
        if (std::find(rows.begin(), rows.end(), row) == rows.end()) rows.push_back(row);
    }
    return rows;
}

void KQZhaopinClassificationsTableViewCell::Unfolding::fit(const Classes& classes) {
    // Only the index is checked, so after a new list the same position stays open even if another
    // class now stands there.
    if (selectedIndex >= static_cast<int>(classes.size())) selectedIndex = -1;
}

const std::vector<std::string>& KQZhaopinClassificationsTableViewCell::Unfolding::subClasses(
    const Classes& classes) const {
    // A static list lets the function return a reference when nothing is unfolded. Otherwise the
    // reference points into classes and lasts only while that list is unchanged.
    static const std::vector<std::string> none;
    if (selectedIndex < 0 || selectedIndex >= static_cast<int>(classes.size())) return none;
    return classes[static_cast<size_t>(selectedIndex)].jobtype;
}

double KQZhaopinClassificationsTableViewCell::Unfolding::rowHeight(const Sizes& sizes, const Classes& classes,
                                                                   int row) const {
    // The sign test matters because -1 / 4 is 0 in C++, which would make "none" look like row 0.
    return sizes.rowHeight(subClasses(classes).size(), selectedIndex >= 0 && row == selectedIndex / kColumns);
}

std::vector<std::string> KQZhaopinClassificationsTableViewCell::namesOf(const Unfolding::Classes& classes) {
    std::vector<std::string> names;
    for (const auto& jobClass : classes) names.push_back(jobClass.name);
    return names;
}

std::shared_ptr<KQZhaopinClassificationsTableViewCell> KQZhaopinClassificationsTableViewCell::make(
    std::string reuseIdentifier) {
    auto cell = std::make_shared<KQZhaopinClassificationsTableViewCell>(ui::TableViewCellStyle::Default,
                                                                        std::move(reuseIdentifier));
    // The constructor builds no subviews, and showRow uses them without a null test, so a cell has
    // to pass through awake before it is shown.
    cell->awake();
    return cell;
}

KQZhaopinClassificationsTableViewCell::KQZhaopinClassificationsTableViewCell(ui::TableViewCellStyle style,
                                                                             std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {}

void KQZhaopinClassificationsTableViewCell::awake() {
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    setBackgroundColor(ui::Color::clear());
    auto& content = *contentView();
    content.setBackgroundColor(ui::Color::clear());

    auto buttons = std::make_shared<ui::View>();
    buttons->setTag(kButtonsViewTag);
    buttons->setAccessibilityLabel("buttonsView");
    buttons->setBackgroundColor(ui::Color::groupTableViewBackground());
    // Clipping hides whatever reaches below the cell's current height.
    buttons->setClipsToBounds(true);
    content.addSubview(buttons);
    buttonsView_ = buttons;

    auto pointingView = std::make_shared<ui::View>(ui::Rect::make(0, 0, kPointerWidth, kPointerHeight));
    pointingView->setTag(kPointingViewTag);
    pointingView->setAccessibilityLabel("pointingView");
    // From the nib: clipped, above the buttons.
    pointingView->setClipsToBounds(true);
    pointingView->layer().zPosition = 100;
    pointingView->setHidden(true);
    // A square of side 16 / sqrt(2), about 11.3, has a diagonal of 16. Its centre lies on the
    // bottom edge of the clipping view, so after the turn of 45 degrees a triangle 16 wide and 8
    // high remains visible, tip upwards.
    const double side = kPointerWidth / std::numbers::sqrt2;
    auto pointing = std::make_shared<ui::View>(
        ui::Rect::make((kPointerWidth - side) / 2, kPointerHeight - side / 2, side, side));
    pointing->setTag(kPointingViewTag);
    pointing->setAccessibilityLabel("pointing");
    pointing->setBackgroundColor(subClassColor());
    pointing->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 4));
    pointingView->addSubview(pointing);
    content.addSubview(pointingView);
    pointingView_ = pointingView;
    pointing_ = pointing;
}

void KQZhaopinClassificationsTableViewCell::showRow(int row, const std::vector<std::string>& names,
                                                    int selectedIndex, const std::vector<std::string>& subClasses,
                                                    const Sizes& sizes, const Look& look, const Action& action,
                                                    const Action& subAction) {
    auto pointerView = pointingView();
    auto buttons = buttonsView();
    auto& content = *contentView();
    ui::View& target = look.intoContentView ? content : *buttons;
    buttons->setHidden(look.intoContentView);
    pointerView->setHidden(true);
    // Works on a copy, since removing subviews changes the list being walked. Fillers carry tags
    // of 0 and more too, so they go with the buttons.
    const auto old = target.subviews();
    for (const auto& subview : old) {
        if (subview->tag() >= 0) subview->removeFromSuperview();
    }
    // Buttons in the content view sit where the button view would.
    const double originX = look.intoContentView ? kGridInset : 0;

    auto wire = [](const std::shared_ptr<ui::Button>& button, const Action& run) {
        if (!run) return;
        // The button keeps this handler, so a strong reference to itself would keep it alive for
        // good. The lock holds it during the action, which may reload the row and remove the
        // button.
        std::weak_ptr<ui::Button> weakButton = button;
        button->addTarget(button.get(), ui::ControlEventTouchUpInside, [run, weakButton](ui::Control&) {
            if (auto pressed = weakButton.lock()) run(*pressed);
        });
    };

    const int count = static_cast<int>(names.size());
    for (int i = 0; i < kColumns; ++i) {
        // k counts through the whole list, so row 1 holds names 4 to 7. The tag is therefore the
        // index that toggle expects, not the column.
        const int k = kColumns * row + i;
        if (k >= count) break;
        auto button = gridButton(ui::Rect::make(originX + i * (sizes.bw + 1), 0, sizes.bw, sizes.bh), k,
                                 names[static_cast<size_t>(k)], ui::Color::black(), ui::Color::white(),
                                 look.fontSize);
        wire(button, action);
        target.addSubview(button);
    }

    const int m = static_cast<int>(subClasses.size());
    // An unfolded class without sub-classes shows neither pointer nor extra rows, matching the
    // plain height that rowHeight gives for it.
    if (selectedIndex >= 0 && row == selectedIndex / kColumns && m > 0) {
        pointerView->setHidden(false);
        const double x = kGridInset + (selectedIndex % kColumns) * sizes.bw + sizes.bw / 2;
        // The pointer covers the last 8 points of the class button and touches the first sub-row.
        pointerView->setFrame(
            ui::Rect::make(x - kPointerWidth / 2, sizes.bh - kPointerHeight, kPointerWidth, kPointerHeight));
        for (int r = 0; r < rowsFor(subClasses.size()); ++r) {
            for (int i = 0; i < kColumns; ++i) {
                const int j = kColumns * r + i;
                const double x0 = originX + i * (sizes.bw + 1);
                // The first sub-row starts right at bh, and later ones leave a one-point gap: 43,
                // 87, 131 for a height of 43.
                const double y0 = r + (r + 1) * sizes.bh;
                if (j < m) {
                    auto button = gridButton(ui::Rect::make(x0, y0, sizes.bw, sizes.bh), j,
                                             subClasses[static_cast<size_t>(j)], ui::Color::white(),
                                             subClassColor(), look.fontSize);
                    wire(button, subAction);
                    target.addSubview(button);
                } else {
                    // Fills the last sub-row out.
                    auto filler = ui::Button::make(ui::ButtonType::Custom,
                                                   ui::Rect::make(x0, y0, sizes.bw + 1, sizes.bh));
                    filler->setTag(j);
                    filler->setBackgroundColor(subClassColor());
                    filler->setAccessibilityLabel("filler");
                    target.addSubview(filler);
                }
            }
        }
    }
    // The pointer lies above the buttons, also those laid into the content view.
    content.bringSubviewToFront(pointerView.get());
    if (look.border) {
        buttons->layer().borderWidth = 1;
        buttons->layer().borderColor = ui::Color::groupTableViewBackground();
    } else {
        // Reset explicitly, because a reused cell may still have the border of an earlier look.
        buttons->layer().borderWidth = 0;
    }
    setNeedsLayout();
}

void KQZhaopinClassificationsTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const ui::Rect content = contentView()->bounds();
    if (auto buttons = buttonsView())
        buttons->setFrame(ui::Rect::make(kGridInset, 0, std::max(0.0, content.width() - 2 * kGridInset),
                                         content.height()));
}
