/*
 * Builds the header rows of a search table: a picture with a title, the same with a folding arrow
 * and a tap area, and the search history title with a clear button. The heads are table cells,
 * registered under their reuse identifiers at the end, but wrapped can also put one inside a plain
 * view. Each is constructed first and filled by buildViews, then positioned by layoutSubviews.
 * Taps are passed on to callbacks that the owner of the head sets.
 */
#include "Classes/Jobs/KQSearchHeadViews.h"

#include <numbers>

#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace {

constexpr double kSearchHeadInset = 12;
constexpr double kHeadImageSide = 20;

// The plain view takes the cell's frame and holds the cell, whose flexible width and height make
// it follow later size changes. The cell must already be owned by a shared_ptr, or
// shared_from_this fails.
std::shared_ptr<ui::View> inPlainView(ui::TableViewCell& cell) {
    cell.setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    auto plain = std::make_shared<ui::View>(cell.frame());
    plain->addSubview(cell.shared_from_this());
    return plain;
}

std::shared_ptr<ui::Label> titleLabel(ui::View& parent) {
    auto label = std::make_shared<ui::Label>();
    label->setAccessibilityLabel("textLab");
    label->setFont(ui::Font::boldSystemFont(15));
    label->setTextColor(ui::Color::rgb255(51, 51, 51));
    parent.addSubview(label);
    return label;
}

}  // namespace

// The identifier is passed in because this class is registered under two of them and the folding
// head hands up a third.
HotClassificationsHeadView::HotClassificationsHeadView(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

void HotClassificationsHeadView::buildViews() {
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    setBackgroundColor(ui::Color::groupTableViewBackground());
    contentView()->setBackgroundColor(ui::Color::groupTableViewBackground());
    auto image = std::make_shared<ui::ImageView>();
    image->setAccessibilityLabel("imgView");
    image->setContentMode(ui::ContentMode::ScaleAspectFit);
    contentView()->addSubview(image);
    imgView_ = image;
    textLab_ = titleLabel(*contentView());
}

std::shared_ptr<ui::View> HotClassificationsHeadView::wrapped() {
    return inPlainView(*this);
}

void HotClassificationsHeadView::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const ui::Rect b = contentView()->bounds();
    // Centred in height: in a head 44 high the image sits at y (44 - 20) / 2 = 12. The title then
    // starts at 12 + 20 + 8 = 40.
    if (auto image = imgView())
        image->setFrame(ui::Rect::make(kSearchHeadInset, (b.height() - kHeadImageSide) / 2, kHeadImageSide,
                                       kHeadImageSide));
    if (auto label = textLab())
        label->setFrame(ui::Rect::make(kSearchHeadInset + kHeadImageSide + 8, 0, b.width() / 2, b.height()));
}

ClassificationsHeadView::ClassificationsHeadView() : HotClassificationsHeadView(kFoldingReuseIdentifier) {}

void ClassificationsHeadView::buildViews() {
    // The picture and title come first, then the arrow, and the button last, so that it lies above
    // them all and catches a tap anywhere on the head.
    HotClassificationsHeadView::buildViews();
    auto arrow = std::make_shared<ui::ImageView>(ui::Image::named("jiantou"));
    arrow->setAccessibilityLabel("jiantouImg");
    arrow->setContentMode(ui::ContentMode::Center);
    contentView()->addSubview(arrow);
    jiantouImg_ = arrow;
    auto button = ui::Button::make(ui::ButtonType::Custom);
    button->setAccessibilityLabel("switchBtn");
    // Captures the bare this, because a shared pointer would form a cycle: the cell holds the
    // button, the button its callback and the callback the cell.
    button->addTarget(button.get(), ui::ControlEventTouchUpInside, [this](ui::Control&) { switchView(); });
    contentView()->addSubview(button);
    switchBtn_ = button;
}

void ClassificationsHeadView::switchView() {
    // Without a callback set, a tap does nothing.
    if (switchViewBlock) switchViewBlock();
}

void ClassificationsHeadView::layoutSubviews() {
    HotClassificationsHeadView::layoutSubviews();
    const ui::Rect b = contentView()->bounds();
    if (auto arrow = jiantouImg()) {
        // A frame isn't reliable while a view is transformed, so the arrow is straightened, placed
        // and then turned back. Without this, a layout pass on a turned arrow could misplace or
        // distort it.
        const ui::AffineTransform turn = arrow->transform();
        arrow->setTransform(ui::AffineTransform::identity());
        arrow->setFrame(ui::Rect::make(b.width() - kSearchHeadInset - kHeadImageSide,
                                       (b.height() - kHeadImageSide) / 2, kHeadImageSide, kHeadImageSide));
        arrow->setTransform(turn);
    }
    // The button spans the whole head, not just the arrow.
    if (auto button = switchBtn()) button->setFrame(b);
}

SearchHistoryHeadView::SearchHistoryHeadView()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {}

void SearchHistoryHeadView::buildViews() {
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    setBackgroundColor(ui::Color::groupTableViewBackground());
    contentView()->setBackgroundColor(ui::Color::groupTableViewBackground());
    auto label = titleLabel(*contentView());
    label->setText("搜索历史");
    textLab_ = label;
    auto button = ui::Button::make(ui::ButtonType::Custom);
    button->setAccessibilityLabel("cleanHistory");
    button->setTitle("清空历史");
    button->setTitleColor(ui::Color::gray());
    button->titleLabel()->setFont(ui::Font::systemFont(13));
    // The bare this avoids the same ownership cycle as in the folding head.
    button->addTarget(button.get(), ui::ControlEventTouchUpInside, [this](ui::Control&) { cleanHistory(); });
    contentView()->addSubview(button);
    cleanButton_ = button;
}

void SearchHistoryHeadView::cleanHistory() {
    if (cleanSearchHistory) cleanSearchHistory();
}

std::shared_ptr<ui::View> SearchHistoryHeadView::wrapped() {
    return inPlainView(*this);
}

void SearchHistoryHeadView::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const ui::Rect b = contentView()->bounds();
    if (auto label = textLab())
        label->setFrame(ui::Rect::make(kSearchHeadInset, 0, b.width() / 2, b.height()));
    // Sits against the right inset: at a width of 375 it starts at 375 - 12 - 70 = 293, clear of
    // the title, which ends at 12 + 187.5 = 199.5.
    if (auto button = cleanButton())
        button->setFrame(ui::Rect::make(b.width() - kSearchHeadInset - 70, 0, 70, b.height()));
}

// Has to run before the table is asked for a head by one of these identifiers.
void registerSearchHeadViews(ui::TableView& table) {
    using Head = HotClassificationsHeadView;
    table.registerClass([](const std::string& id) { return Head::make<Head>(id); }, Head::kReuseIdentifier);
    table.registerClass([](const std::string& id) { return Head::make<Head>(id); }, Head::kPlainReuseIdentifier);
    // The identifier passed in is ignored, since the constructor sets the same one itself.
    table.registerClass([](const std::string&) { return Head::make<ClassificationsHeadView>(); },
                        ClassificationsHeadView::kFoldingReuseIdentifier);
    table.registerClass(
        [](const std::string&) {
            // buildViews is called by hand after construction; a head without it would have
            // neither title nor button.
            auto head = std::make_shared<SearchHistoryHeadView>();
            head->buildViews();
            return head;
        },
        SearchHistoryHeadView::kReuseIdentifier);
}
