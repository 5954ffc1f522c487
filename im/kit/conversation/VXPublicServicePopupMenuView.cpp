/*
 * Builds a pop-up list of buttons from a set of menu items and tears it down again.
 * displayMenuItems sizes the frame, replaces the earlier entries and takes first-responder status;
 * a press runs onMenuButtonPressed, which closes the menu through resignFirstResponder and then
 * tells the delegate. Each button's tag is its index in menuItems_, so the buttons and that list
 * must come from the same call.
 */
#include "im/kit/conversation/VXPublicServicePopupMenuView.h"

#include <algorithm>

#include "im/kit/core/VXKitUtility.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

VXPublicServicePopupMenuView::VXPublicServicePopupMenuView(ui::Rect frame) : ui::View(frame) { setup(); }

void VXPublicServicePopupMenuView::setup() {
    layer().cornerRadius = 5;
    setClipsToBounds(true);
    auto background = VXKitUtility::imageNamed("public_service_submenu_bg", kVexaroResourceBundle);
    // The 15-point edges keep their size while the middle stretches, so one picture serves any
    // number of rows.
    if (background) background = background->resizableImage({15, 15, 15, 15}, ui::ImageResizingMode::Stretch);
    backgroudImageView_ = std::make_shared<ui::ImageView>(bounds());
    backgroudImageView_->setImage(background);
    addSubview(backgroudImageView_);
}

// Opening and closing both resize the menu through here, so the background follows without extra
// calls. The check covers a frame set while there is no background view.
void VXPublicServicePopupMenuView::setFrame(const ui::Rect& frame) {
    ui::View::setFrame(frame);
    if (backgroudImageView_) backgroudImageView_->setFrame(bounds());
}

void VXPublicServicePopupMenuView::displayMenuItems(const std::vector<VXPublicServiceMenuItem>& items,
                                                    ui::Point point, double width) {
    if (items.empty()) return;
    menuItems_ = items;
    const double menuWidth = std::min(width, kMaxWidth);
    // Three items give 38 * 3 + 11 = 125. The last button then spans 79 to 116, which leaves 9
    // points below it.
    const double height = 38.0 * static_cast<double>(items.size()) + 11;
    // A menu narrower than the given width is centred: a width of 200 gives a 150-wide menu
    // shifted right by 25.
    setFrame(ui::Rect::make(point.x + (width - menuWidth) / 2, point.y - 5 - height, menuWidth, height));
    // A menu that is already open may be filled again, so the earlier buttons and lines must go
    // first.
    removeEntries();
    for (size_t i = 0; i < items.size(); ++i) {
        const double rowTop = kRowHeight * static_cast<double>(i);
        // Lines stand only between rows. The one for i = 1 covers 41 to 42, the last point of the
        // first button (5 to 42), and shows because it is added after that button.
        if (i >= 1) {
            auto line = std::make_shared<ui::View>(ui::Rect::make(12, rowTop + 4, menuWidth - 24, 1));
            line->setBackgroundColor(ui::Color::white(221 / 255.0));
            separators_.push_back(line);
            addSubview(line);
        }
        auto button = ui::Button::make(ui::ButtonType::Custom, ui::Rect::make(7, rowTop + 5, menuWidth - 14, kRowHeight));
        button->setTitle(items[i].name.value_or(""));
        button->setTitleColor(ui::Color::black());
        button->titleLabel()->setFont(ui::Font::systemFont(16));
        // The menu is no wider than its menu button: a longer name ("翡翠鉴定入门" over a third of
        // the bar) gets a smaller type rather than losing its middle.
        button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
        button->titleLabel()->setMinimumScaleFactor(kMinimumTitleScale);
        button->setBackgroundColor(ui::Color::white());
        button->setTag(static_cast<int>(i));
        button->addTarget(this, ui::ControlEventTouchDown, [this](ui::Control& sender) {
            onMenuButtonPressed(static_cast<const ui::Button&>(sender));
        });
        itemViews_.push_back(button);
        addSubview(button);
    }
    layoutIfNeeded();
    becomeFirstResponder();
}

void VXPublicServicePopupMenuView::onMenuButtonPressed(const ui::Button& button) {
    // A negative tag becomes a huge unsigned value, so the one range check below rejects it too.
    const auto index = static_cast<size_t>(button.tag());
    if (index >= menuItems_.size()) return;
    // Copied, because the delegate may open the menu with other items, which would replace
    // menuItems_ during the call.
    const VXPublicServiceMenuItem item = menuItems_[index];
    auto keep = shared_from_this();  // closing removes the pressed button
    // Closing comes before the report, so a menu that the delegate opens in answer stays open.
    resignFirstResponder();
    if (auto delegate = delegate_.lock()) delegate->onPublicServiceMenuItemSelected(item);
}

bool VXPublicServicePopupMenuView::becomeFirstResponder() {
    ui::View::becomeFirstResponder();
    return true;
}

// Position, width and menuItems_ stay as they were; only the entries and the height go.
bool VXPublicServicePopupMenuView::resignFirstResponder() {
    ui::View::resignFirstResponder();
    removeEntries();
    const ui::Rect f = frame();
    setFrame(ui::Rect::make(f.x(), f.y(), f.width(), 0));
    return true;
}

// Clearing the lists alone would leave the views on screen, as the menu still has them as
// subviews.
void VXPublicServicePopupMenuView::removeEntries() {
    for (auto& button : itemViews_) button->removeFromSuperview();
    for (auto& line : separators_) line->removeFromSuperview();
    itemViews_.clear();
    separators_.clear();
}
