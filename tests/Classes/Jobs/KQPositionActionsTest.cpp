/*
 * Exercises the bottom bar of a position page: apply, call, text message, chat, collect and share.
 * ActionsHost builds a KQPositionActions over a model made by position() and puts its bar into an
 * otherwise bare view. The tests choose the backend's answer first, then open a host, tap or call
 * an action, and read the HUD, the alerts, the captured requests, the opened URLs or the top
 * screen. The URL list and the share kit are shared by the process, so tests compare with an
 * earlier count or dismiss the sheet. The last test covers the number helpers without a screen.
 */
#include "Classes/Jobs/KQPositionActions.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Jobs/KQPositionContact.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "Classes/Kit/models/KQPositionDetailsModel.h"
#include "Classes/Kit/request/NSString+Des.h"
#include "Classes/Kit/request/NSString+DesUtilities.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "im/kit/conversation/VXConversationViewController.h"
#include "platform/device/MessageComposeViewController.h"
#include "platform/kits/Share.h"
#include "platform/kits/ShareSheetView.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopupMenu.h"
#include "sandbox/BackendServer.h"
#include "tests/Classes/Jobs/JobsTesting.h"
#include "tests/support/AccountScreensFixture.h"
#include "tests/support/SettingsOverride.h"
#include "tests/support/ShareKitSetup.h"

namespace {

using kqx::testing::SettingsOverride;

// The company id has three uses that have to agree: the ToCompanyId of an application, the target
// of the chat and the last segment of the share link.
constexpr const char* kCompany = "561207";
constexpr const char* kCompanyName = "深圳金辉珠宝有限公司";

// The position tab stands in here: a screen with the bar at its bottom.
class ActionsHost : public ui::ViewController, public KQAllowGuestAccess {
  public:
    explicit ActionsHost(std::shared_ptr<KQPositionDetailsModel> model) : model_(std::move(model)) {}
    std::string className() const override { return "ActionsHost"; }
    void viewDidLoad() override {
        view()->setBackgroundColor(ui::Color::white());
        // The actions object receives the host by reference and is owned by the host, so the host
        // has to outlive it. It is created here because the bar needs the loaded view.
        actions = std::make_shared<KQPositionActions>(*this, model_);
        actions->addBottomBarTo(*view());
    }
    // Null until the view has loaded, so read it after the screen has been shown.
    std::shared_ptr<KQPositionActions> actions;

  private:
    std::shared_ptr<KQPositionDetailsModel> model_;
};

// The defaults describe a position that is not applied for, does not ask for a call and is not
// collected. The doubled separator in the default phone text leaves an empty piece that must not
// turn into a third number.
std::shared_ptr<KQPositionDetailsModel> position(bool isApply = false, int isNeedCall = 0, int collectType = 0,
                                                 std::optional<std::string> tel = "0755-82345678、、13900139000") {
    auto model = std::make_shared<KQPositionDetailsModel>();
    model->ID = kDemoPositionId;
    model->CompanyId = kCompany;
    model->CompanyName = kCompanyName;
    model->PostName = "微镶工";
    model->Payroll = "18-23元/小时";
    model->Tel = std::move(tel);
    model->IsApply = isApply;
    model->IsNeedCall = isNeedCall;
    model->CollectType = collectType;
    return model;
}

class KQPositionActionsTest : public kqx::testing::AccountScreensTest {
  protected:
    void SetUp() override {
        AccountScreensTest::SetUp();
        signInAsSeeker();
    }
    void TearDown() override {
        // Answers still held are let go and an open menu is closed before the base fixture takes
        // its part down. The menu is reached through static calls, so one left by a test that
        // stopped at a failed ASSERT would still be up for the next.
        backend->releaseHeld();
        ui::PopupMenu::dismiss();
        AccountScreensTest::TearDown();
    }

    std::shared_ptr<ActionsHost> open(std::shared_ptr<KQPositionDetailsModel> model = position()) {
        // A plain root screen is shown first and the host pushed on top of it, so repeated calls
        // in one test start from a new stack. The default model is built anew on each call too,
        // because default arguments are evaluated per call.
        show(std::make_shared<ui::ViewController>());
        auto host = push(std::make_shared<ActionsHost>(std::move(model)));
        // The fixture keeps a weak reference only, so it does not prolong the life of a host that
        // the next open() replaces.
        host_ = host;
        return host;
    }

    std::shared_ptr<ActionsHost> host() const { return host_.lock(); }
    // These helpers dereference host() without a check; call them after open() and while that
    // screen is still on the stack.
    std::shared_ptr<ui::Button> mainBtn() const { return host()->actions->mainBtn(); }
    std::shared_ptr<ui::Button> collectionBtn() const { return host()->actions->collectionBtn(); }

    void answerOk(const std::string& action) {
        backend->handle("MemberContacts", action,
                        [](const sandbox::BackendRequest&) { return sandbox::envelope("1", ""); });
    }

    std::string topClassName() {
        // Pending transitions are completed first, since the top screen may still change. Without
        // a navigation controller the result is an empty name, which fails the comparison instead
        // of crashing.
        driver.settle();
        auto navigation = driver.navigationController();
        return navigation && navigation->topViewController() ? navigation->topViewController()->className() : "";
    }

    // The call sheet's number buttons, in order.
    std::vector<std::string> sheetNumbers() {
        // If the topmost alert is something else, or there is none, the cast gives null and the
        // list stays empty, so the caller's comparison fails with a readable message.
        auto sheet = std::dynamic_pointer_cast<ui::ActionSheet>(driver.topmostAlertView());
        std::vector<std::string> numbers;
        if (!sheet) return numbers;
        // The sheet counts its cancel button among the others, so that index is left out to keep
        // just the numbers.
        for (int i = 0; i < sheet->numberOfButtons(); ++i)
            if (i != sheet->cancelButtonIndex()) numbers.push_back(sheet->buttonTitleAtIndex(i));
        return numbers;
    }

    // The list belongs to the application object and grows over the whole run. Callers take the
    // count first and compare with it.
    size_t openedURLCount() const { return ui::Application::shared().openedURLs().size(); }

    // Waits until the HUD with the text shows, then until every answer has landed.
    bool hudThenIdle(const std::string& text) {
        const bool shown = waitForHud(text);
        // Waits one second beyond the time a text HUD stays, so that the old text cannot satisfy
        // the next wait and no late answer falls into the next step.
        driver.settle(KQProgressHUD::kTextDuration + 1);
        return shown;
    }

    // Acts, and while the backend holds the answer to the request that follows, reads the busy
    // HUD; then lets the answer go. False when no request came or the HUD did not say busy.
    bool busyWhile(const std::string& action, const std::string& busy, const std::function<void()>& act) {
        const std::string held = action;
        // The hold is set up before the action runs; otherwise the answer could arrive and replace
        // the busy text before it is read. The name is captured by copy because the backend keeps
        // the predicate.
        backend->holdAnswers([held](const sandbox::BackendRequest& request) { return request.action == held; });
        const size_t before = requestCount(action);
        act();
        // The result is stored rather than returned early, so that the held answers are released
        // on the failing path as well.
        const bool requested = waitForRequest(action, before + 1);
        driver.settle();
        const bool shown = driver.hasText(busy);
        backend->releaseHeld();
        return requested && shown;
    }

    // "确定" of the apply confirmation; its handler runs once the alert is gone.
    void confirm() {
        // The ASSERT leaves this helper only, not the calling test, which goes on and fails at its
        // next check.
        ASSERT_TRUE(driver.pressAlertButton("确定"));
        driver.settle();
    }

    // Set by open() and empty before it.
    std::weak_ptr<ActionsHost> host_;
};

TEST_F(KQPositionActionsTest, TheMainButtonAndTheMenuFollowIsApplyAndIsNeedCall) {
    // A position that is applied for, or that asks for a call, gets the call as its main button,
    // and the menu then leaves the call out. With false and 0 the main button applies and the menu
    // lists all three contacts.
    struct Case {
        bool isApply;
        int isNeedCall;
        const char* title;
        std::vector<std::string> menu;
        bool calls;  // else the apply confirmation
    } cases[] = {
        {false, 0, "申请职位", {"电话联系", "发短信", "站内沟通"}, false},
        {false, 1, "电话联系", {"发短信", "站内沟通"}, true},
        {true, 0, "电话联系", {"发短信", "站内沟通"}, true},
        {true, 2, "电话联系", {"发短信", "站内沟通"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.isApply) + "/" + std::to_string(c.isNeedCall));
        open(position(c.isApply, c.isNeedCall));
        EXPECT_EQ(mainBtn()->accessibilityText(), c.title);

        ASSERT_TRUE(tap("moreBtn"));
        driver.settle();
        auto menu = ui::PopupMenu::shownMenu();
        ASSERT_NE(menu, nullptr);
        std::vector<std::string> titles;
        // The titles are collected in row order, so the comparison checks the order of the menu as
        // well as its contents.
        for (const auto& row : menu->rowButtons()) titles.push_back(row->accessibilityText());
        EXPECT_EQ(titles, c.menu);
        // Opened from the more button, in the tab's view, as the bar asks it to look.
        const auto& options = menu->options();
        EXPECT_EQ(options.titleFont.pointSize(), 12);
        EXPECT_EQ(options.arrowSize, 9);
        EXPECT_EQ(options.marginX, 7);
        EXPECT_EQ(options.marginY, 7);
        EXPECT_EQ(options.itemSpacing, 15);
        EXPECT_EQ(options.cornerRadius, 0);
        EXPECT_TRUE(options.maskToBackground);
        EXPECT_FALSE(options.hasShadow);
        EXPECT_EQ(options.textColor.red, 0.4);
        EXPECT_EQ(menu->superview(), host()->view());
        // The button's frame is converted into the host's view, where the menu lies. The arrow
        // points down and its tip touches the top edge of the button, so the menu opens above the
        // bar.
        const ui::Rect more = host()->actions->moreBtn()->convertRectToView(
            host()->actions->moreBtn()->bounds(), host()->view().get());
        EXPECT_EQ(menu->arrowDirection(), ui::PopupMenuArrowDirection::Down);
        EXPECT_DOUBLE_EQ(menu->arrowTip().y, more.minY());
        // The menu has to go before the next tap, which is meant for the bar.
        ui::PopupMenu::dismiss();

        ASSERT_TRUE(tap("mainBtn"));
        driver.settle();
        if (c.calls) {
            EXPECT_TRUE(driver.hasText(KQPositionContact::kCallSheetTitle));
            ASSERT_TRUE(driver.pressAlertButton("取消"));
        } else {
            EXPECT_TRUE(driver.hasText("您确定申请此职位吗?"));
            ASSERT_TRUE(driver.pressAlertButton("取消"));
        }
        driver.settle();
        // Opening the menu, the call sheet or the confirmation and then cancelling stays on the
        // device: not a single request may go out.
        EXPECT_TRUE(backend->requests().empty());
    }
}

TEST_F(KQPositionActionsTest, ApplyingGoesAfterTheConfirmThenTheButtonSaysAppliedAndStaysDisabled) {
    open();
    // "取消" sends nothing.
    ASSERT_TRUE(tap("mainBtn"));
    driver.settle();
    ASSERT_TRUE(driver.hasText("提示"));
    ASSERT_TRUE(driver.pressAlertButton("取消"));
    driver.settle();
    EXPECT_EQ(requestCount("AddReceiveCV"), 0u);
    EXPECT_TRUE(mainBtn()->isEnabled());

    // A refusal shows its message and leaves the button.
    refuse("MemberContacts", "AddReceiveCV", "您已申请过该职位");
    ASSERT_TRUE(tap("mainBtn"));
    driver.settle();
    // The confirmation is passed in as the action, so the request it sends is held while the busy
    // text is read.
    EXPECT_TRUE(busyWhile("AddReceiveCV", "正在申请", [this] { confirm(); }));
    EXPECT_TRUE(hudThenIdle("您已申请过该职位"));
    EXPECT_TRUE(mainBtn()->isEnabled());

    backend->clearRequests();
    failToAnswer("MemberContacts", "AddReceiveCV");
    ASSERT_TRUE(tap("mainBtn"));
    driver.settle();
    confirm();
    EXPECT_TRUE(hudThenIdle(KQProgressHUD::kNotNetWorkText));
    EXPECT_TRUE(mainBtn()->isEnabled());

    answerOk("AddReceiveCV");
    // Drops the failed attempts, so that the wait below sees the new request and the final count
    // of 1 covers the accepted application and the tap on the disabled button.
    backend->clearRequests();
    ASSERT_TRUE(tap("mainBtn"));
    driver.settle();
    confirm();
    ASSERT_TRUE(waitForRequest("AddReceiveCV"));
    // The button is examined after the HUD has gone, that is, once the answer has been processed.
    EXPECT_TRUE(hudThenIdle("申请成功"));
    const auto request = backend->lastRequest("AddReceiveCV");
    ASSERT_TRUE(request);
    // The company and the position travel under different names, so each is checked against its
    // own constant and a swap would be noticed.
    EXPECT_EQ(request->valueOr("ToCompanyId"), kCompany);
    EXPECT_EQ(request->valueOr("PositionManagementId"), kDemoPositionId);
    EXPECT_EQ(request->valueOr("userPwd"), kPassword);
    EXPECT_FALSE(mainBtn()->isEnabled());
    EXPECT_EQ(mainBtn()->accessibilityText(), "已申请");
    // Disabled: a second tap does nothing.
    tap("mainBtn");
    // Gives a confirmation time to appear, so that its absence means something.
    driver.settle();
    EXPECT_FALSE(driver.hasText("您确定申请此职位吗?"));
    EXPECT_EQ(requestCount("AddReceiveCV"), 1u);
    // The record keeps IsApply false: the menu still offers the call.
    EXPECT_FALSE(host()->actions->model()->IsApply);
}

TEST_F(KQPositionActionsTest, TheCallRecordGoesBeforeDiallingAndARefusalPlacesNoCall) {
    // The number shown in the sheet and the one dialled can differ. "0755 8234;ext=12ab" is
    // offered as written, while the URL keeps the digits and the space and becomes "tel:0755
    // 823412". Text without a digit is still recorded but leads to no URL.
    struct Case {
        const char* name;
        const char* tel;
        const char* answer;  // "ok", "refuse", "fail"
        std::vector<std::string> numbers;
        const char* chosen;
        const char* hud;
        std::optional<std::string> url;
    } cases[] = {
        {"the first number", "0755-82345678、、13900139000", "ok", {"0755-82345678", "13900139000"}, "0755-82345678",
         nullptr, "tel:0755-82345678"},
        {"the second number", "0755-82345678、、13900139000", "ok", {"0755-82345678", "13900139000"}, "13900139000",
         nullptr, "tel:13900139000"},
        {"refused", "0755-82345678", "refuse", {"0755-82345678"}, "0755-82345678", "职位已下架", std::nullopt},
        {"no network", "0755-82345678", "fail", {"0755-82345678"}, "0755-82345678", KQProgressHUD::kNotNetWorkText,
         std::nullopt},
        // Backend text decides nothing but the digits: letters and ";" never reach the dialler.
        {"letters and ;", "0755 8234;ext=12ab、+86-139", "ok", {"0755 8234;ext=12ab", "+86-139"},
         "0755 8234;ext=12ab", nullptr, "tel:0755 823412"},
        {"nothing to dial", "客服;转", "ok", {"客服;转"}, "客服;转", nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend->clearRequests();
        if (std::string(c.answer) == "ok") answerOk("AddRingupRecord");
        if (std::string(c.answer) == "refuse") refuse("MemberContacts", "AddRingupRecord", "职位已下架");
        if (std::string(c.answer) == "fail") failToAnswer("MemberContacts", "AddRingupRecord");
        open(position(false, 1, 0, c.tel));
        // Counted after the page is open and before the tap, so that calls placed by earlier cases
        // do not matter.
        const size_t opened = openedURLCount();
        ASSERT_TRUE(tap("mainBtn"));
        driver.settle();
        EXPECT_EQ(sheetNumbers(), c.numbers);
        ASSERT_TRUE(driver.pressAlertButton(c.chosen));
        // Holds for the refused and unanswered cases as well: the record is sent first, and its
        // answer decides whether the number is dialled.
        ASSERT_TRUE(waitForRequest("AddRingupRecord"));
        const auto request = backend->lastRequest("AddRingupRecord");
        ASSERT_TRUE(request);
        EXPECT_EQ(request->valueOr("PositionId"), kDemoPositionId);
        // The backend gets the number exactly as it stood in the sheet, including the characters
        // that are dropped for dialling.
        EXPECT_EQ(request->valueOr("Phone"), c.chosen);
        if (c.hud) EXPECT_TRUE(hudThenIdle(c.hud));
        // The result is ignored on purpose. Where no URL is expected the wait runs its full 0.5
        // seconds, which gives a wrongly placed call time to appear; the exact counts below decide
        // the case.
        waitFor([&] { return openedURLCount() > opened; }, c.url ? kqx::testing::kCrossThreadLimit : 0.5);
        driver.settle();
        if (c.url) {
            ASSERT_EQ(openedURLCount(), opened + 1);
            EXPECT_EQ(ui::Application::shared().openedURLs().back(), *c.url);
        } else {
            EXPECT_EQ(openedURLCount(), opened);
        }
    }
    // "取消" sends nothing.
    backend->clearRequests();
    open(position(false, 1));
    ASSERT_TRUE(tap("mainBtn"));
    driver.settle();
    ASSERT_TRUE(driver.pressAlertButton("取消"));
    driver.settle();
    EXPECT_EQ(requestCount("AddRingupRecord"), 0u);
}

TEST_F(KQPositionActionsTest, TheDemoBackendTakesTheCallRecordOfARealPosition) {
    open(position(false, 1, 0, "0755-82345678"));
    const size_t opened = openedURLCount();
    ASSERT_TRUE(tap("mainBtn"));
    driver.settle();
    // No handler is replaced in this test, so the backend's built-in answer lets the call through.
    // The ASSERT inside the lambda is allowed because the lambda returns nothing.
    EXPECT_TRUE(busyWhile("AddRingupRecord", "正在准备拨打中...",
                          [this] { ASSERT_TRUE(driver.pressAlertButton("0755-82345678")); }));
    ASSERT_TRUE(waitFor([&] { return openedURLCount() == opened + 1; }));
    EXPECT_EQ(ui::Application::shared().openedURLs().back(), "tel:0755-82345678");
}

TEST_F(KQPositionActionsTest, WithoutTextMessagesTheDeviceSaysSo) {
    // Kept in a local for the whole test, so the setting is still overridden when the menu item
    // asks for the capability.
    SettingsOverride settings(R"({"device.canSendText": false})");
    open();
    ASSERT_TRUE(tap("moreBtn"));
    driver.settle();
    ASSERT_TRUE(driver.tapText("发短信"));
    driver.settle();
    auto alert = std::dynamic_pointer_cast<ui::AlertView>(driver.topmostAlertView());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "提示信息");
    EXPECT_EQ(alert->message(), "设备没有短信功能");
    EXPECT_EQ(driver.alertButtonTitles(), std::vector<std::string>{"确定"});
    // No composer was created, so there is nothing to present or to clean up after the alert.
    EXPECT_EQ(host()->actions->controller(), nullptr);
}

// The last case passes 9, a value that matches none of the three named results, and checks that
// the composer is still closed and released but no alert follows.
TEST_F(KQPositionActionsTest, TheComposerTakesEveryNumberOnceAndEachResultHasItsAlert) {
    struct Case {
        device::MessageComposeResult result;
        const char* message;  // nullptr: no alert
    } cases[] = {
        {device::MessageComposeResult::Cancelled, "发送取消"},
        {device::MessageComposeResult::Sent, "发送成功"},
        {device::MessageComposeResult::Failed, "发送失败"},
        {static_cast<device::MessageComposeResult>(9), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message ? c.message : "other");
        auto tab = open(position(false, 0, 0, "a、、b"));
        tab->actions->message();
        driver.settle();
        auto composer = tab->actions->controller();
        ASSERT_NE(composer, nullptr);
        // The screen presented and the one the actions object holds have to be the same instance,
        // since the result is later delivered through it.
        EXPECT_EQ(tab->presentedViewController(), composer);
        // Empty pieces are no recipients.
        EXPECT_EQ(composer->recipients(), (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(composer->body(), "");
        // The actions object is the delegate; this is the path by which finishWithResult() gets
        // back to it, closes the composer and chooses the alert.
        EXPECT_EQ(composer->messageComposeDelegate(), tab->actions);
        EXPECT_TRUE(driver.hasText("发送短信"));
        ASSERT_NE(composer->topViewController()->navigationItem().leftBarButtonItem(), nullptr);
        composer->finishWithResult(c.result);
        driver.settle();
        EXPECT_EQ(tab->presentedViewController(), nullptr);
        // The actions object lets go of the composer after every tested result, so a later
        // message() starts without a leftover.
        EXPECT_EQ(tab->actions->controller(), nullptr);
        auto alert = std::dynamic_pointer_cast<ui::AlertView>(driver.topmostAlertView());
        if (c.message) {
            ASSERT_NE(alert, nullptr);
            EXPECT_EQ(alert->title(), "提示信息");
            EXPECT_EQ(alert->message(), c.message);
            // Closed before the next case, which looks at the topmost alert again and expects none
            // in the last round.
            ASSERT_TRUE(driver.pressAlertButton("确定"));
            driver.settle();
        } else {
            EXPECT_EQ(alert, nullptr);
        }
    }
}

TEST_F(KQPositionActionsTest, TheComposersBackItemClosesItWithoutAnAlert) {
    auto tab = open();
    tab->actions->message();
    driver.settle();
    ASSERT_NE(tab->presentedViewController(), nullptr);
    // Going back is not the same as the Cancelled result: that one shows "发送取消", this one closes
    // without a word.
    ASSERT_TRUE(driver.tapBack());
    driver.settle();
    EXPECT_EQ(tab->presentedViewController(), nullptr);
    EXPECT_EQ(tab->actions->controller(), nullptr);
    EXPECT_EQ(driver.topmostAlertView(), nullptr);
}

TEST_F(KQPositionActionsTest, ChatOpensTheConversationWithTheCompany) {
    open();
    ASSERT_TRUE(tap("moreBtn"));
    driver.settle();
    ASSERT_TRUE(driver.tapText("站内沟通"));
    driver.settle();
    auto conversation =
        std::dynamic_pointer_cast<VXConversationViewController>(driver.navigationController()->topViewController());
    ASSERT_NE(conversation, nullptr);
    // Compared with the enumerator and also with the plain number 1, so a renumbered enumeration
    // is noticed as well.
    EXPECT_EQ(conversation->conversationType(), static_cast<unsigned>(VXConversationTypePrivate));
    EXPECT_EQ(conversation->conversationType(), 1u);
    EXPECT_EQ(conversation->targetId(), kCompany);
    EXPECT_EQ(conversation->title(), kCompanyName);
    // Opening the chat does not involve the recruiting backend; the company id and name come from
    // the model.
    EXPECT_TRUE(backend->requests().empty());
}

// The starting collectType decides which request is sent, and the selection changes in the two
// "ok" rows alone. A refused collect stays unselected and a refused uncollect stays selected.
TEST_F(KQPositionActionsTest, CollectAndUncollectFlipOnlyOnAGoodAnswer) {
    struct Case {
        const char* name;
        int collectType;
        const char* action;
        const char* answer;
        const char* busy;
        const char* hud;
        bool selectedAfter;
    } cases[] = {
        {"collect", 0, "CollectionJobs", "ok", "正在收藏", "收藏成功", true},
        {"collect refused", 0, "CollectionJobs", "refuse", "正在收藏", "操作失败", false},
        {"collect, no network", 0, "CollectionJobs", "fail", "正在收藏", KQProgressHUD::kNotNetWorkText, false},
        {"uncollect", 1, "DelMyCollectionJobs", "ok", "正在取消收藏", "取消收藏成功", false},
        {"uncollect refused", 1, "DelMyCollectionJobs", "refuse", "正在取消收藏", "操作失败", true},
        {"uncollect, no network", 1, "DelMyCollectionJobs", "fail", "正在取消收藏", KQProgressHUD::kNotNetWorkText,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend->clearRequests();
        const std::string answer = c.answer;
        if (answer == "ok") answerOk(c.action);
        if (answer == "refuse") refuse("MemberContacts", c.action, "操作失败");
        if (answer == "fail") failToAnswer("MemberContacts", c.action);
        open(position(false, 0, c.collectType));
        // The button takes its first state from the model, where 0 means not collected.
        EXPECT_EQ(collectionBtn()->isSelected(), c.collectType != 0);
        EXPECT_TRUE(busyWhile(c.action, c.busy, [this] { ASSERT_TRUE(tap("collectionBtn")); }));
        ASSERT_TRUE(waitForRequest(c.action));
        EXPECT_EQ(backend->lastRequest(c.action)->valueOr("PositionManagementId"), kDemoPositionId);
        EXPECT_TRUE(hudThenIdle(c.hud));
        EXPECT_EQ(collectionBtn()->isSelected(), c.selectedAfter);
        // One tap makes one request, in the failing cases too, so a failure is not retried.
        EXPECT_EQ(requestCount(c.action), 1u);
    }
}

// Runs on the backend's own answers. The model was opened as not collected, yet the second tap has
// to send DelMyCollectionJobs, so the choice follows the state after the first answer and not the
// state at opening.
TEST_F(KQPositionActionsTest, CollectingThenUncollectingAgainstTheDemoBackend) {
    open();
    ASSERT_TRUE(tap("collectionBtn"));
    EXPECT_TRUE(hudThenIdle("收藏成功"));
    EXPECT_TRUE(collectionBtn()->isSelected());
    ASSERT_TRUE(tap("collectionBtn"));
    // The first HUD has been waited out by then, so the second text can only belong to the second
    // tap.
    ASSERT_TRUE(waitForRequest("DelMyCollectionJobs"));
    EXPECT_TRUE(hudThenIdle("取消收藏成功"));
    EXPECT_FALSE(collectionBtn()->isSelected());
}

TEST_F(KQPositionActionsTest, AVisitorIsSentToTheLoginScreenAndSendsNothingButMayShare) {
    auto& share = kqx::testing::shareKitAsLaunched();
    struct Case {
        const char* name;
        // The lambdas look the host up through the fixture when they run, so they act on the page
        // opened in the current pass although the table is built before any page exists.
        std::function<void()> act;
        bool login;
    } cases[] = {
        {"apply", [this] { tap("mainBtn"); }, true},
        {"collect", [this] { tap("collectionBtn"); }, true},
        {"uncollect",
         [this] {
             // Selected by hand, since the default model is not collected; the tap then takes the
             // uncollect path.
             collectionBtn()->setSelected(true);
             tap("collectionBtn");
         },
         true},
        {"a number of the call sheet",
         [this] {
             // The number is pressed after the sheet has had time to open, so the case covers the
             // step from the sheet to the call and not just the opening of the sheet.
             host()->actions->callPhone();
             driver.settle();
             driver.pressAlertButton("0755-82345678");
         },
         true},
        {"SMS", [this] { host()->actions->message(); }, true},
        {"chat", [this] { host()->actions->talk(); }, true},
        {"share", [this] { tap("shareBtn"); }, false},
    };
    // No stored account counts as a visitor.
    for (bool stored : {true, false})
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (stored ? ", visitor" : ", no account"));
        signInAsVisitor();
        backend->clearRequests();
        auto tab = open();
        // The account is removed after the page has opened, so the login check has to look at the
        // account when the action runs, not when the bar is built.
        if (!stored) KQAccountTool::removeAccount();
        const size_t opened = openedURLCount();
        c.act();
        driver.settle();
        if (c.login) {
            EXPECT_EQ(topClassName(), "KQLoginViewController");
            EXPECT_FALSE(share.presentedSheet().has_value());
        } else {
            EXPECT_EQ(topClassName(), "ActionsHost");
            ASSERT_TRUE(share.presentedSheet().has_value());
            EXPECT_TRUE(driver.hasText(kits::ShareSheetView::kTitle));
            // The share kit outlives the pass. With its sheet left open, the next login case would
            // find one where none may be shown.
            share.dismissShareSheet();
        }
        // Holds for the share as well as for the gated actions: neither the login detour nor the
        // share sheet contacts the backend.
        EXPECT_TRUE(backend->requests().empty());
        EXPECT_EQ(openedURLCount(), opened);
        EXPECT_EQ(tab->actions->controller(), nullptr);
    }
}

TEST_F(KQPositionActionsTest, TheShareTextsCarryTheLinkWithoutThePassword) {
    auto& share = kqx::testing::shareKitAsLaunched();
    for (bool visitor : {false, true}) {
        SCOPED_TRACE(visitor ? "visitor" : "seeker");
        if (visitor)
            signInAsVisitor();
        else
            signInAsSeeker();
        const auto account = KQAccountTool::account();
        ASSERT_NE(account, nullptr);
        open();
        ASSERT_TRUE(tap("shareBtn"));
        driver.settle();
        auto sheet = share.presentedSheet();
        ASSERT_TRUE(sheet.has_value());
        const std::string prefix = backend->root(sandbox::Service::Home) + "/Share/JobDetails/";
        const std::string link = sheet->urls[kits::ShareTarget::WechatSession];
        // rfind() with position 0 can match only at the start, so this asks whether the link
        // begins with the prefix. The ASSERT matters because substr() below counts on that length.
        ASSERT_EQ(link.rfind(prefix, 0), 0u) << link;
        std::vector<std::string> segments;
        std::string rest = link.substr(prefix.size());
        // Cuts at the slashes: "a/b/c/d" yields a, b and c in the loop, and the rest, d, is added
        // after it. A slash left unescaped inside a cipher would make more than four segments and
        // stop the test there.
        for (size_t slash; (slash = rest.find('/')) != std::string::npos; rest = rest.substr(slash + 1))
            segments.push_back(rest.substr(0, slash));
        segments.push_back(rest);
        ASSERT_EQ(segments.size(), 4u);
        auto decipher = [](std::string segment) {
            // Back from the link's escaping: "%2B" "%3D" "%2F"... and "@" for "/".
            std::string cipher;
            for (size_t i = 0; i < segment.size(); ++i) {
                // The bound makes sure that two characters follow the percent sign. "%2B" is read
                // as hexadecimal 2B, which is 43, the code of "+"; the index then skips both
                // digits.
                if (segment[i] == '%' && i + 2 < segment.size()) {
                    cipher += char(std::stoi(segment.substr(i + 1, 2), nullptr, 16));
                    i += 2;
                } else {
                    // The link writes "/" as "@" so that a cipher does not split into two
                    // segments; this turns it back before deciphering.
                    cipher += segment[i] == '@' ? '/' : segment[i];
                }
            }
            return Des::decryp(cipher);
        };
        EXPECT_EQ(decipher(segments[0]), account->UserId);
        // Where the password stood: the cipher of nothing.
        EXPECT_EQ(decipher(segments[1]), "");
        // Compares with the stored password in the escaped form a link would carry, so a link that
        // contained it would be caught.
        EXPECT_NE(segments[1], Des::replaceURLCode(account->passwd));
        EXPECT_EQ(decipher(segments[2]), kDemoPositionId);
        EXPECT_EQ(decipher(segments[3]), kCompany);

        const std::string headline = std::string(kCompanyName) + "正在热招微镶工，待遇18-23元/小时。";
        // The same parts are arranged differently per target: the general text puts the headline
        // before the name in brackets, while the WeChat timeline has the whole message in its
        // title, with the name first.
        EXPECT_EQ(sheet->text, headline + "\r\n【宽桥轩招聘】\r\n" + link);
        EXPECT_EQ(sheet->titles[kits::ShareTarget::QQ], "【宽桥轩招聘】");
        EXPECT_EQ(sheet->titles[kits::ShareTarget::WechatTimeline], "【宽桥轩招聘】" + headline + "\r\n" + link);
        EXPECT_TRUE(backend->requests().empty());
        // The sheet is closed before the second pass, so that the one read there belongs to the
        // visitor.
        share.dismissShareSheet();
        driver.settle();
    }
}

// Uses plain TEST, since both helpers work on strings alone and need neither a page nor a backend.
TEST(KQPositionContactTest, NumbersAndTelURLs) {
    EXPECT_EQ(KQPositionContact::splitNumbers("a、、b"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(KQPositionContact::splitNumbers("、a、"), std::vector<std::string>{"a"});
    EXPECT_TRUE(KQPositionContact::splitNumbers("").empty());
    // Digits, "+", "-" and spaces stay, everything else is dropped. "0755;phone-context=x#1" keeps
    // 0755, the hyphen inside "phone-context" and the final 1, which gives "0755-1". Without at
    // least one digit, as in "+- ", there is no URL.
    struct Case {
        const char* number;
        std::optional<std::string> url;
    } cases[] = {
        {"0755-82345678", "tel:0755-82345678"},
        {"+86 139 0013 9000", "tel:+86 139 0013 9000"},
        {"139abc;00", "tel:13900"},
        {"0755;phone-context=x#1", "tel:0755-1"},
        {"a;b", std::nullopt},
        {"+- ", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(KQPositionContact::telURL(c.number), c.url);
    }
}

}  // namespace
