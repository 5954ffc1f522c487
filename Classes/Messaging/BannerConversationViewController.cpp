/*
 * Extends a conversation screen with an info button, a banner above the messages and a way to a
 * user's details page. viewDidLoad lets the base build the message list first, since the
 * background colour and the banner both depend on it. loadBanner gives the banner view two
 * callbacks that move the list down and back by the same height. A tapped portrait goes through
 * pushDetails, which lets prepareDetails fill the page before it is pushed.
 */
#include "Classes/Messaging/BannerConversationViewController.h"

#include "Classes/Kit/widgets/KQADView.h"
#include "Classes/Messaging/MessagingScenes.h"
#include "Classes/Messaging/PersonalDetailsPageViewController.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

void BannerConversationViewController::viewDidLoad() {
    VXConversationViewController::viewDidLoad();
    addInfoButton();
    // Where the messages move, the screen's own colour shows: the list's.
    if (auto list = conversationMessageCollectionView()) view()->setBackgroundColor(list->backgroundColor());
    loadBanner();
}

void BannerConversationViewController::addInfoButton() {
    // The screen owns its navigation item, which holds the button and this callback; a weak
    // pointer keeps that from becoming a cycle.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    auto item = ui::BarButtonItem::withImage(ui::Image::named(kInfoIcon), [weakSelf](ui::BarButtonItem&) {
        if (auto self = std::static_pointer_cast<BannerConversationViewController>(weakSelf.lock()))
            self->infoButtonTapped();
    });
    item->style = ui::BarButtonItemStyle::Plain;
    item->tintColor = ui::Color::white();
    navigationItem().setRightBarButtonItem(item);
}

void BannerConversationViewController::loadBanner() {
    // The member keeps the banner alive until show adds it to the view; the callbacks take weak
    // pointers, so they hold neither the banner nor the screen.
    adView_ = KQADView::newKQADView();
    const double width = ui::Screen::main().bounds().width();
    const double height = KQADView::heightWithWidth(width);
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    std::weak_ptr<KQADView> weakBanner = adView_;
    // This view already starts below the navigation bar: the banner takes the messages' top.
    auto show = [weakSelf, weakBanner, width, height] {
        auto self = std::static_pointer_cast<BannerConversationViewController>(weakSelf.lock());
        auto banner = weakBanner.lock();
        auto list = self ? self->conversationMessageCollectionView() : nullptr;
        if (!list || !banner) return;
        ui::Rect frame = list->frame();
        // Saved before the shift, since the banner takes the place where the list began. With a
        // height of 80, a list at y 0 and 600 tall moves to y 80 and becomes 520 tall, with the
        // banner at y 0.
        const double top = frame.origin.y;
        frame.origin.y += height;
        frame.size.height -= height;
        list->setFrame(frame);
        banner->setFrame(ui::Rect::make(0, top, width, height));
        self->view()->addSubview(banner);
    };
    // The exact reverse of show: 80 - 80 = 0 and 520 + 80 = 600. It works from the list's current
    // frame and keeps no record of the old one, so it has to follow a show.
    auto hide = [weakSelf, height] {
        auto self = std::static_pointer_cast<BannerConversationViewController>(weakSelf.lock());
        auto list = self ? self->conversationMessageCollectionView() : nullptr;
        if (!list) return;
        ui::Rect frame = list->frame();
        frame.origin.y -= height;
        frame.size.height += height;
        list->setFrame(frame);
    };
    adView_->adWithType(adType(), targetId(), std::move(show), std::move(hide));
}

void BannerConversationViewController::didTapCellPortrait(const std::string& userId) {
    pushDetails(userId);
}

void BannerConversationViewController::pushDetails(const std::string& userId) {
    auto page = chatSceneAs<PersonalDetailsPageViewController>("PersonalDetailsPageViewController");
    auto navigation = navigationController();
    // Both are checked before the page is filled, so a missing scene or navigation controller
    // leaves everything unchanged.
    if (!page || !navigation) return;
    page->clientUserId = userId;
    prepareDetails(*page, userId);
    navigation->pushViewController(page, true);
}

void BannerConversationViewController::prepareMemberReport(PersonalDetailsPageViewController& page,
                                                           const std::string& userId,
                                                           const std::string& reportFrom) const {
    // A reference to the page's own record, so the fields are written in place; a copy would be
    // lost on return.
    auto& record = page.model();
    record.userId = userId;
    record.reportFrom = reportFrom;
    record.groupOrRoomId = targetId();
    // Present but empty, which differs from absent: an absent field sends no header.
    record.reportInfo = std::string();
}
