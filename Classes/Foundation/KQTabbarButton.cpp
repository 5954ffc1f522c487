/*
 * Copies a tab item's look into a button and keeps it current. A change to an observed key runs
 * refresh, which reads the whole item again and then places the badge. The observers are
 * registered under this button's address, so both a change of item and the destructor must remove
 * them.
 */
#include "Classes/Foundation/KQTabbarButton.h"

#include "Classes/Foundation/KQBadgeButton.h"
#include "Classes/Kit/widgets/KQTheme.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

constexpr double kTitleFontSize = 11;
const ui::Color kNormalTitleColor = ui::Color::white(0.6);
constexpr const char* kObservedKeys[] = {"badgeValue", "title", "image", "selectedImage"};

}  // namespace

KQTabbarButton::KQTabbarButton() {
    imageView()->setContentMode(ui::ContentMode::Center);
    titleLabel()->setTextAlignment(ui::TextAlignment::Center);
    titleLabel()->setFont(ui::Font::systemFont(kTitleFontSize));
    setTitleColor(kNormalTitleColor, ui::ControlStateNormal);
    setTitleColor(KQThemeColor(), ui::ControlStateSelected);
    (void)badgeButton();
}

KQTabbarButton::~KQTabbarButton() {
    // The item is shared and may outlive the button, while its callbacks capture this; left
    // registered, a later change would call into a destroyed button.
    if (item_) item_->observers().remove(this);
}

std::shared_ptr<KQTabbarButton> KQTabbarButton::make() {
    return std::make_shared<KQTabbarButton>();
}

std::shared_ptr<KQBadgeButton> KQTabbarButton::badgeButton() {
    auto badge = badgeButton_.lock();
    // A badge that someone else still holds but that has left this button counts as missing too,
    // so a new one is made.
    if (badge && badge->superviewPtr() == this) return badge;
    badge = KQBadgeButton::make();
    // Keeps the distances to the right and top edges when the button is resized after placeBadge
    // has run.
    badge->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleBottomMargin);
    addSubview(badge);
    badgeButton_ = badge;
    return badge;
}

void KQTabbarButton::setItem(std::shared_ptr<ui::TabBarItem> item) {
    // Without this the old item would go on triggering refreshes for an item the button no longer
    // shows.
    if (item_) item_->observers().remove(this);
    item_ = std::move(item);
    if (!item_) return;
    for (const char* key : kObservedKeys) {
        item_->observers().add(this, key,
                               [this](const std::string&, const std::any&, const std::any&) { refresh(); });
    }
    refresh();
}

void KQTabbarButton::refresh() {
    if (!item_) return;
    setTitle(item_->title(), ui::ControlStateNormal);
    setTitle(item_->title(), ui::ControlStateSelected);
    setImage(item_->image(), ui::ControlStateNormal);
    setImage(item_->selectedImage(), ui::ControlStateSelected);
    // The value is set before placing, because placeBadge reads it back from the badge to choose
    // the offset.
    badgeButton()->setBadgeValue(item_->badgeValue());
    placeBadge();
}

void KQTabbarButton::placeBadge() {
    auto badge = badgeButton();
    ui::Rect frame = badge->frame();
    // In a button 80 wide, a badge 20 wide goes to x = 80 - 20 - 10 = 50; with the value "." it
    // moves 13 further left, to 37.
    frame.origin.x = bounds().width() - frame.width() - kBadgeRightMargin;
    if (badge->badgeValue() == ".") frame.origin.x -= kDotExtraOffset;
    frame.origin.y = kBadgeTop;
    badge->setFrame(frame);
}

ui::Rect KQTabbarButton::imageRectForContentRect(const ui::Rect& contentRect) const {
    return ui::Rect::make(0, 0, contentRect.width(), contentRect.height() * kImageRatio);
}

ui::Rect KQTabbarButton::titleRectForContentRect(const ui::Rect& contentRect) const {
    // The title starts 5 points above the image area's lower edge: a content height of 50 gives an
    // image 30 high and a title from 25 down to 50.
    const double top = contentRect.height() * kImageRatio - 5;
    return ui::Rect::make(0, top, contentRect.width(), contentRect.height() - top);
}

void KQTabbarButton::layoutSubviews() {
    ui::Button::layoutSubviews();
}
