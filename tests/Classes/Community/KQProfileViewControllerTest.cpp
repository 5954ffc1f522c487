/*
 * Drives the signed-in user's personal centre against the scripted backend, from its loads at each
 * appearance to its rows, resume refresh and portrait upload. An appearance sends two requests,
 * one for the member information, whose answer replaces the stored account, and one for the
 * counters. The header, the password kept and the sign-out checks all turn on that stored account,
 * which tests and screen share. Answers are therefore scripted before open() or reappear(), and a
 * test that needs a moment in between holds the answer and releases it later.
 */
#include "Classes/Community/KQProfileViewController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Community/CommunityScenes.h"
#include "Classes/Community/KQFocusAndFansController.h"
#include "Classes/Community/KQPersonalHomePageController.h"
#include "Classes/Foundation/FoundationScenes.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "Classes/Kit/models/KQChatService.h"
#include "Classes/Kit/models/KQShowsResumeStates.h"
#include "Classes/Kit/models/KQShowsUserResume.h"
#include "Classes/Kit/models/KQUnreadMessagesCount.h"
#include "Classes/Kit/request/KQServiceURL.h"
#include "Classes/Kit/request/NSString+Des.h"
#include "Classes/Kit/widgets/KQPhotoChooser.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Kit/widgets/KQResumeRefresh.h"
#include "Classes/Resume/ResumeScenes.h"
#include "im/kit/conversation/VXConversationViewController.h"
#include "im/kit/core/VXIM.h"
#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/device/ImagePickerController.h"
#include "platform/device/PhotoPickerViewController.h"
#include "platform/net/HttpEngine.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/AlertWindow.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "sandbox/BackendServer.h"
#include "tests/Classes/Community/PersonalCentreTesting.h"
#include "tests/support/ScannerTesting.h"
#include "tests/support/ScopedRegistration.h"
#include "tests/support/SettingsOverride.h"

namespace {

using Centre = KQProfileViewController;

constexpr const char* kRefresh = "UpdatePersonalResume";

// The resume preview comes with the talent screens, which this program does not link.
class PreviewStandIn : public ui::ViewController, public KQShowsUserResume {
  public:
    std::string className() const override { return "KQResumeDetailsController"; }
    void setToUserId(const std::string& toUserId) override { this->toUserId = toUserId; }
    void setModel(std::shared_ptr<KQReceiveResumeModel>) override {}
    std::string toUserId;
};

using kqx::testing::ChatServiceProbe;

// open() leaves the screen in the fixture, where the callbacks of the case tables find it; a
// screen that is still null tells a first opening from a later appearance.
class KQProfileViewControllerTest : public kqx::testing::PersonalCentreTest {
  protected:
    void SetUp() override {
        PersonalCentreTest::SetUp();
        // The rows push screens that are made from their storyboards, so the scenes have to be
        // registered before a test taps anything.
        registerFoundationScenes();
        registerResumeScenes();
        registerCommunityScenes();
        signInAsSeeker();
    }

    std::shared_ptr<Centre> open() { return screen = openCentre<Centre>(); }
    // There is no password, phone or signature in the record, which the first test relies on.
    // LevelId "4" shows as LV:04, and "False" is the one spelling of IsAuthenticate that shows as
    // not authenticated.
    static nlohmann::json memberRecord() {
        return {{"UserId", kSeekerId},   {"UserType", "0"},   {"LoginName", "林晓雨"},   {"LevelId", "4"},
                {"LevelName", "银匠"},   {"Wealth", 160},     {"Experience", 330},       {"AttentionNum", 7},
                {"FansNum", 25},         {"DynamicNum", 2},   {"IsAuthenticate", "False"}, {"proportion", "80"}};
    }
    std::shared_ptr<device::ImagePickerController> openPicker(const char* button = "choosePhoto") {
        // The qualified name is needed: an unqualified call would look no further than this
        // overload, which hides the base class's.
        return PersonalCentreTest::openPicker(*screen, button);
    }
    bool refreshNoteShows() { return driver.findByText(KQResumeRefresh::kRefreshedText) != nullptr; }

    std::shared_ptr<Centre> screen;
};

TEST_F(KQProfileViewControllerTest, AnAppearanceReplacesTheAccountKeepingItsPasswordAndLoadsTheCountsAndBadge) {
    // The stored account carries fields the answer lacks: they go.
    auto before = KQAccountTool::account();
    before->Phone = "13800138000";
    before->Signature = "旧签名";
    KQAccountTool::saveAccount(*before);
    auto probe = std::make_shared<ChatServiceProbe>();
    // Installed before the page opens, as the update of the chat user comes with the first load.
    KQChatService::install(probe);
    answerMember(memberRecord());
    answerCounts({{"WaitHandle", "3/被查看"}, {"Intervie", "0/面试邀请"}, {"ResumeBank", "12"},
                  {"MySelfCount", "4"}, {"Employment", "您有3条新的投递反馈"}});
    open();

    EXPECT_EQ(screen->navigationItem().title, "个人中心");
    EXPECT_TRUE(driver.hasText("个人中心"));
    ASSERT_NE(screen->navigationItem().leftBarButtonItem(), nullptr);
    EXPECT_NE(screen->navigationItem().leftBarButtonItem()->customView, nullptr);
    // The old signature still shows, although the answer has already replaced the account: the
    // label is filled from the account as it stood at the appearance.
    EXPECT_EQ(screen->signature()->text(), "旧签名");
    const auto member = backend->lastRequest(kMemberInfo);
    ASSERT_TRUE(member.has_value());
    EXPECT_TRUE(member->has("userId"));
    EXPECT_EQ(member->valueOr("type"), "0");
    EXPECT_EQ(rawHeader(*member, "userPwd"), Des::encryp(kPassword));
    const auto counts = backend->lastRequest(kCounts);
    ASSERT_TRUE(counts.has_value());
    EXPECT_EQ(counts->valueOr("UserType"), "0");

    auto stored = KQAccountTool::account();
    EXPECT_EQ(stored->LevelName, "银匠");
    // The answer has no password, so the old one must be carried over; otherwise the next member
    // request would go out without it.
    EXPECT_EQ(stored->passwd, Des::encryp(kPassword));
    EXPECT_FALSE(stored->Phone.has_value());
    EXPECT_FALSE(stored->isVisitor());
    EXPECT_EQ(probe->updated, (std::vector<std::string>{kSeekerId}));
    const std::pair<std::shared_ptr<ui::Label>, const char*> header[] = {
        {screen->levalName(), "等级：银匠"}, {screen->jinbi(), "160"}, {screen->jingyan(), "330"},
        {screen->guanzhu(), "7"},          {screen->fans(), "25"},   {screen->status(), "2"},
    };
    for (const auto& [label, text] : header) EXPECT_EQ(label->text(), text);
    EXPECT_EQ(screen->leval()->currentTitle(), "LV:04");
    EXPECT_EQ(screen->name()->currentTitle(), "林晓雨");
    EXPECT_EQ(screen->countLabel("applyMessage")->text(), "您有3条新的投递反馈");
    EXPECT_EQ(KQUnreadMessagesCount::shareInstance().myCount(), "4");

    // The pull reloads the member information only; the tab bar's checkNews the counts only.
    backend->clearRequests();
    screen->tableView()->refreshHeader()->beginRefreshing();
    ASSERT_TRUE(waitForRequest(kMemberInfo));
    ASSERT_TRUE(allAnswersLanded());
    driver.settle(1);
    EXPECT_FALSE(screen->tableView()->refreshHeader()->isRefreshing());
    EXPECT_EQ(requestCount(kCounts), 0u);
    backend->clearRequests();
    screen->checkNews();
    ASSERT_TRUE(waitForRequest(kCounts));
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(requestCount(kMemberInfo), 0u);
    // The signature shown is the account's at each appearance; none now.
    reappear();
    // The replaced account has no signature, and only this second appearance shows it.
    EXPECT_EQ(screen->signature()->text(), Centre::kSignaturePlaceholder);
}

TEST_F(KQProfileViewControllerTest, HeaderAndCounterEdgeCases) {
    const ui::Color red = ui::Color::rgb255(230, 0, 18);
    const ui::Color grey = ui::Color::rgb255(114, 113, 113);
    const ui::Color teal = ui::Color::rgb255(19, 181, 177);
    struct Case {
        const char* what;
        std::optional<std::string> isAuthenticate;
        std::optional<std::string> proportion;
        const char* counter;  // the viewed counter as the answer has it
        const char* authTitle;
        const char* completeness;
        ui::Color completenessColour;
        const char* number;
        const char* text;
        ui::Color numberColour;
    };
    // The counter is cut at its slashes: the number comes before the first, the text after the
    // last, so "2/新/被查看" gives 2 and 被查看, and "8" without a slash serves as both. Only "0" is
    // grey. Completeness is teal at 100 and red in the cases below that, with a missing value read
    // as 0%. Only the exact "False" means not authenticated; a missing value or "false" counts as
    // authenticated.
    const Case cases[] = {
        {"complete, not authenticated", "False", "100", "5/被查看", "未认证", "完整度: 100%", teal, "5", "被查看", red},
        {"99, authenticated", "True", "99", "0/被查看", "认证用户", "完整度: 99%", ui::Color::red_(), "0", "被查看", grey},
        {"missing values, no slash", std::nullopt, std::nullopt, "8", "认证用户", "完整度: 0%", ui::Color::red_(), "8",
         "8", red},
        {"other spelling, two slashes", "false", "80", "2/新/被查看", "认证用户", "完整度: 80%", ui::Color::red_(), "2",
         "被查看", red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto record = memberRecord();
        if (c.isAuthenticate) record["IsAuthenticate"] = *c.isAuthenticate; else record.erase("IsAuthenticate");
        if (c.proportion) record["proportion"] = *c.proportion; else record.erase("proportion");
        answerMember(record);
        answerCounts({{"WaitHandle", c.counter}, {"MySelfCount", "1"}});
        // One screen serves all cases, so each appearance has to overwrite the labels and colours
        // that the case before set.
        if (!screen) open(); else reappear();
        EXPECT_EQ(screen->authenUser()->currentTitle(), c.authTitle);
        EXPECT_EQ(screen->infoProportion()->text(), c.completeness);
        EXPECT_EQ(screen->infoProportion()->textColor(), c.completenessColour);
        EXPECT_EQ(screen->countLabel("beViewedN")->text(), c.number);
        EXPECT_EQ(screen->countLabel("beViewedN")->textColor(), c.numberColour);
        EXPECT_EQ(screen->countLabel("beViewedD")->text(), c.text);
    }
}

TEST_F(KQProfileViewControllerTest, RefusedOrFailedLoadsShowWhyAndKeepWhatThePageShows) {
    open();
    const auto name = screen->name()->currentTitle();
    struct Case {
        const char* what;
        std::function<void()> script;
        const char* hud;
    };
    const std::vector<Case> cases = {
        {"member info refused", [&] { refuse("MemberContacts", kMemberInfo, "账号异常"); }, "账号异常"},
        {"counts refused without a message", [&] { refuse("HomeContacts", kCounts, ""); },
         KQProgressHUD::kNotNetWorkText},
        {"member info unreachable", [&] { failToAnswer("MemberContacts", kMemberInfo); },
         KQProgressHUD::kNotNetWorkText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.script();
        reappear();
        EXPECT_TRUE(hudShows(c.hud));
        EXPECT_EQ(screen->name()->currentTitle(), name);
        // A failed load must leave the stored password alone, since the member request sends it
        // each time.
        EXPECT_EQ(KQAccountTool::account()->passwd, Des::encryp(kPassword));
        // Puts the working answers back, so that each case has one failing action only.
        answerAsDemo();
        driver.settle(2);
    }
}

TEST_F(KQProfileViewControllerTest, EachRowAndControlPushesItsScreen) {
    ui::Storyboard::registerStoryboard(KQShowsUserResume::kStoryboard,
                                       [] { return std::make_shared<PreviewStandIn>(); });
    open();
    // row() and tapOutlet() return the action instead of doing it. Their arguments are captured by
    // value because they are gone when the action runs; the screen and the outlet are looked up
    // only then.
    auto row = [&](int section, int index) {
        return [&, section, index] { return driver.selectRow(screen->tableView(), section, index); };
    };
    auto tapOutlet = [&](const char* outlet) { return [&, outlet] { return driver.tap(find(outlet)); }; };
    // The resume states are pushed at the list of their counter.
    const std::vector<std::pair<PushCase, int>> own = {
        {{"resume state row", row(0, 0), "KQResumeStateViewController"}, KQShowsResumeStates::kBeViewed},
        {{"viewed", tapOutlet("beViewedBtn"), "KQResumeStateViewController"}, KQShowsResumeStates::kBeViewed},
        {{"interviews", tapOutlet("interviewBtn"), "KQResumeStateViewController"}, KQShowsResumeStates::kInterviews},
        {{"all", tapOutlet("allResumesBtn"), "KQResumeStateViewController"}, KQShowsResumeStates::kAllStates},
        {{"resume row", row(1, 0), "KQResumeEditController"}, -1},
        {{"edit", tapOutlet("editResume"), "KQResumeEditController"}, -1},
        {{"preview", tapOutlet("resumePreview"), "KQResumeDetailsController"}, -1},
    };
    // The shared cases join the page's own with -1, the mark of a case that must not lead to the
    // resume states screen.
    std::vector<std::pair<PushCase, int>> cases = own;
    for (auto& shared : sharedPushCases(*screen)) cases.push_back({shared, -1});
    for (const auto& [c, stateList] : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.act());
        EXPECT_EQ(topClassName(), c.pushed);
        auto shown = top();
        if (auto states = std::dynamic_pointer_cast<KQShowsResumeStates>(shown)) {
            EXPECT_EQ(shown->restorationIdentifier, KQShowsResumeStates::kScene);
            EXPECT_NE(stateList, -1);
        }
        if (auto stand = std::dynamic_pointer_cast<PreviewStandIn>(shown)) EXPECT_EQ(stand->toUserId, kSeekerId);
        expectSharedPushGiven(shown, c.what, kSeekerId, Centre::kStoryboard);
        backToCentre();
    }
    // Sharing pushes nothing.
    ASSERT_TRUE(driver.selectRow(screen->tableView(), 2, 4));
    EXPECT_EQ(topClassName(), "KQProfileViewController");
}

TEST_F(KQProfileViewControllerTest, TheCompletenessTapShowsShowInfoOnlyWhenThereIsOne) {
    // Two texts, one filled and one empty: the same tap must show the first and nothing for the
    // second. The callback makes the screen load the record just scripted, by opening it once and
    // reappearing after that.
    expectShowInfoOnTap(memberRecord(), {"简历完整度80%：补充工作经历和自我介绍", ""}, [&] {
        if (!screen) open(); else reappear();
        return screen;
    });
}

TEST_F(KQProfileViewControllerTest, AVisitorSeesTheLoginButtonIsGatedAndToLoginSignsOut) {
    signInAsVisitor();
    open();
    // For a visitor the information view is taken out of the view tree, not just hidden.
    EXPECT_EQ(screen->infoView()->superview(), nullptr);
    EXPECT_FALSE(screen->loginBtn()->isHidden());
    EXPECT_EQ(screen->navigationItem().rightBarButtonItem(), nullptr);
    // Both loads run for a visitor too, and the answer keeps it a visitor.
    EXPECT_EQ(requestCount(kMemberInfo), 1u);
    EXPECT_EQ(requestCount(kCounts), 1u);
    EXPECT_TRUE(KQAccountTool::account()->isVisitor());

    const std::pair<const char*, void (Centre::*)()> gated[] = {
        {"portrait", &Centre::changeUserIcon},
        {"preview", &Centre::resumePreview},
        {"refresh", &Centre::refreshResume},
    };
    // The actions are called directly, so the test covers the gate inside each one and not whether
    // its button can be reached.
    for (const auto& [what, action] : gated) {
        SCOPED_TRACE(what);
        ((*screen).*action)();
        EXPECT_EQ(topClassName(), "KQLoginViewController");
        backToCentre();
    }
    // No chooser was made and no refresh sent: the gate comes before either piece of work.
    EXPECT_EQ(screen->photoChooser(), nullptr);
    EXPECT_EQ(requestCount(kRefresh), 0u);

    // The count belongs to a shared instance and can hold sign-outs from before this point, so
    // only the difference matters.
    const int logouts = VXIM::sharedVXIM().logoutCount();
    ASSERT_TRUE(driver.tap(screen->loginBtn()));
    driver.settle(1);
    expectSignedOutToLogin(logouts);
}

// The refresh confirms only what the backend accepted.
TEST_F(KQProfileViewControllerTest, TheResumeRefreshReportsWhatTheBackendAnswers) {
    open();
    struct Case {
        const char* what;
        std::function<void()> script;
        const char* hud;  // nullptr: the confirmation
    };
    const std::vector<Case> cases = {
        {"refused", [&] { refuse("MemberContacts", kRefresh, "请先完善您的简历"); }, "请先完善您的简历"},
        {"unreachable", [&] { failToAnswer("MemberContacts", kRefresh); }, KQProgressHUD::kNotNetWorkText},
        {"accepted", [&] { answerAsDemo(); }, nullptr},
    };
    // Requests add up over the cases, so each tap waits for one more than the last.
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.script();
        ASSERT_TRUE(driver.tap(find("refreshResume")));
        ASSERT_TRUE(waitForRequest(kRefresh, ++sent));
        ASSERT_TRUE(allAnswersLanded());
        if (c.hud) {
            EXPECT_TRUE(hudShows(c.hud));
            EXPECT_FALSE(refreshNoteShows());
        } else {
            ASSERT_TRUE(waitForAlert(KQResumeRefresh::kRefreshedText));
        }
        // The note is timed by the program's clock; moving it on by kNoteSeconds ends the note
        // without real waiting, so the next case starts with none on screen.
        base::Clock::advance(KQResumeRefresh::kNoteSeconds);
        driver.settle();
        EXPECT_FALSE(refreshNoteShows());
    }
}

// An answer that lands after the sign-out must not bring the account back.
TEST_F(KQProfileViewControllerTest, AnswersAfterSignOutLeaveNoAccountFile) {
    ASSERT_TRUE(kqx::testing::addLibraryPhoto("late.png", ui::Image::withColor(ui::Color::black(), {200, 200})));
    // Only the member information is held, so the counts answer goes through and the held count
    // can be exactly 1.
    backend->holdAnswers([](const sandbox::BackendRequest& request) { return request.action == kMemberInfo; });
    // Shown directly, because open() comes back only after the loads have been answered, and here
    // one is held.
    screen = show(std::make_shared<Centre>());
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    KQAccountTool::removeAccount();
    backend->releaseHeld();
    ASSERT_TRUE(allAnswersLanded());
    // The file is what counts: had the late answer saved the account, the user would be signed in
    // again.
    EXPECT_FALSE(base::files::exists(KQAccountTool::accountPath()));

    // Second round with the upload answer, which must not write the account back either; a new
    // sign-in is needed because the first round removed it.
    signInAsSeeker();
    ASSERT_NE(openPicker(), nullptr);
    backend->holdAnswers([](const sandbox::BackendRequest& request) { return request.action == kUpload; });
    ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("late.png", true)));
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    KQAccountTool::removeAccount();
    backend->releaseHeld();
    ASSERT_TRUE(allAnswersLanded());
    // The member information the upload asks for afterwards lands too.
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_FALSE(base::files::exists(KQAccountTool::accountPath()));
}

// A second suite name over the same fixture groups the portrait tests; gtest does not run the base
// suite's tests again for it.
class KQProfilePortraitTest : public KQProfileViewControllerTest {};

TEST_F(KQProfilePortraitTest, APickShowsAtOnceAndUploadsA150SquareJpegThenStoresTheAddress) {
    ASSERT_TRUE(kqx::testing::addLibraryPhoto("wide.png", ui::Image::withColor(ui::Color::rgb255(200, 40, 90), {400, 300})));
    open();
    ASSERT_NE(openPicker(), nullptr);
    // Holding the upload keeps the page in the state between pick and answer, where the checks
    // below need it: upload notice up, picker and cover gone, picked image already showing.
    backend->holdAnswers([](const sandbox::BackendRequest& request) { return request.action == kUpload; });
    backend->clearRequests();
    ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("wide.png", true)));
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    driver.settle(1);
    EXPECT_TRUE(driver.hasText("正在上传"));
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_EQ(screen->photoChooser()->coverView(), nullptr);
    ASSERT_NE(screen->icon()->image(), nullptr);
    EXPECT_EQ(screen->icon()->image()->pixelWidth(), 300);  // the picked square itself
    backend->releaseHeld();
    ASSERT_TRUE(allAnswersLanded());

    const auto request = backend->lastRequest(kUpload);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->valueOr("type"), "0");
    ASSERT_EQ(request->files.size(), 1u);
    const auto& part = request->files.front();
    EXPECT_EQ(part.name, "image");
    EXPECT_EQ(part.contentType, "image/jpeg");
    EXPECT_EQ(part.filename.rfind("icon", 0), 0u);
    // FF D8 are the first two bytes of every JPEG, so this checks the data itself and not just the
    // declared type; rfind from position 0 works as a test for a prefix.
    EXPECT_EQ(part.content.rfind("\xFF\xD8", 0), 0u);
    auto sent = ui::Image::withData(part.content);
    ASSERT_NE(sent, nullptr);
    // The 400 by 300 photo gave a square of 300, shown as picked; the copy sent is scaled to 150
    // on each side.
    EXPECT_EQ(sent->pixelWidth(), 150);
    EXPECT_EQ(sent->pixelHeight(), 150);
    // The member information is loaded again after the upload, so the account is read only once
    // that has landed as well.
    ASSERT_TRUE(waitForRequest(kMemberInfo, 2));
    ASSERT_TRUE(allAnswersLanded());
    const auto stored = KQAccountTool::account()->HeadPortraitPath;
    ASSERT_TRUE(stored.has_value());
    // The stored value must be a full address, not a bare path.
    EXPECT_EQ(stored->find("http://"), 0u);
}

// A refused or failed upload says why and puts the former portrait back.
TEST_F(KQProfilePortraitTest, ARefusedOrFailedUploadSaysWhyAndPutsTheFormerPortraitBack) {
    ASSERT_TRUE(kqx::testing::addLibraryPhoto("one.png", ui::Image::withColor(ui::Color::white(), {300, 300})));
    open();
    struct Case {
        const char* what;
        std::function<void()> script;
        const char* hud;
    };
    // A refusal with an empty message falls back to the notice used for no network, so that case
    // still shows a text.
    const std::vector<Case> cases = {
        {"refused", [&] { refuse("MemberContacts", kUpload, "头像格式不正确"); }, "头像格式不正确"},
        {"refused without a message", [&] { refuse("MemberContacts", kUpload, ""); }, KQProgressHUD::kNotNetWorkText},
        {"unreachable", [&] { failToAnswer("MemberContacts", kUpload); }, KQProgressHUD::kNotNetWorkText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectFailedUploadKeepsThePortrait(*screen, "one.png", c.script, c.hud);
    }
}

TEST_F(KQProfilePortraitTest, WithoutACameraTakingOpensTheLibraryAndCancellingUploadsNothing) {
    // Kept as a named object, so the setting stays overridden until the test ends; a temporary
    // would be gone at once.
    kqx::testing::SettingsOverride noCamera(kqx::testing::SettingsOverride::mergedWith(
        nlohmann::json{{device::ImagePickerController::kCameraAvailableSetting, false}}));
    open();
    auto picker = openPicker("takePhoto");
    ASSERT_NE(picker, nullptr);
    // The library takes the place of the missing camera but keeps the editing step that yields the
    // square portrait.
    EXPECT_EQ(picker->sourceType(), device::ImagePickerSourceType::PhotoLibrary);
    EXPECT_TRUE(picker->allowsEditing());
    ASSERT_TRUE(driver.tapText(device::PhotoPickerViewController::kCancelTitle));
    driver.settle(1);
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_EQ(requestCount(kUpload), 0u);
}

}  // namespace
