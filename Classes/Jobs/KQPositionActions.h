#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/MessageComposeViewController.h"
#include "platform/ui/ActionSheet.h"

struct KQPositionDetailsModel;

namespace ui {
class Button;
class View;
class ViewController;
}  // namespace ui

// The position tab's bottom bar and what its buttons do: apply, call (after a call record to the
// backend), SMS, in-app chat, collect or uncollect, share. It works on the tab's record and
// changes only its buttons. Owned by the position tab; make it with std::make_shared (the call
// sheet and the SMS composer hold it weakly as their delegate):
//
//     actions_ = std::make_shared<KQPositionActions>(*this, model());
//     bottomView->addSubview(actions_->makeBottomBar(width));
//
// Actions needing an account send a visitor to the login screen (a push of nothing that the
// visitor gate turns into it); sharing works for everyone. Each request is keyed by the tab
// and its action, one at a time: a tap while it runs sends nothing, and the answer changes the
// buttons only while the tab lives. Main thread only.
class KQPositionActions : public ui::ActionSheetDelegate,
                          public device::MessageComposeViewControllerDelegate,
                          public std::enable_shared_from_this<KQPositionActions> {
  public:
    static constexpr double kBarHeight = 55;

    KQPositionActions(ui::ViewController& tab, std::shared_ptr<KQPositionDetailsModel> model);
    ~KQPositionActions() override;
    KQPositionActions(const KQPositionActions&) = delete;
    KQPositionActions& operator=(const KQPositionActions&) = delete;

    // The 55-point bar with mainBtn, moreBtn, collectionBtn and shareBtn, wired to the actions;
    // the main button titled by the record, the collect button selected when it is collected.
    std::shared_ptr<ui::View> makeBottomBar(double width);
    // The same bar added along the bottom edge of view, staying there as the view resizes.
    std::shared_ptr<ui::View> addBottomBarTo(ui::View& view);

    // "电话联系" when the record's IsApply is true or IsNeedCall is not 0, else "申请职位".
    [[nodiscard]] static std::string mainButtonTitle(const KQPositionDetailsModel& model);
    // The contact menu's items in order, by the record.
    [[nodiscard]] static std::vector<std::string> contactMenuItems(const KQPositionDetailsModel& model);

    // --- The bar's actions (each takes the tapped button)
    void mainBtnClick(ui::Button* sender);
    void moreBtnClick(ui::Button* sender);
    void collection(ui::Button* sender);
    void share(ui::Button* sender);

    // --- Further operations
    void callPhone();
    void message();
    void talk();
    void back();
    void sqBtnClick(ui::Button* sender);
    void scBtnClick(ui::Button* sender);
    void qxscBtnClick(ui::Button* sender);
    void fxBtnClick();
    void alertWithTitle(const std::string& title, const std::string& msg);
    void notMethod();

    // The call sheet's choice.
    void clickedButtonAtIndex(ui::ActionSheet& actionSheet, int buttonIndex) override;
    // The SMS composer's end: dismissed at once, then an alert with the result.
    void messageComposeViewControllerDidFinishWithResult(device::MessageComposeViewController& controller,
                                                         device::MessageComposeResult result) override;

    // What the contact menu, the composer's end and the alerts say.
    static constexpr const char* kAlertTitle = "提示信息";
    static constexpr const char* kNoTextMessages = "设备没有短信功能";
    static constexpr const char* kComposerTitle = "发送短信";

    // --- The bar's buttons once made, and the SMS composer while it is shown.
    [[nodiscard]] std::shared_ptr<ui::Button> mainBtn() const { return mainBtn_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> moreBtn() const { return moreBtn_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> collectionBtn() const { return collectionBtn_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> shareBtn() const { return shareBtn_.lock(); }
    [[nodiscard]] const std::shared_ptr<device::MessageComposeViewController>& controller() const {
        return controller_;
    }
    [[nodiscard]] const std::shared_ptr<KQPositionDetailsModel>& model() const { return model_; }

  private:
    // A visitor: asks for a login (a push of nothing) and answers true.
    bool sendVisitorToLogin();
    void sendCallRecord(const std::string& number);
    void sendCollect(ui::Button* sender, bool collect);
    std::shared_ptr<ui::ViewController> tab() const;

    ui::ViewController& tab_;
    std::shared_ptr<KQPositionDetailsModel> model_;
    std::weak_ptr<ui::Button> mainBtn_;
    std::weak_ptr<ui::Button> moreBtn_;
    std::weak_ptr<ui::Button> collectionBtn_;
    std::weak_ptr<ui::Button> shareBtn_;
    std::shared_ptr<device::MessageComposeViewController> controller_;
};
