/*
 * Exercises the process-wide call hub on a key window with call screens made by the test. Messages
 * enter through filterAndDispatchVoIPMessage and outgoing calls through
 * startOutgoingVoIPCallWithCallId; the hub asks the provider for a name, has an installed maker
 * build the screen and lays it over the root view. The fixture records the screens made and the
 * running-state posts, while a screen records the contents it was told of. Incoming screens wait
 * out a delay and contents reach a screen late, so the tests let time pass before checking either.
 * The hub keeps one call at a time, so loops that open a call dismiss it at the end of the round.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "im/client/VXMessage.h"
#include "im/client/VXTextMessage.h"
#include "im/client/VXUserInfo.h"
#include "im/kit/core/VXKitUtility.h"
#include "im/kit/services/VXAVLibCaller.h"
#include "im/kit/services/VXVoIPBaseViewController.h"
#include "im/kit/services/VXVoIPMessageCenter.h"
#include "im/kit/services/VXVoIPMessages.h"
#include "platform/base/Bundle.h"
#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Paths.h"
#include "platform/device/AudioSession.h"
#include "platform/kits/VoiceEngine.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"
#include "tests/support/BlackPng.h"
#include "tests/support/TestEnvironment.h"

namespace {

// The signed-in user, the other party of the call, and a user with no part in it. The rules about
// who may act on a call are tested by swapping these.
constexpr const char* kHubSeeker = "238514";
constexpr const char* kHubCompany = "561207";
constexpr const char* kHubStranger = "700001";

// A call screen as the hub sees one: its party and the call-state contents it was told of.
class HubTestCallScreen : public VXVoIPBaseViewController {
  public:
    explicit HubTestCallScreen(std::string party) { setCallId(std::move(party)); }
    std::string className() const override { return "HubTestCallScreen"; }
    void receivedVoIPCallStateNotification(const std::shared_ptr<VXMessageContent>& content) override {
        heard.push_back(content ? content->contentClass().objectName : "none");
    }
    void configureGUI() override {
        // The base builds its views first and the entry is added after, so builtOn has one thread
        // id per completed build.
        VXVoIPBaseViewController::configureGUI();
        builtOn.push_back(std::this_thread::get_id());
    }
    std::vector<std::string> heard;
    std::vector<std::thread::id> builtOn;
};

// Answers every look-up with the company's manager, or never when silent.
struct HubTestProvider : VXVoIPUserInfoProvider {
    bool silent = false;
    std::vector<std::string> asked;
    void getVoIPUserInfoWithUserId(const std::string& userId, VoIPUserInfoCompletion completion) override {
        // Noted before the silence check, so an unanswered look-up counts too.
        asked.push_back(userId);
        // Answers within the call, on the caller's thread, so a name can be on the screen as soon
        // as an outgoing call starts.
        if (!silent) completion(std::make_shared<VXUserInfo>(userId, "王经理", std::nullopt));
    }
};

// Wraps the content as a private message from the sender. The sender is set apart from the ids
// inside the content, so a test can make the two disagree.
std::shared_ptr<VXMessage> hubReceived(std::shared_ptr<VXMessageContent> content, const std::string& sender) {
    auto message = std::make_shared<VXMessage>(VXConversationTypePrivate, sender, VXMessageDirectionReceive,
                                               0, std::move(content));
    message->senderUserId = sender;
    return message;
}

std::shared_ptr<VXVoIPCallMessage> hubInvitation(const std::string& from, const std::string& to) {
    auto call = std::make_shared<VXVoIPCallMessage>();
    call->sessionId = "s-1";
    call->ip = "127.0.0.1";
    call->port = 4000;
    call->controlPort = 4001;
    call->fromId = from;
    call->toId = to;
    // Both names stay empty, so a name shown on the screen has to come from the provider, and a
    // silent provider leaves it empty.
    call->fromUserName = "";
    call->toUserName = "";
    return call;
}

// Names only the addressee; who is ending the call comes from the sender passed to hubReceived.
std::shared_ptr<VXVoIPFinishMessage> hubFinish(const std::string& to) {
    auto content = std::make_shared<VXVoIPFinishMessage>();
    content->toId = to;
    return content;
}

std::shared_ptr<VXVoIPAcceptMessage> hubAcceptance(const std::string& to) {
    auto content = std::make_shared<VXVoIPAcceptMessage>();
    content->toId = to;
    return content;
}

// Each test gets its own window, provider and records, but the hub they drive is one instance
// shared by the process.
class VoIPCallHubTest : public ::testing::Test {
  protected:
    // Gives the shared hub this test's user, provider and makers, then registers for the running
    // state. The makers and the observer capture this, so they write into the fixture that
    // installed them.
    void SetUp() override {
        hub().setCurrentUserId(kHubSeeker);
        hub().setUserInfoProvider(provider_);
        hub().setCallScreenMakers(
            [this](const std::string& callerId, const std::optional<std::string>& name,
                   const std::optional<std::string>&, const std::shared_ptr<VXVoIPCallMessage>&) {
                // In both makers callId is the other party: the caller when coming in, the callee
                // when going out.
                auto screen = std::make_shared<HubTestCallScreen>(callerId);
                screen->setTargetName(name.value_or(""));
                made_.push_back("incoming " + callerId);
                return screen;
            },
            [this](const std::string& calleeId, const std::optional<std::string>& name,
                   const std::optional<std::string>&) {
                auto screen = std::make_shared<HubTestCallScreen>(calleeId);
                screen->setTargetName(name.value_or(""));
                made_.push_back("outgoing " + calleeId);
                return screen;
            });
        window_ = std::make_shared<ui::Window>(ui::Screen::main().bounds());
        root_ = std::make_shared<ui::ViewController>();
        window_->setRootViewController(root_);
        window_->makeKeyAndVisible();
        // Registered under this, the key TearDown removes it by. The handler dereferences the
        // posted object, so each post must carry a bool.
        base::NotificationCenter::defaultCenter().addObserver(
            this, kVoIPRunningStateNotification,
            [this](const base::Notification& n) { running_.push_back(*n.objectAs<bool>()); });
        driver_.settle();
    }
    // The observer goes first, so posts made while the window comes down do not reach it; the last
    // settle runs queued work while the fixture's members still exist.
    void TearDown() override {
        base::NotificationCenter::defaultCenter().removeObserver(this);
        window_->setRootViewController(nullptr);
        window_.reset();
        driver_.settle();
    }

    static VXVoIPMessageCenter& hub() { return VXVoIPMessageCenter::sharedInstance(); }
    // Null when the hub has no call navigation or its top controller is not a test screen.
    std::shared_ptr<HubTestCallScreen> screenOnShow() const {
        auto navigation = hub().VoIPViewController();
        return navigation ? std::dynamic_pointer_cast<HubTestCallScreen>(navigation->topViewController())
                          : nullptr;
    }
    // The invitation's delay and the posts to the main queue.
    void passInvitationDelay() { driver_.settle(1.1); }

    std::shared_ptr<HubTestProvider> provider_ = std::make_shared<HubTestProvider>();
    std::vector<std::string> made_;
    std::vector<bool> running_;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<ui::ViewController> root_;
    ui::testing::Driver driver_;
};

TEST_F(VoIPCallHubTest, PresentationAndAcceptancePostRunningTwiceDismissalOnceWithOrWithoutAScreen) {
    VXAVLibCaller::sharedAVLibCaller().InitAVSDK();
    // Loudspeaker and playback category are set first, so that the acceptance below has something
    // to switch: it must turn the speaker off and change the category to play-and-record.
    hub().speakerStatusDidChangeWithEnableSpeaker(true);
    ASSERT_TRUE(kits::VoiceEngine::shared().isLoudspeakerOn());
    EXPECT_EQ(device::AudioSession::sharedInstance().category(), device::kAudioSessionCategoryPlayback);

    hub().startOutgoingVoIPCallWithCallId(kHubCompany);
    ASSERT_NE(screenOnShow(), nullptr);
    EXPECT_EQ(screenOnShow()->targetName(), "王经理");
    EXPECT_EQ(hub().VoIPViewController()->view()->superview(), root_->view());
    EXPECT_TRUE(root_->view()->hasRunningTransition());
    EXPECT_EQ(root_->view()->layer().transition->subtype, ui::TransitionSubtype::FromTop);

    // The running post and the audio switch are checked without settling, so they have to happen
    // within the dispatch itself; what the screen heard is checked only after a settle.
    EXPECT_TRUE(hub().filterAndDispatchVoIPMessage(hubReceived(hubAcceptance(kHubSeeker), kHubCompany)));
    EXPECT_EQ(running_, (std::vector<bool>{true, true}));
    // An accepted call talks through the earpiece.
    EXPECT_EQ(device::AudioSession::sharedInstance().category(), device::kAudioSessionCategoryPlayAndRecord);
    EXPECT_FALSE(kits::VoiceEngine::shared().isLoudspeakerOn());
    driver_.settle();
    EXPECT_EQ(screenOnShow()->heard, (std::vector<std::string>{"VX:VoipAcceptMsg"}));

    hub().dismissVoIPViewController();
    EXPECT_EQ(hub().VoIPViewController(), nullptr);
    EXPECT_TRUE(root_->view()->subviews().empty());
    EXPECT_EQ(root_->view()->layer().transition->subtype, ui::TransitionSubtype::FromBottom);
    // Nothing is showing now, yet this posts false again: the start and the acceptance gave true,
    // true and the two dismissals false, false.
    hub().dismissVoIPViewController();
    EXPECT_EQ(running_, (std::vector<bool>{true, true, false, false}));
    EXPECT_FALSE(hub().isRunning());
}

TEST_F(VoIPCallHubTest, ATextMessageIsNotTakenAndChangesNothing) {
    hub().startOutgoingVoIPCallWithCallId(kHubCompany);
    running_.clear();
    // False leaves the message to other handlers, unlike a call content, which is consumed with
    // true even when it has no effect.
    EXPECT_FALSE(hub().filterAndDispatchVoIPMessage(
        hubReceived(VXTextMessage::messageWithContent("你好"), kHubCompany)));
    EXPECT_TRUE(hub().isRunning());
    EXPECT_FALSE(hub().shouldShowIncomingCall());
    EXPECT_TRUE(running_.empty());
    driver_.settle();
    EXPECT_TRUE(screenOnShow()->heard.empty());
}

TEST_F(VoIPCallHubTest, AnInvitationShowsItsScreenAfterOneSecondNamingTheCaller) {
    struct Case {
        const char* name;
        bool providerSilent;
        const char* shownName;
    } cases[] = {
        {"the provider answers", false, "王经理"},
        // Without an answer the invitation's own fromId still names whom to answer.
        {"the provider never answers", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        provider_->silent = c.providerSilent;
        made_.clear();
        EXPECT_TRUE(hub().filterAndDispatchVoIPMessage(
            hubReceived(hubInvitation(kHubCompany, kHubSeeker), kHubCompany)));
        // 0.9 falls short of the one-second delay and 0.2 more makes 1.1, just past it, so the
        // screen is pinned to that interval.
        driver_.settle(0.9);
        EXPECT_TRUE(made_.empty());
        driver_.settle(0.2);
        EXPECT_EQ(made_, (std::vector<std::string>{std::string("incoming ") + kHubCompany}));
        ASSERT_NE(screenOnShow(), nullptr);
        EXPECT_EQ(screenOnShow()->callId(), kHubCompany);
        EXPECT_EQ(screenOnShow()->targetName(), c.shownName);
        // Ends the call; otherwise the next round's invitation would arrive during one and show
        // nothing.
        hub().dismissVoIPViewController();
    }
}

// Fault: an invitation during a call laid a second incoming screen over the first, and the hub
// then knew only the newer one, so the first stayed over the whole app after hanging up.
TEST_F(VoIPCallHubTest, AnInvitationOrACallDuringACallOrWhileOneWaitsShowsNothing) {
    hub().filterAndDispatchVoIPMessage(hubReceived(hubInvitation(kHubCompany, kHubSeeker), kHubCompany));
    // A second one while the first waits for its screen.
    EXPECT_TRUE(hub().filterAndDispatchVoIPMessage(
        hubReceived(hubInvitation(kHubStranger, kHubSeeker), kHubStranger)));
    // One delay covers both invitations, since the second arrived straight after the first; a
    // single entry shows that it was dropped, not queued.
    passInvitationDelay();
    ASSERT_EQ(made_, (std::vector<std::string>{std::string("incoming ") + kHubCompany}));

    // And one during the talk.
    EXPECT_TRUE(hub().filterAndDispatchVoIPMessage(
        hubReceived(hubInvitation(kHubStranger, kHubSeeker), kHubStranger)));
    passInvitationDelay();
    EXPECT_EQ(made_.size(), 1u);
    EXPECT_EQ(screenOnShow()->callId(), kHubCompany);

    // Nor does calling out lay a second screen over the talk.
    hub().startOutgoingVoIPCallWithCallId(kHubStranger);
    EXPECT_EQ(made_.size(), 1u);
    EXPECT_EQ(screenOnShow()->callId(), kHubCompany);

    hub().dismissVoIPViewController();
    // A refused invitation must not surface once the talk is over, so time passes again before the
    // window is searched.
    passInvitationDelay();
    EXPECT_TRUE(root_->view()->subviews().empty());
    EXPECT_TRUE(driver_.findAllByClassName("HubTestCallScreen", false).empty());
}

// Only the call's peer can accept or end it, and only a caller speaking for itself to the
// signed-in user can invite.
TEST_F(VoIPCallHubTest, CallContentsFromAnyoneButTheCallsPeerAreConsumedAndChangeNothing) {
    struct Case {
        const char* name;
        std::shared_ptr<VXMessageContent> content;
        const char* sender;
    } cases[] = {
        {"a third user's finish", hubFinish(kHubSeeker), kHubStranger},
        {"a third user's acceptance", hubAcceptance(kHubSeeker), kHubStranger},
        {"a third user's invitation", hubInvitation(kHubStranger, kHubSeeker), kHubStranger},
        {"an invitation naming another caller", hubInvitation(kHubStranger, kHubSeeker), kHubCompany},
        {"an invitation for another user", hubInvitation(kHubCompany, kHubStranger), kHubCompany},
        {"a finish without a sender", hubFinish(kHubSeeker), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In each round the signed-in user is calling the company. Strangers fail by their sender
        // id, but the company's own invitation fails too when its fromId names someone else or its
        // toId is not the signed-in user.
        hub().startOutgoingVoIPCallWithCallId(kHubCompany);
        auto screen = screenOnShow();
        made_.clear();
        running_.clear();
        // Counted after the start, whose own look-up of the callee must not be taken for one
        // caused by the content.
        const auto askedBefore = provider_->asked.size();

        EXPECT_TRUE(hub().filterAndDispatchVoIPMessage(hubReceived(c.content, c.sender)));
        passInvitationDelay();
        EXPECT_TRUE(made_.empty());
        EXPECT_TRUE(running_.empty());
        EXPECT_TRUE(screen->heard.empty());
        EXPECT_FALSE(hub().shouldShowIncomingCall());
        EXPECT_EQ(provider_->asked.size(), askedBefore);
        EXPECT_EQ(screenOnShow(), screen);
        hub().dismissVoIPViewController();
    }

    // Nor does a stranger's finish stop an invitation from its caller.
    hub().filterAndDispatchVoIPMessage(hubReceived(hubInvitation(kHubCompany, kHubSeeker), kHubCompany));
    // Sent while the invitation still waits, when a finish from the company would have cancelled
    // it, as the next test shows.
    hub().filterAndDispatchVoIPMessage(hubReceived(hubFinish(kHubSeeker), kHubStranger));
    passInvitationDelay();
    EXPECT_EQ(made_, (std::vector<std::string>{std::string("incoming ") + kHubCompany}));
}

TEST_F(VoIPCallHubTest, AFinishFromTheCallersSideWithinTheDelayShowsNothing) {
    hub().filterAndDispatchVoIPMessage(hubReceived(hubInvitation(kHubCompany, kHubSeeker), kHubCompany));
    // Half of the delay, so the finish finds the invitation pending; the full wait after it
    // reaches 1.6 seconds, well past the moment the screen was due.
    driver_.settle(0.5);
    EXPECT_TRUE(hub().filterAndDispatchVoIPMessage(hubReceived(hubFinish(kHubSeeker), kHubCompany)));
    passInvitationDelay();
    EXPECT_TRUE(made_.empty());
    EXPECT_EQ(hub().VoIPViewController(), nullptr);
    // The next invitation is free to show.
    hub().filterAndDispatchVoIPMessage(hubReceived(hubInvitation(kHubCompany, kHubSeeker), kHubCompany));
    passInvitationDelay();
    EXPECT_EQ(made_.size(), 1u);
}

// Fault: the base screen rebuilt its views on the provider's thread.
TEST_F(VoIPCallHubTest, ALateAnswerFromAnotherThreadRenamesTheScreenOnTheMainThread) {
    provider_->silent = true;
    hub().startOutgoingVoIPCallWithCallId(kHubCompany);
    auto screen = screenOnShow();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->targetNameLabel()->text(), "");

    // Joined before the checks, so the captured references stay valid and both posts are done; the
    // label may still change later, on the main thread, hence the polling.
    std::thread provider([&] {
        auto& notifications = base::NotificationCenter::defaultCenter();
        // An earlier look-up's answer about someone else comes first and changes nothing.
        notifications.post(kVXVoIPUserinfoNofification,
                           std::make_shared<VXUserInfo>(kHubStranger, "路人", std::nullopt));
        notifications.post(kVXVoIPUserinfoNofification,
                           std::make_shared<VXUserInfo>(kHubCompany, "金辉珠宝 王经理", std::nullopt));
    });
    provider.join();
    EXPECT_TRUE(
        kqx::testing::waitFor([&] { return screen->targetNameLabel()->text() == "金辉珠宝 王经理"; }));
    EXPECT_EQ(screen->targetName(), "金辉珠宝 王经理");
    EXPECT_EQ(screen->callingStateLabel()->text(), "");
    // Two builds, both on this thread: the first display and the rebuild for the company's answer.
    // A rebuild for the stranger's answer would have added a third.
    EXPECT_EQ(screen->builtOn, (std::vector<std::thread::id>(2, std::this_thread::get_id())));
}

// The portrait is read only from the app's own folders; anything else shows the default.
TEST_F(VoIPCallHubTest, ThePortraitIsReadOnlyInsideTheSandboxOrTheResources) {
    namespace fs = std::filesystem;
    const std::string inside = base::files::join(base::paths::documents(), "portrait.png");
    const std::string outside = (fs::temp_directory_path() / "kqx-hub-portrait-outside.png").string();
    // Both files hold a valid picture, so the outside one is turned down for its place and not its
    // content.
    for (const auto& path : {inside, outside}) {
        std::ofstream(path, std::ios::binary) << kqx::testing::blackPng(4, 4);
    }
    auto fallback = VXKitImage("default_portrait");
    ASSERT_NE(fallback, nullptr);
    struct Case {
        const char* name;
        std::string uri;
        bool ownImage;
    } cases[] = {
        {"inside the sandbox", inside, true},
        {"as a file address", "file://" + inside, true},
        {"outside", outside, false},
        {"climbing out", base::files::join(base::paths::documents(), "../../../../../../" + outside), false},
        {"remote", "https://example.invalid/p.png", false},
        {"none", "", false},
    };
    // The climbing path starts with the documents folder as text, so a plain prefix check would
    // let it through; it has to be resolved before it is judged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = std::make_shared<HubTestCallScreen>(kHubCompany);
        screen->setPortraitImageUri(c.uri);
        screen->view();
        ASSERT_NE(screen->portraitImage(), nullptr);
        EXPECT_EQ(screen->portraitImage() != fallback, c.ownImage);
        EXPECT_EQ(screen->portraitView()->image(), screen->portraitImage());
    }
    EXPECT_TRUE(VXKitUtility::isInsideSandboxOrBundle(
        *base::Bundle::main().pathForResource("Vexaro.bundle/default_portrait.png")));
    fs::remove(outside);
}

}  // namespace
