/*
 * Builds a bar of three equal buttons as a nib made in code, and carries out their actions on the
 * user named by a shared record. A tap goes from the button through a weak reference to the bar,
 * then to the matching method, which reads the record at that moment. Follow and report go to the
 * backend, while chat pushes a conversation screen. The nib has to be registered before a page
 * loads it.
 */
#include "Classes/Messaging/PersonalDetailsPageToolBar.h"

#include "Classes/Kit/categories/UIView+ViewController.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQCompanyFollow.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Messaging/ContactsRequests.h"
#include "im/client/VXMessagingTypes.h"
#include "im/kit/conversation/VXConversationViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"

namespace {

constexpr const char* kToolBarBusyText = "正在加载";

std::shared_ptr<ui::Button> toolBarButton(
    PersonalDetailsPageToolBar& bar, const char* outlet, int index, const char* title,
    const char* selectedTitle, std::function<void(PersonalDetailsPageToolBar&, ui::Button&)> action) {
    // The bar needs its width before this runs, as the frame is computed here once. At a width of
    // 375 each button is 125 wide, and index 2 starts at 250.
    const double third = bar.bounds().width() / 3;
    auto button = std::make_shared<ui::Button>(
        ui::Rect::make(third * index, 0, third, PersonalDetailsPageToolBar::kHeight));
    button->setAccessibilityLabel(outlet);
    button->setTitle(title);
    if (selectedTitle) button->setTitle(selectedTitle, ui::ControlStateSelected);
    button->setTitleColor(ui::Color::rgb255(19, 181, 177));
    button->titleLabel()->setFont(ui::Font::systemFont(15));
    // The bar owns the button and the button keeps this action, so a strong reference would form a
    // cycle and neither would be freed. weak_from_this also needs the bar to be held by a
    // shared_ptr already, which make_shared in buildToolBarNib provides.
    std::weak_ptr<ui::View> weakBar = bar.weak_from_this();
    button->addTarget(&bar, ui::ControlEventTouchUpInside, [weakBar, action](ui::Control& sender) {
        auto strong = std::static_pointer_cast<PersonalDetailsPageToolBar>(weakBar.lock());
        if (strong) action(*strong, static_cast<ui::Button&>(sender));
    });
    bar.addSubview(button);
    return button;
}

std::shared_ptr<ui::View> buildToolBarNib() {
    const double width = ui::Screen::main().bounds().size.width;
    auto bar = std::make_shared<PersonalDetailsPageToolBar>(
        ui::Rect::make(0, 0, width, PersonalDetailsPageToolBar::kHeight));
    bar->setBackgroundColor(ui::Color::white());
    bar->addAttention =
        toolBarButton(*bar, "addAttention", 0, "关注", "已关注", [](auto& self, ui::Button& sender) {
            // The sender arrives as a reference; shared_from_this turns it back into the shared
            // pointer that addAttentionBtnClick can hold weakly during the request.
            self.addAttentionBtnClick(std::static_pointer_cast<ui::Button>(sender.shared_from_this()));
        });
    bar->report = toolBarButton(*bar, "report", 1, "举报", nullptr,
                                [](auto& self, ui::Button&) { self.ReportBtnClick(); });
    bar->talkBtn =
        toolBarButton(*bar, "talkBtn", 2, "聊天", nullptr, [](auto& self, ui::Button&) { self.talk(); });
    return bar;
}

}  // namespace

void PersonalDetailsPageToolBar::registerNib() {
    // A nib already registered under this name is kept.
    if (!ui::Nib::isRegistered(kNibName)) ui::Nib::registerNib(kNibName, buildToolBarNib);
}

const std::shared_ptr<AttentionAndReportModel>& PersonalDetailsPageToolBar::model() {
    // Created on first use, so the actions never meet a null record, even after setModel was given
    // null.
    if (!model_) model_ = std::make_shared<AttentionAndReportModel>();
    return model_;
}

void PersonalDetailsPageToolBar::addAttentionBtnClick(const std::shared_ptr<ui::Button>& sender) {
    auto screen = ViewController::ViewController(*this);
    if (!sender || !screen) return;
    // The wanted state is fixed at the tap and the answer sets exactly that, instead of toggling
    // whatever the button shows by then. An unselected button gives follow = true and ends up
    // selected.
    const bool follow = !sender->isSelected();
    // Weak because the answer may come after the bar is gone; the success notice is still shown if
    // the callback runs then.
    std::weak_ptr<ui::Button> weakButton = sender;
    (void)KQCompanyFollow::follow(*screen, model()->userId.value_or(""), follow,
                                  [weakButton, follow](const nlohmann::json&) {
                                      if (auto button = weakButton.lock()) button->setSelected(follow);
                                      KQProgressHUD::showSuccess(kFollowDone);
                                  });
}

void PersonalDetailsPageToolBar::ReportBtnClick() {
    const auto& record = *model();
    // The account's headers come first and the record's fields are appended. userId goes in as it
    // stands, without the empty-text fallback used by addAttentionBtnClick and talk.
    auto headers = KQBackendRequest::accountHeaders(KQAccountTool::account().get());
    headers.emplace_back("beReportedUserId", record.userId);
    headers.emplace_back("reportFrom", record.reportFrom);
    headers.emplace_back("groupOrRoomId", record.groupOrRoomId);
    headers.emplace_back("reportInfo", record.reportInfo);
    KQRequest request{KQService::Contacts, ContactsRequests::kController, kReportAction, std::move(headers)};
    request.busyText = kToolBarBusyText;
    request.oneAtATime = std::string();
    (void)KQBackendRequest::sendAccepted(
        *this, std::move(request),
        [](PersonalDetailsPageToolBar&, const nlohmann::json&) { KQProgressHUD::showSuccess(kReportDone); });
}

void PersonalDetailsPageToolBar::talk() {
    auto screen = ViewController::ViewController(*this);
    auto navigation = screen ? screen->navigationController() : nullptr;
    // Covers both a bar that sits on no screen and a screen outside a navigation stack: the tap
    // then does nothing.
    if (!navigation) return;
    const auto& record = *model();
    auto conversation = std::make_shared<VXConversationViewController>();
    conversation->setConversationType(VXConversationTypePrivate);
    // The conversation is set up completely before the push, so its view can load with target and
    // title known. An absent id or name becomes empty text.
    conversation->setTargetId(record.userId.value_or(""));
    conversation->setUserName(record.userName.value_or(""));
    conversation->setTitle(record.userName.value_or(""));
    navigation->pushViewController(conversation, true);
}
