/*
 * Drives the company centre screen through its storyboard, its requests and its taps, and checks
 * what reaches the stored account, the header, the count labels, the unread badge and the
 * navigation stack. One fixture registers the scenes and signs a company in; a second one builds
 * on it to pick photos for the logo upload. A test usually scripts the backend first and then
 * opens the screen or makes it appear again, because appearing is what sends the loads. The stored
 * account, the unread count and the backend's request log are shared by the screen and the test,
 * so what is saved, cleared or held back, and when, decides what a check proves.
 */
#include "Classes/Company/KQCompanyProfileTableViewController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Community/CommunityScenes.h"
#include "Classes/Community/KQFocusAndFansController.h"
#include "Classes/Community/KQPersonalHomePageController.h"
#include "Classes/Company/KQPositonManageController.h"
#include "Classes/Company/KQRefreshAllPositions.h"
#include "Classes/Foundation/FoundationScenes.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQChatService.h"
#include "Classes/Kit/models/KQUnreadMessagesCount.h"
#include "Classes/Kit/request/KQServiceURL.h"
#include "Classes/Kit/request/NSString+Des.h"
#include "Classes/Kit/widgets/KQPhotoChooser.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Talent/KQResumeManagementViewController.h"
#include "Classes/Talent/TalentScenes.h"
#include "im/kit/conversation/VXConversationViewController.h"
#include "im/kit/core/VXIM.h"
#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/device/ImagePickerController.h"
#include "platform/device/PhotoPickerViewController.h"
#include "platform/net/HttpEngine.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/AlertWindow.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "sandbox/BackendServer.h"
#include "tests/Classes/Company/CompanyPositionsTesting.h"
#include "tests/Classes/Company/CompanyTesting.h"
#include "tests/Classes/Community/PersonalCentreTesting.h"
#include "tests/support/AccountScreensFixture.h"
#include "tests/support/ScannerTesting.h"
#include "tests/support/ScopedRegistration.h"

namespace {

using kqx::testing::headerOrder;
using kqx::testing::ScopedScene;
using Centre = KQCompanyProfileTableViewController;

// Reports whatever class name it is given, so a test that compares the name of the top controller
// can recognise a scene without building the real one.
class NamedStandIn : public ui::ViewController {
  public:
    explicit NamedStandIn(std::string name) : name_(std::move(name)) {}
    std::string className() const override { return name_; }

  private:
    std::string name_;
};

using kqx::testing::ChatServiceProbe;

// Each test starts from a signed-in company of type "1"; a test that needs another account stores
// it over this one before it opens the screen.
class KQCompanyProfileTableViewControllerTest : public kqx::testing::PersonalCentreTest {
  protected:
    void SetUp() override {
        PersonalCentreTest::SetUp();
        // The storyboard has to be registered before made() asks for it by name, and the other
        // scenes before a row or button pushes them.
        Centre::registerStoryboard();
        registerFoundationScenes();
        registerCommunityScenes();
        KQPositonManageController::registerScene();
        signIn(kCompanyId, "1");
    }

    // The centre as the root of its tab's stack, its first loads landed.
    std::shared_ptr<Centre> open() { return screen = openCentre<Centre>(); }
    // The centre as its storyboard makes it (its rows' segues need that).
    static std::shared_ptr<Centre> made() {
        // The cast yields null if the storyboard's initial controller is of another class, so a
        // wrong registration shows up as a missing centre.
        return std::dynamic_pointer_cast<Centre>(
            ui::Storyboard::storyboardWithName(Centre::kStoryboard)->instantiateInitialViewController());
    }
    // A full answer for an authenticated, complete company. The numbers all differ (12, 340, 5, 6,
    // 7), so a value that lands in the wrong label is noticed. It has no phone, signature or
    // password, which the account replacement test relies on.
    static nlohmann::json memberRecord() {
        return {{"UserId", kCompanyId}, {"UserType", "1"},    {"LoginName", "新名字珠宝"}, {"LevelId", "3"},
                {"LevelName", "银牌商家"}, {"Wealth", 12},    {"Experience", 340},        {"AttentionNum", 5},
                {"FansNum", 6},          {"DynamicNum", 7}, {"IsAuthenticate", "True"}, {"proportion", "100"}};
    }

    // Empty until the first open(). Tests that loop over cases use this to open once and only make
    // the screen appear again afterwards.
    std::shared_ptr<Centre> screen;
};

TEST_F(KQCompanyProfileTableViewControllerTest, MemberInfoReplacesTheAccountKeepingOnlyThePasswordAndRefillsTheHeader) {
    // The stored account carries fields the answer lacks: they go.
    auto before = KQAccountTool::account();
    // Neither field is in memberRecord(), so finding both empty later proves that the account was
    // replaced and not merged.
    before->Phone = "13000000000";
    before->Signature = "旧签名";
    KQAccountTool::saveAccount(*before);
    auto probe = std::make_shared<ChatServiceProbe>();
    // The probe has to be in place before the screen opens, since the chat service is told of the
    // user when the first member answer arrives.
    KQChatService::install(probe);
    answerMember(memberRecord());
    open();

    EXPECT_EQ(screen->title(), "企业中心");
    const auto sent = backend->lastRequest(kMemberInfo);
    ASSERT_TRUE(sent.has_value());
    // The order of the parameters is checked, not just their presence.
    EXPECT_EQ(headerOrder(*sent, {"userId", "userPwd", "type"}),
              (std::vector<std::string>{"userId", "userPwd", "type"}));
    EXPECT_EQ(sent->valueOr("type"), "1");
    // The password travels in its encrypted form, the same form in which the account keeps it.
    EXPECT_EQ(kqx::testing::AccountScreensTest::rawHeader(*sent, "userPwd"), Des::encryp(kPassword));

    auto stored = KQAccountTool::account();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->LoginName, "新名字珠宝");
    // The answer carries no password, so this one can only have been taken over from the account
    // stored before. Without it the later requests could not send userPwd.
    EXPECT_EQ(stored->passwd, Des::encryp(kPassword));
    EXPECT_FALSE(stored->Phone.has_value());
    EXPECT_FALSE(stored->Signature.has_value());
    // Exactly one entry: the single member answer so far led to a single update, for the signed-in
    // company.
    EXPECT_EQ(probe->updated, (std::vector<std::string>{kCompanyId}));

    EXPECT_EQ(screen->name()->currentTitle(), "新名字珠宝");
    // The level is padded to two digits: LevelId "3" becomes "LV:03".
    EXPECT_EQ(screen->leval()->currentTitle(), "LV:03");
    EXPECT_EQ(screen->levalName()->text(), "等级：银牌商家");
    // Wealth and the counts below come as JSON numbers while LevelId is a string; the labels show
    // them as plain digits.
    EXPECT_EQ(screen->jinbi()->text(), "12");
    EXPECT_EQ(screen->jingyan()->text(), "340");
    EXPECT_EQ(screen->guanzhu()->text(), "5");
    EXPECT_EQ(screen->fans()->text(), "6");
    EXPECT_EQ(screen->status()->text(), "7");
    // The signature shown at the appearance was the old one; the next appearance shows the
    // account's, which has none now.
    reappear();
    EXPECT_EQ(screen->signature()->text(), Centre::kSignaturePlaceholder);
    // To be read with the next line: the login button is hidden, so this can hold only while the
    // information view still has a superview.
    EXPECT_FALSE(screen->loginBtn()->isHidden() && screen->infoView()->superview() == nullptr);
    EXPECT_TRUE(screen->loginBtn()->isHidden());
    EXPECT_NE(screen->navigationItem().rightBarButtonItem(), nullptr);
}

// Nothing is scripted here, so the checks avoid fixed numbers and compare with the stored record
// or ask only for some text.
TEST_F(KQCompanyProfileTableViewControllerTest, TheDemoCompanyShowsItsRecordAndCounts) {
    open();
    // The backend's whole record, token included, is stored and shown.
    auto stored = KQAccountTool::account();
    ASSERT_TRUE(stored->LoginName.has_value());
    EXPECT_EQ(screen->name()->currentTitle(), *stored->LoginName);
    EXPECT_TRUE(stored->Token.has_value());
    EXPECT_EQ(stored->passwd, Des::encryp(kPassword));
    EXPECT_EQ(screen->countLabel("PendingD")->text(), "待处理");
    EXPECT_NE(screen->countLabel("positionManagementMsg")->text(), "");
    ASSERT_TRUE(KQUnreadMessagesCount::shareInstance().myCount().has_value());
    // An empty optional would also differ from "0", which is why the line before insists on a
    // value.
    EXPECT_NE(KQUnreadMessagesCount::shareInstance().myCount(), "0");
}

// Both header rules compare exact strings. Only "False" gives the grey unauthenticated button;
// "false" or a missing value counts as authenticated. Only "100" is shown in teal; "100.0" stays
// red although it is the same number, and a missing proportion is shown as 0% in red.
TEST_F(KQCompanyProfileTableViewControllerTest, HeaderRulesForAuthenticationAndCompleteness) {
    struct Case {
        const char* what;
        std::optional<std::string> isAuthenticate;
        std::optional<std::string> proportion;
        const char* authTitle;
        ui::Color authBackground;
        ui::Color authTitleColor;
        const char* completeness;
        ui::Color completenessColor;
    };
    const ui::Color yellow = ui::Color::rgb255(247, 226, 23);
    const ui::Color tealTitle = ui::Color::rgb255(70, 193, 191);
    const ui::Color grey = ui::Color::rgb255(142, 143, 144);
    const ui::Color teal = ui::Color::rgb255(19, 181, 177);
    const Case cases[] = {
        {"not authenticated", "False", "100", "未认证", grey, ui::Color::white(), "完整度: 100%", teal},
        {"authenticated", "True", "99", "认证用户", yellow, tealTitle, "完整度: 99%", ui::Color::red_()},
        {"missing values", std::nullopt, std::nullopt, "认证用户", yellow, tealTitle, "完整度: 0%", ui::Color::red_()},
        {"other spelling", "false", "100.0", "认证用户", yellow, tealTitle, "完整度: 100.0%", ui::Color::red_()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto record = memberRecord();
        // Erasing leaves the key out of the answer altogether, which is a different input from an
        // empty string.
        if (c.isAuthenticate) record["IsAuthenticate"] = *c.isAuthenticate; else record.erase("IsAuthenticate");
        if (c.proportion) record["proportion"] = *c.proportion; else record.erase("proportion");
        answerMember(record);
        // The first case opens the screen and the later ones reuse it, so each case must also undo
        // the title and colours left by the one before.
        if (!screen) open(); else reappear();
        EXPECT_EQ(screen->authenUser()->currentTitle(), c.authTitle);
        EXPECT_EQ(screen->authenUser()->backgroundColor(), c.authBackground);
        EXPECT_EQ(screen->authenUser()->currentTitleColor(), c.authTitleColor);
        EXPECT_EQ(screen->infoProportion()->text(), c.completeness);
        EXPECT_EQ(screen->infoProportion()->textColor(), c.completenessColor);
    }
}

TEST_F(KQCompanyProfileTableViewControllerTest, CountsFillNumbersAndTextsInTheirColoursAndTheBadge) {
    // A slash splits a value between two labels: "3/待处理" puts "3" in PendingN and "待处理" in
    // PendingD. "12" has no slash and goes whole into both labels of its pair.
    answerCounts({{"WaitHandle", "3/待处理"},
                  {"Intervie", "0/面试"},
                  {"ResumeBank", "12"},
                  {"MySelfCount", "5"},
                  {"Employment", "今日新增简历3份"},
                  {"Companynum", "7个职位招聘中"}});
    open();
    const auto sent = backend->lastRequest(kCounts);
    ASSERT_TRUE(sent.has_value());
    // This request names the account type UserType, where the member information request calls it
    // type; the value is "1" in both.
    EXPECT_EQ(headerOrder(*sent, {"userId", "userPwd", "UserType"}),
              (std::vector<std::string>{"userId", "userPwd", "UserType"}));
    EXPECT_EQ(sent->valueOr("UserType"), "1");

    const ui::Color red = ui::Color::rgb255(230, 0, 18);
    const ui::Color grey = ui::Color::rgb255(114, 113, 113);
    struct Row {
        const char* outlet;
        const char* text;
        // Left empty where the colour is not checked. The number labels are red for "3" and "12"
        // and grey for "0".
        std::optional<ui::Color> colour;
    };
    const Row rows[] = {
        {"PendingN", "3", red},     {"PendingD", "待处理", std::nullopt},
        {"interviewN", "0", grey},  {"interviewD", "面试", std::nullopt},
        {"allResumesN", "12", red}, {"allResumesD", "12", std::nullopt},  // no "/": whole text in both
        {"applyMessage", "今日新增简历3份", std::nullopt},
        {"positionManagementMsg", "7个职位招聘中", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.outlet);
        auto label = screen->countLabel(row.outlet);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), row.text);
        if (row.colour) EXPECT_EQ(label->textColor(), *row.colour);
    }
    // MySelfCount fills no label in the table above; it becomes the unread count behind the badge.
    EXPECT_EQ(KQUnreadMessagesCount::shareInstance().myCount(), "5");
    // The message beside the row's caption is laid out to be seen.
    driver.settle();
    EXPECT_TRUE(driver.hasText("今日新增简历3份")) << driver.dump();
}

// Uses made() without showing the screen, so the answer arrives while no labels exist. The
// scripted WaitHandle would have a label to fill if the view were there.
TEST_F(KQCompanyProfileTableViewControllerTest, CheckNewsBeforeTheViewLoadsSetsOnlyTheBadge) {
    answerCounts({{"WaitHandle", "1/待处理"}, {"MySelfCount", "9"}});
    auto centre = made();
    centre->checkNews();
    // Waiting for the request first makes sure there is an answer for the next line to wait for.
    ASSERT_TRUE(waitForRequest(kCounts));
    ASSERT_TRUE(allAnswersLanded());
    // Checked after the answer has landed, because handling it is the moment when touching a label
    // could load the view.
    EXPECT_FALSE(centre->isViewLoaded());
    EXPECT_EQ(KQUnreadMessagesCount::shareInstance().myCount(), "9");
    EXPECT_EQ(requestCount(kMemberInfo), 0u);
}

TEST_F(KQCompanyProfileTableViewControllerTest, RefusedOrFailedLoadsShowWhyAndKeepHeaderAndCounts) {
    open();
    // The name and the pending count of the first, successful load are the baseline that each
    // failure below must leave alone.
    const auto name = screen->name()->currentTitle();
    const std::string pending = screen->countLabel("PendingN")->text();
    struct Case {
        const char* what;
        // Kept as a function so that a failure is scripted only when its case comes round, not
        // while the table is built.
        std::function<void()> script;
        const char* hud;
    };
    const std::vector<Case> cases = {
        {"member info refused", [&] { refuse("MemberContacts", kMemberInfo, "账号异常"); }, "账号异常"},
        {"counts refused", [&] { refuse("HomeContacts", kCounts, "统计失败"); }, "统计失败"},
        // A refusal that says nothing is as good as no answer: never an empty HUD.
        {"member info refused without a message", [&] { refuse("MemberContacts", kMemberInfo, ""); },
         KQProgressHUD::kNotNetWorkText},
        {"counts refused without a message", [&] { refuse("HomeContacts", kCounts, ""); },
         KQProgressHUD::kNotNetWorkText},
        {"member info unreachable", [&] { failToAnswer("MemberContacts", kMemberInfo); },
         KQProgressHUD::kNotNetWorkText},
        {"counts unreachable", [&] { failToAnswer("HomeContacts", kCounts); },
         KQProgressHUD::kNotNetWorkText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.script();
        // The pull-to-refresh reloads the member information; it ends whatever the outcome.
        auto header = screen->tableView()->refreshHeader();
        ASSERT_NE(header, nullptr);
        // Appearing again sends both loads, so the scripted failure has to be in place by now.
        reappear();
        EXPECT_TRUE(hudShows(c.hud));
        EXPECT_FALSE(header->isRefreshing());
        EXPECT_EQ(screen->name()->currentTitle(), name);
        EXPECT_EQ(screen->countLabel("PendingN")->text(), pending);
        // A failed load must not touch the stored account either; losing the password here would
        // break the requests that follow.
        EXPECT_EQ(KQAccountTool::account()->passwd, Des::encryp(kPassword));
        // Back to the demo answers, so the next case fails only in the load it scripts. The last
        // four cases expect the same text, and a HUD still standing from one could pass for that
        // of the next.
        answerAsDemo();
        driver.settle(2);
    }
}

TEST_F(KQCompanyProfileTableViewControllerTest, PullToRefreshReloadsTheMemberInformationOnly) {
    open();
    // Opening has already asked for the counts once. Without clearing the log, the final check for
    // zero count requests could not hold.
    backend->clearRequests();
    auto header = screen->tableView()->refreshHeader();
    ASSERT_NE(header, nullptr);
    header->beginRefreshing();
    ASSERT_TRUE(waitForRequest(kMemberInfo));
    ASSERT_TRUE(allAnswersLanded());
    driver.settle(1);
    EXPECT_FALSE(header->isRefreshing());
    EXPECT_EQ(requestCount(kCounts), 0u);
}

// The fault mended: an answer that lands after the sign-out must not store the signed-out account again.
TEST_F(KQCompanyProfileTableViewControllerTest, MemberInfoAnsweredAfterSignOutLeavesNoAccountFile) {
    backend->holdAnswers([](const sandbox::BackendRequest& request) { return request.action == kMemberInfo; });
    // open() waits for the first loads to land, which cannot happen while the member answer is
    // held back, so the screen is shown directly.
    screen = show(made());
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    // The account goes while its answer is still on the way; the answer released next finds nobody
    // signed in.
    KQAccountTool::removeAccount();
    backend->releaseHeld();
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(KQAccountTool::account(), nullptr);
    // The file is checked as well as account(), since a late write would bring the account back
    // from disk.
    EXPECT_FALSE(base::files::exists(KQAccountTool::accountPath()));

    // Another account signed in meanwhile keeps its own record as well.
    backend->holdAnswers([](const sandbox::BackendRequest& request) { return request.action == kMemberInfo; });
    signIn(kCompanyId, "1");
    // Pushing a blank screen and popping it makes the centre appear again, which sends a new
    // member request for the company.
    push(std::make_shared<ui::ViewController>());
    driver.navigationController()->popViewControllerAnimated(false);
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    // The account changes between request and answer: the company asked, but the seeker is signed
    // in when the answer comes.
    signInAsSeeker();
    backend->releaseHeld();
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(KQAccountTool::account()->UserId, kSeekerId);
    // The seeker's account has no login name of its own here, so a value would have come from the
    // company's answer.
    EXPECT_FALSE(KQAccountTool::account()->LoginName.has_value());
}

TEST_F(KQCompanyProfileTableViewControllerTest, EachRowAndControlPushesItsScreen) {
    registerTalentScenes();
    ScopedScene contact(Centre::kStoryboard, Centre::kContactSegue,
                        [] { return std::make_shared<NamedStandIn>("ContactStandIn"); });
    ScopedScene authen(Centre::kStoryboard, Centre::kAuthenSegue,
                       [] { return std::make_shared<NamedStandIn>("AuthenStandIn"); });
    open();

    // Returns an action to run later, not the result of a selection. The section and index are
    // captured by copy because the outer call's parameters are gone by the time the loop runs the
    // action.
    auto row = [&](int section, int index) { return [&, section, index] { return driver.selectRow(screen->tableView(), section, index); }; };
    auto tapOutlet = [&](const char* outlet) { return [&, outlet] { return driver.tap(find(outlet)); }; };
    // The resume management is pushed at the list of its counter; -1: another screen.
    const std::vector<std::pair<PushCase, int>> own = {
        {{"resume management row", row(0, 0), "KQResumeManagementViewController"}, KQResumeManagementViewController::kPending},
        {{"pending", tapOutlet("PendingBtn"), "KQResumeManagementViewController"}, KQResumeManagementViewController::kPending},
        {{"interviews", tapOutlet("interviewBtn"), "KQResumeManagementViewController"}, KQResumeManagementViewController::kInterviews},
        {{"all resumes", tapOutlet("allResumesBtn"), "KQResumeManagementViewController"}, KQResumeManagementViewController::kAllResumes},
        {{"position management", tapOutlet("positionManagement"), "KQPositonManageController"}, -1},
        {{"company information", row(1, 0), "KQCompanyInfoEditController"}, -1},
        {{"contact details", row(1, 2), "ContactStandIn"}, -1},
        {{"authentication", row(1, 3), "AuthenStandIn"}, -1},
        {{"interview management", row(1, 4), "KQInterviewManageController"}, -1},
        {{"applicant management", row(1, 5), "KQApplicantManageController"}, -1},
    };
    std::vector<std::pair<PushCase, int>> cases = own;
    // The cases this centre shares with the other personal centres are added with -1, so the
    // resume list is checked only for the cases that name one.
    for (auto& shared : sharedPushCases(*screen)) cases.push_back({shared, -1});
    for (const auto& [c, resumeList] : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.act());
        EXPECT_EQ(topClassName(), c.pushed);
        auto shown = top();
        // The marker -1 works only as long as the list constants are not negative; a negative one
        // would skip this check without a word.
        if (resumeList >= 0) {
            auto management = std::dynamic_pointer_cast<KQResumeManagementViewController>(shown);
            ASSERT_NE(management, nullptr);
            EXPECT_EQ(management->initViewIndex(), resumeList);
        }
        expectSharedPushGiven(shown, c.what, kCompanyId, Centre::kStoryboard);
        // The next case acts on the centre's own rows and buttons, so the pushed screen has to go
        // first.
        backToCentre();
    }

    // Sharing pushes nothing.
    ASSERT_TRUE(driver.selectRow(screen->tableView(), 2, 4));
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(topClassName(), "KQCompanyProfileTableViewController");
}

TEST_F(KQCompanyProfileTableViewControllerTest, TheCompletenessTapShowsShowInfoOnlyWhenThereIsOne) {
    // Two answers are tried, one with a text to show and one with an empty one. The callback opens
    // the screen the first time and only makes it appear again the second time, so that the new
    // answer is loaded.
    expectShowInfoOnTap(memberRecord(), {"企业认证已通过", ""}, [&] {
        if (!screen) open(); else reappear();
        return screen;
    });
}

TEST_F(KQCompanyProfileTableViewControllerTest, AVisitorSeesTheLoginButtonAndToLoginSignsOut) {
    KQAccount visitor = KQAccount::corporationVisitorAccount();
    visitor.UserType = "1";
    visitor.setVisitor(true);
    // Replaces the company signed in by SetUp. It has to happen before open(), because the header
    // is arranged for the account found at that time.
    KQAccountTool::saveAccount(visitor);
    open();
    // For a visitor the information view is taken out of the view tree, not just hidden.
    EXPECT_EQ(screen->infoView()->superview(), nullptr);
    EXPECT_FALSE(screen->loginBtn()->isHidden());
    EXPECT_EQ(screen->navigationItem().rightBarButtonItem(), nullptr);
    // The answer to the visitor's own member information keeps it a visitor.
    EXPECT_TRUE(KQAccountTool::account()->isVisitor());

    // The logo and the position refresh lead to the login screen, sending nothing.
    backend->clearRequests();
    screen->changeUserIcon();
    EXPECT_EQ(topClassName(), "KQLoginViewController");
    // No chooser was even created, so the visitor was turned away before the photo panel.
    EXPECT_EQ(screen->photoChooser(), nullptr);
    backToCentre();
    screen->refreshPosition();
    EXPECT_EQ(topClassName(), "KQLoginViewController");
    backToCentre();
    EXPECT_EQ(requestCount("UpdateAllJobUp"), 0u);

    // Noted before the tap, so the sign-out check can compare the chat logouts against it.
    const int logouts = VXIM::sharedVXIM().logoutCount();
    ASSERT_TRUE(driver.tap(screen->loginBtn()));
    driver.settle(1);
    expectSignedOutToLogin(logouts);
}

// The fault mended: the refresh of all positions confirms only what the backend accepted.
TEST_F(KQCompanyProfileTableViewControllerTest, ThePositionRefreshConfirmsOnlyAnAcceptedAnswer) {
    open();
    // Looks for the confirmation on screen at the moment of the call, so it can prove both that it
    // appeared and that it went away.
    auto confirmed = [&] { return driver.findByText(KQRefreshAllPositions::kRefreshedText) != nullptr; };
    struct Case {
        const char* what;
        std::function<void()> script;
        const char* hud;  // nullptr: the confirmation
    };
    const std::vector<Case> cases = {
        {"refused", [&] { refuse("MemberContacts", "UpdateAllJobUp", "您还没有正在招聘的职位"); }, "您还没有正在招聘的职位"},
        {"unreachable", [&] { failToAnswer("MemberContacts", "UpdateAllJobUp"); }, KQProgressHUD::kNotNetWorkText},
        {"accepted", [&] { answerAsDemo(); }, nullptr},
    };
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.script();
        ASSERT_TRUE(driver.tap(find("refreshPosition")));
        ++sent;
        // The log is not cleared between cases, so each waits for one request more than the last:
        // 1, 2, then 3. Waiting for any request at all would be met by an earlier case.
        ASSERT_TRUE(waitForRequest("UpdateAllJobUp", sent));
        ASSERT_TRUE(allAnswersLanded());
        if (c.hud) {
            EXPECT_TRUE(hudShows(c.hud));
            EXPECT_FALSE(confirmed());
        } else {
            ASSERT_TRUE(waitForAlert(KQRefreshAllPositions::kRefreshedText));
        }
        // Three seconds on, the confirmation of the accepted case must have gone by itself, as no
        // one dismisses it.
        base::Clock::advance(3.0);
        driver.settle();
        EXPECT_FALSE(confirmed());
    }
}

// Adds the steps from the opened centre to a picked photo. A failed ASSERT in a helper ends only
// that helper, so the test itself goes on to its next line.
class KQCompanyLogoUploadTest : public KQCompanyProfileTableViewControllerTest {
  protected:
    void openPicker() {
        open();
        // This helper hides the base one of the same name, so the call is qualified; unqualified
        // it would look for a matching overload in this class only.
        ASSERT_NE(PersonalCentreTest::openPicker(*screen), nullptr);
    }
    void pick(const std::string& photo) {
        // Photos are found by accessibility label, which is the file name they were added to the
        // library under.
        ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel(photo, true)));
    }
};

TEST_F(KQCompanyLogoUploadTest, APickedLogoShowsAtOnceIsUploadedAs150SquareAndStored) {
    // Not square on purpose: 500 by 300 is cut to a square of its shorter side, 300, which is
    // shown at once, and the upload is then scaled down to 150 by 150.
    ASSERT_TRUE(kqx::testing::addLibraryPhoto("logo.png", ui::Image::withColor(ui::Color::rgb255(20, 90, 200), {500, 300})));
    openPicker();
    // Holding the upload's answer keeps the screen in the state between picking and answer, so the
    // logo seen there cannot come from the backend.
    backend->holdAnswers(
        [](const sandbox::BackendRequest& request) { return request.action == kPortraitUpload; });
    // The first loads are dropped from the log, so the member request awaited further down must be
    // the one that follows the upload.
    backend->clearRequests();
    pick("logo.png");
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    driver.settle(1);
    // Shown before the answer: the picked square itself.
    auto shown = screen->icon()->image();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->pixelWidth(), 300);
    backend->releaseHeld();
    ASSERT_TRUE(allAnswersLanded());

    const auto request = backend->lastRequest(kPortraitUpload);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->valueOr("type"), "1");
    ASSERT_EQ(request->files.size(), 1u);
    auto sent = ui::Image::withData(request->files.front().content);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->pixelWidth(), 150);
    EXPECT_EQ(sent->pixelHeight(), 150);
    // The address is stored, and the member information is asked for again.
    ASSERT_TRUE(waitForRequest(kMemberInfo));
    ASSERT_TRUE(allAnswersLanded());
    // Read after the member information has landed too. That answer replaces the account, so the
    // address must still be there afterwards.
    const auto stored = KQAccountTool::account()->HeadPortraitPath;
    ASSERT_TRUE(stored.has_value());
    // Position 0 means that the address starts with the scheme, so it is a full address and not a
    // relative path.
    EXPECT_EQ(stored->find("http://"), 0u);
}

// The fault mended: a refused or failed upload says why and puts the old logo back.
TEST_F(KQCompanyLogoUploadTest, ARefusedOrFailedUploadShowsWhyAndPutsTheOldLogoBack) {
    ASSERT_TRUE(kqx::testing::addLibraryPhoto("one.png", ui::Image::withColor(ui::Color::white(), {300, 300})));
    struct Case {
        const char* what;
        std::function<void()> script;
        const char* hud;
    };
    const std::vector<Case> cases = {
        {"refused", [&] { refuse("MemberContacts", kPortraitUpload, "图片太大"); }, "图片太大"},
        {"unreachable", [&] { failToAnswer("MemberContacts", kPortraitUpload); },
         KQProgressHUD::kNotNetWorkText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh centre for each case, so the second does not start from what the first left on
        // its screen.
        open();
        expectFailedUploadKeepsThePortrait(*screen, "one.png", c.script, c.hud);
    }
}

// The fault mended: an upload answered after the sign-out writes into no account, neither the
// signed-out one nor the one signed in since.
TEST_F(KQCompanyLogoUploadTest, AnUploadAnsweredAfterSignOutWritesIntoNoAccount) {
    ASSERT_TRUE(kqx::testing::addLibraryPhoto("late.png", ui::Image::withColor(ui::Color::black(), {200, 200})));
    openPicker();
    // Set after the picker is open and before the pick, since the pick is what sends the upload.
    backend->holdAnswers(
        [](const sandbox::BackendRequest& request) { return request.action == kPortraitUpload; });
    pick("late.png");
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    KQAccountTool::removeAccount();
    signInAsSeeker();
    // The member information that follows an upload changes nothing here.
    refuse("MemberContacts", kMemberInfo, "账号异常");
    backend->releaseHeld();
    ASSERT_TRUE(allAnswersLanded());
    auto stored = KQAccountTool::account();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->UserId, kSeekerId);
    // The seeker had no portrait before, so any path here would be the company's logo address.
    EXPECT_FALSE(stored->HeadPortraitPath.has_value());
}

TEST_F(KQCompanyLogoUploadTest, ClosingThePanelOrCancellingUploadsNothing) {
    open();
    ASSERT_TRUE(driver.tap(screen->icon()));
    driver.settle(0.5);
    ASSERT_NE(screen->photoChooser()->coverView(), nullptr);
    // A tap on the cover beside the panel closes it, and the cover is gone once the panel has
    // settled.
    ASSERT_TRUE(driver.tap(screen->photoChooser()->coverView()));
    driver.settle(1);
    EXPECT_EQ(screen->photoChooser()->coverView(), nullptr);

    // Opens a new centre and goes one step further than before, to the picker itself, which is
    // then cancelled.
    openPicker();
    ASSERT_TRUE(driver.tapText(device::PhotoPickerViewController::kCancelTitle));
    driver.settle(1);
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    // The log was never cleared in this test, so zero covers both ways out.
    EXPECT_EQ(requestCount(kPortraitUpload), 0u);
}

}  // namespace
