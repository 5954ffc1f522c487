#include "Classes/Community/KQStatusHeadView.h"

#include <cmath>
#include <cstdio>

#include "Classes/Community/KQPersonalHomePageController.h"
#include "Classes/Community/KQShieldUser.h"
#include "Classes/Community/KQStatusModel.h"
#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/categories/UIView+ViewController.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQCompanyFollow.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Kit/widgets/ShareHelper.h"
#include "platform/base/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

constexpr const char* kStatusMenuShare = "分享";
constexpr const char* kStatusMenuCancelCollect = "取消收藏";
constexpr const char* kStatusMenuReport = "举报";
constexpr const char* kStatusMenuCollect = "收藏";
constexpr const char* kStatusMenuShield = "屏蔽";
constexpr const char* kStatusMenuUnfollow = "取消关注";
constexpr const char* kStatusMenuFollow = "添加关注";
constexpr const char* kStatusMenuDelete = "删除";
constexpr const char* kStatusMenuReportFailed = "操作失败";

std::shared_ptr<ui::Label> statusHeadLabel(ui::View& parent, const char* outlet, const ui::Rect& frame,
                                           double size, const ui::Color& color) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setAccessibilityLabel(outlet);
    label->setFont(ui::Font::systemFont(size));
    label->setTextColor(color);
    parent.addSubview(label);
    return label;
}

std::shared_ptr<ui::View> buildStatusHeadNib() {
    const double width = ui::Screen::main().bounds().size.width;
    auto head = std::make_shared<KQStatusHeadView>(ui::Rect::make(0, 0, width, KQStatusHeadView::kHeight));
    std::weak_ptr<KQStatusHeadView> weakHead = head;

    auto icon = std::make_shared<ui::ImageView>(ui::Rect::make(12, 6, 40, 40));
    icon->setAccessibilityLabel("icon");
    icon->setBackgroundColor(ui::Color::groupTableViewBackground());
    icon->setUserInteractionEnabled(true);
    icon->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([weakHead](ui::GestureRecognizer& tap) {
            if (auto strong = weakHead.lock(); strong && tap.state() == ui::GestureState::Ended)
                strong->iconClick();
        }));
    head->addSubview(icon);
    head->icon = icon;
    head->name =
        statusHeadLabel(*head, "name", ui::Rect::make(60, 8, width - 180, 18), 15, ui::Color::darkGray());

    auto level = std::make_shared<ui::Button>(ui::Rect::make(width - 112, 8, 44, 16));
    level->setAccessibilityLabel("level");
    level->setBackgroundColor(KQStatusModel::mentionColor());
    level->setTitleColor(ui::Color::white());
    level->titleLabel()->setFont(ui::Font::systemFont(10));
    level->layer().cornerRadius = 3;
    head->addSubview(level);
    head->level = level;
    head->levelName =
        statusHeadLabel(*head, "levelName", ui::Rect::make(60, 28, 90, 14), 11, ui::Color::gray());
    head->time =
        statusHeadLabel(*head, "time", ui::Rect::make(150, 28, width - 210, 14), 11, ui::Color::gray());

    auto menu = std::make_shared<ui::Button>(ui::Rect::make(width - 52, 4, 44, 40));
    menu->setAccessibilityLabel("menuBtn");
    menu->setTitle("···");
    menu->setTitleColor(ui::Color::gray());
    menu->addTarget(head.get(), ui::ControlEventTouchUpInside, [weakHead](ui::Control&) {
        if (auto strong = weakHead.lock()) strong->btnClick();
    });
    head->addSubview(menu);
    head->menuBtn = menu;
    return head;
}

}  // namespace

void KQStatusHeadView::registerNib() {
    if (!ui::Nib::isRegistered(kNibName)) ui::Nib::registerNib(kNibName, buildStatusHeadNib);
}

void KQStatusHeadView::setModel(std::shared_ptr<KQStatusModel> model) {
    model_ = std::move(model);
    if (!model_) return;
    if (auto view = icon.lock()) {
        view->layer().cornerRadius = 20;
        view->setClipsToBounds(true);
        KQLoadeRemoteImage::kq_setPortraitWithURLString(*view, model_->UserHeadPath,
                                                        ui::ImageBox(view->frame().size));
    }
    if (auto label = name.lock()) label->setText(model_->UserName);
    if (auto button = level.lock()) {
        button->setHidden(model_->isHomePage);
        char title[32];
        std::snprintf(title, sizeof title, "LV:%02d", base::text::intValue(model_->LevelId));
        if (!model_->isHomePage) button->setTitle(std::string(title));
    }
    if (auto label = levelName.lock())
        label->setText(model_->LevelName.empty() ? std::string() : "等级：" + model_->LevelName);
    if (auto label = time.lock()) label->setText(model_->CreateDateTime);
}

void KQStatusHeadView::iconClick() {
    auto screen = ViewController::ViewController(*this);
    auto navigation = screen ? screen->navigationController() : nullptr;
    if (!navigation || !model_) return;
    auto home = std::make_shared<KQPersonalHomePageController>();
    home->setHomeID(model_->UserId);
    navigation->pushViewController(home, true);
}

std::vector<std::string> KQStatusHeadView::menuTitles(bool visitor, const KQStatusModel& status) {
    if (visitor) return {kStatusMenuShare};
    if (status.isCollectedStatus) return {kStatusMenuCancelCollect, kStatusMenuShare, kStatusMenuReport};
    const int relation = base::text::intValue(status.IsAttention);
    if (relation == 2)
        return {kStatusMenuCollect, kStatusMenuShield, kStatusMenuUnfollow, kStatusMenuShare,
                kStatusMenuReport};
    if (relation == 1)
        return {kStatusMenuCollect, kStatusMenuShield, kStatusMenuFollow, kStatusMenuShare,
                kStatusMenuReport};
    if (relation == 0 && !status.IsAttention.empty())
        return {kStatusMenuCollect, kStatusMenuDelete, kStatusMenuShare, kStatusMenuReport};
    return {};
}

void KQStatusHeadView::btnClick() {
    if (auto window = ui::Application::shared().keyWindow()) window->endEditing(true);
    if (!model_) return;
    shownMenu_ = menuTitles(KQAccountTool::isVisitor(), *model_);
    if (shownMenu_.empty()) return;
    auto self = std::static_pointer_cast<KQStatusHeadView>(shared_from_this());
    auto sheet = ui::ActionSheet::make("", std::weak_ptr<ui::ActionSheetDelegate>(self), std::string("取消"),
                                       std::nullopt, shownMenu_);
    sheet->showInView(this);
}

void KQStatusHeadView::clickedButtonAtIndex(ui::ActionSheet&, int buttonIndex) {
    if (buttonIndex < 0 || size_t(buttonIndex) >= shownMenu_.size()) return;
    const std::string& item = shownMenu_[size_t(buttonIndex)];
    if (item == kStatusMenuShare) share();
    if (item == kStatusMenuCancelCollect) cancleCollectStatus();
    if (item == kStatusMenuReport) report();
    if (item == kStatusMenuCollect) collectStstus();
    if (item == kStatusMenuShield) pingBiStatus();
    if (item == kStatusMenuUnfollow) payAttention(false);
    if (item == kStatusMenuFollow) payAttention(true);
    if (item == kStatusMenuDelete) deleteStatus();
}

std::shared_ptr<ui::View> KQStatusHeadView::noticeView() const {
    auto screen = ViewController::ViewController(*this);
    return screen ? screen->view() : nullptr;
}

void KQStatusHeadView::notify(const KQAnswer& answer, const std::string& success,
                              const std::string& noNetwork) const {
    auto view = noticeView();
    if (answer.accepted()) {
        if (!success.empty()) KQProgressHUD::showSuccess(success, view.get());
        return;
    }
    if (answer.outcome == KQRequestOutcome::NoNetwork || answer.message().empty()) {
        if (noNetwork == KQProgressHUD::kNotNetWorkText) return KQProgressHUD::showNotNetWork();
        return KQProgressHUD::showError(noNetwork, view.get());
    }
    KQProgressHUD::showError(answer.message(), view.get());
}

void KQStatusHeadView::removeFromListOnAcceptance(const KQAnswer& answer) const {
    if (!answer.accepted()) return notify(answer, "", KQProgressHUD::kNotNetWorkText);
    if (model_ && model_->deleteStatusBlock) model_->deleteStatusBlock(model_->ID);
}

void KQStatusHeadView::sendItem(const char* action, bool toContacts,
                                std::vector<std::pair<std::string, std::string>> headers,
                                std::function<void(const KQAnswer&)> answered) {
    if (!model_) return;
    auto account = KQAccountTool::account();
    KQRequest request;
    request.service = toContacts ? KQService::Contacts : KQService::Community;
    request.controller = toContacts ? "VexaroContacts" : "CommunityContacts";
    request.action = action;
    request.headers = KQBackendRequest::accountHeaders(account.get());
    for (auto& [name, value] : headers) request.headers.emplace_back(name, std::move(value));
    request.oneAtATime = model_->ID;
    // The view stays until its answer has shown, as a sheet's item does on the phone.
    auto self = std::static_pointer_cast<KQStatusHeadView>(shared_from_this());
    (void)KQBackendRequest::sendOutliving(*this, std::move(request),
                                          [self, answered = std::move(answered)](const KQAnswer& answer) {
                                              if (answered) answered(answer);
                                          });
}

void KQStatusHeadView::collectStstus() {
    if (!model_) return;
    sendItem("CollectDynamic", false,
             {{"DynamicId", model_->ID},
              {"DynamicType", model_->DynamicType},
              {"SourceDynamicId", model_->SourceDynamicId},
              {"FromMsg", model_->FromMsg},
              {"FromUserIdlist", model_->FromUserIdlist}},
             [this](const KQAnswer& answer) { notify(answer, "收藏成功", KQProgressHUD::kNotNetWorkText); });
}

void KQStatusHeadView::cancleCollectStatus() {
    if (!model_) return;
    sendItem("DelCollectDynamic", false, {{"DynamicId", model_->ID}, {"DynamicType", model_->DynamicType}},
             [this](const KQAnswer& answer) { removeFromListOnAcceptance(answer); });
}

void KQStatusHeadView::deleteStatus() {
    if (!model_) return;
    // This action's keys are lower case.
    sendItem("DelMyDynamic", false, {{"dynamicId", model_->ID}, {"dynamicType", model_->DynamicType}},
             [this](const KQAnswer& answer) { removeFromListOnAcceptance(answer); });
}

void KQStatusHeadView::pingBiStatus() {
    if (!model_) return;
    sendItem(KQShieldUser::kAction, false, {{"ShieldType", "1"}, {"ShieldUserId", model_->UserId}},
             [this](const KQAnswer& answer) { notify(answer, "已屏蔽", KQProgressHUD::kNotNetWorkText); });
}

void KQStatusHeadView::payAttention(bool follow) {
    if (!model_) return;
    sendItem(KQCompanyFollow::kAction, false,
             {{"AttentionId", model_->UserId}, {"AttentionType", follow ? "1" : "0"}},
             [this](const KQAnswer& answer) {
                 notify(answer, KQCompanyFollow::kDoneText, KQProgressHUD::kNotNetWorkText);
             });
}

void KQStatusHeadView::report() {
    if (!model_) return;
    sendItem("VexaroChatReport", true,
             {{"beReportedUserId", "-1"},
              {"reportFrom", "3"},
              {"groupOrRoomId", model_->ID},
              {"reportInfo", "举报动态"}},
             [this](const KQAnswer& answer) {
                 notify(answer, "举报成功,我们将进行审核", kStatusMenuReportFailed);
             });
}

KQStatusHeadView::ShareTexts KQStatusHeadView::shareTexts(const KQStatusModel& status,
                                                          const std::string& userId) {
    ShareTexts texts;
    texts.url = ShareHelper::sharePageLink("Dynamic", userId, status.ID, status.SourceDynamicId);
    texts.text =
        ShareHelper::fittedContent(status.DynamicConyent, kShareMark, texts.url) + kShareMark + texts.url;
    texts.title = "分享 " + status.UserName + " 的宽桥轩动态";
    return texts;
}

void KQStatusHeadView::share() {
    if (!model_) return;
    auto account = KQAccountTool::account();
    const ShareTexts texts = shareTexts(*model_, account ? account->UserId : std::string());
    ShareHelper::shareWithViewController(ViewController::ViewController(*this), texts.title, texts.text,
                                         texts.url);
}
