/*
 * Runs the voice capture overlay against a simulated microphone, on a clock the tests advance by
 * hand, and checks what it shows, reports and hands over. With the permission granted, startRecord
 * puts the overlay on the key window and starts the shared recorder and a 0.02 s timer, whose
 * ticks reach the delegate. The recording then ends in stopRecord, which returns its bytes, or in
 * a cancel, which discards them. The recorder is one shared instance, so a recording has to end
 * before another control starts one.
 */
#include "im/kit/conversation/VXVoiceCaptureControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "im/kit/core/VXKitUtility.h"
#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Paths.h"
#include "platform/base/Timer.h"
#include "platform/device/AudioSession.h"
#include "platform/device/PcmFiles.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"
#include "tests/support/SettingsOverride.h"

using kqx::testing::SettingsOverride;

namespace {

// Keeps a list of the callbacks, so a test can count ticks and time-outs as well as read their
// values. Each time-out is stored as the clock time at which it came.
struct CaptureLog : VXVoiceCaptureControlDelegate {
    void VXVoiceCaptureControlTimeout(double maxDuration) override {
        timeouts.push_back(base::Clock::uptime());
        lastMax = maxDuration;
    }
    void VXVoiceCaptureControlTimeUpdate(double seconds) override { updates.push_back(seconds); }
    std::vector<double> timeouts;
    std::vector<double> updates;
    double lastMax = 0;
};

// The overlay attaches itself to a window, so SetUp makes one key and visible before any control
// exists. The controls a test makes share log_, and their callbacks add up in it.
class VoiceCaptureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window_ = std::make_shared<ui::Window>(ui::Rect::make(0, 0, 320, 480));
        window_->setRootViewController(std::make_shared<ui::ViewController>());
        window_->makeKeyAndVisible();
        driver_.settle();
    }
    // The recorder outlives the fixture: a test that leaves early at a failed ASSERT would
    // otherwise hand a running recording to the next one.
    void TearDown() override {
        VXVoiceRecorder::defaultVoiceRecorder().cancelRecord();
        window_->setRootViewController(nullptr);
        driver_.settle();
    }

    std::shared_ptr<VXVoiceCaptureControl> makeControl() {
        auto control = std::make_shared<VXVoiceCaptureControl>(ui::Rect::make(0, 20, 320, 480));
        control->setDelegate(log_);
        return control;
    }
    bool onScreen(const std::shared_ptr<VXVoiceCaptureControl>& control) const {
        return control->superview().get() == window_.get();
    }
    // Title and message are joined with "|" so that one comparison covers both. With no alert up
    // the cast gives null and the result is empty.
    std::string alertMessage() const {
        auto alert = std::dynamic_pointer_cast<ui::AlertView>(driver_.topmostAlertView());
        return alert ? alert->title() + "|" + alert->message() : "";
    }

    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<CaptureLog> log_ = std::make_shared<CaptureLog>();
    ui::testing::Driver driver_;
};

}  // namespace

TEST_F(VoiceCaptureTest, TheCountdownShowsOverTheLastTenSecondsAndTheTimeOutRepeatsPastTheMaximum) {
    auto control = makeControl();
    control->startRecord();
    ASSERT_TRUE(onScreen(control));
    EXPECT_TRUE(VXVoiceRecorder::defaultVoiceRecorder().isRecording());
    EXPECT_EQ(control->escapeTime(), 60);
    // The 160-point panel is centred in the control's own bounds: (320 - 160) / 2 = 80 across and
    // (480 - 160) / 2 = 160 down. The control's offset of 20 in the window plays no part.
    EXPECT_EQ(control->contentView()->frame(), ui::Rect::make(80, 160, 160, 160));
    EXPECT_EQ(control->TextLabel()->text(), VXKitLocalizedString("slide_up_to_cancel_title"));
    // The time starts at 0 and the first tick comes at once.
    ASSERT_EQ(log_->updates.size(), 2u);
    EXPECT_EQ(log_->updates[0], 0);
    EXPECT_NEAR(log_->updates[1], 0.02, 1e-9);

    // Taken after startRecord, when the first tick has already been counted, so the recorded time
    // runs 0.02 s ahead of the clock time since start.
    const double start = base::Clock::uptime();
    struct Case {
        double at;  // seconds recorded
        bool hidden;
        const char* countdown;
        size_t timeouts;
    };
    // The label shows the remaining time rounded up: at 50.02 s the 9.98 s left read "10", and at
    // 59.98 s the last 0.02 s reads "1". It stays at "0" past the maximum. The time-out needs more
    // than 60 s, so it first comes at 60.02 and then with each tick: 1 / 0.02 = 50 calls by 61 s.
    const Case cases[] = {
        {30, true, "", 0},         {49.98, true, "", 0},   {50, false, "10", 0},  {50.02, false, "10", 0},
        {52, false, "8", 0},       {59.98, false, "1", 0}, {60, false, "0", 0},   {60.02, false, "0", 1},
        {60.04, false, "0", 2},    {61, false, "0", 50},
    };
    // The cases must stay in ascending order, as the clock moves on from one to the next. Each
    // step is worked out from start, so rounding does not build up, and the extra 1e-7 carries the
    // clock just past a tick that is due at that very moment.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        // The first tick counted 0.02 at the start.
        base::Clock::advance(start + c.at - 0.02 - base::Clock::uptime() + 1e-7);
        EXPECT_NEAR(control->seconds(), c.at, 1e-6);
        EXPECT_EQ(control->escapeTimeLabel()->isHidden(), c.hidden);
        if (!c.hidden) EXPECT_EQ(control->escapeTimeLabel()->text(), c.countdown);
        EXPECT_EQ(log_->timeouts.size(), c.timeouts);
        if (c.at == 52) driver_.snapshot("voice-capture-countdown");  // with KQX_SNAPSHOTS set
    }
    EXPECT_EQ(log_->lastMax, 60);
    EXPECT_NEAR(log_->updates.back(), 61, 1e-6);
    // One update for the 0 at the start and 61 / 0.02 = 3050 ticks, 3051 in all.
    EXPECT_EQ(log_->updates.size(), 1 + 61 / 0.02);

    auto bytes = control->stopRecord();
    ASSERT_TRUE(bytes.has_value());
    // "caff" opens a Core Audio Format file: the bytes are the recorder's own file, and
    // wavAudioData() below returns the same bytes in spite of its name.
    EXPECT_EQ(bytes->substr(0, 4), "caff");
    EXPECT_EQ(control->duration(), 60);  // past the maximum: the maximum
    EXPECT_TRUE(control->isStopped());
    EXPECT_EQ(control->wavAudioData(), bytes);
    EXPECT_FALSE(control->timer());
    // A timer still alive would add 50 updates in the next second.
    const size_t ticks = log_->updates.size();
    base::Clock::advance(1);
    EXPECT_EQ(log_->updates.size(), ticks);
    EXPECT_FALSE(control->stopRecord().has_value());  // a second stop gives nothing
    EXPECT_EQ(control->duration(), 60);
}

TEST_F(VoiceCaptureTest, AShortRecordingKeepsItsOwnLengthAndAStopWithoutOneGivesNothing) {
    auto control = makeControl();
    control->startRecord();
    base::Clock::advance(3.5);
    auto bytes = control->stopRecord();
    ASSERT_TRUE(bytes.has_value());
    // The tolerance is half a tick. The ticking time can be a whole tick ahead, because its first
    // 0.02 s is counted at the start.
    EXPECT_NEAR(control->duration(), 3.5, 0.01);
    // 8000 samples a second at 2 bytes each make 56000 bytes. The file has to be larger, since its
    // header comes on top.
    const double dataBytes = 3.5 * 8000 * 2;
    EXPECT_GT(double(bytes->size()), dataBytes);

    auto idle = makeControl();  // never started
    EXPECT_FALSE(idle->stopRecord().has_value());
    EXPECT_EQ(idle->duration(), 0);
    // The flag tells that a stop was asked for, not that there was something to stop.
    EXPECT_TRUE(idle->isStopped());
}

TEST_F(VoiceCaptureTest, GoingToTheBackgroundCancelsTheRecordingAndTakesTheOverlayAway) {
    auto control = makeControl();
    control->startRecord();
    ASSERT_TRUE(onScreen(control));
    base::Clock::advance(1);
    // No settling follows the post, so the control must finish its whole clean-up inside the
    // notification handler.
    base::NotificationCenter::defaultCenter().post(ui::kApplicationDidEnterBackgroundNotification);
    EXPECT_FALSE(control->superview());
    EXPECT_FALSE(control->timer());
    EXPECT_FALSE(VXVoiceRecorder::defaultVoiceRecorder().isRecording());
    EXPECT_FALSE(control->isStopped());  // a cancel is no stop
    const size_t ticks = log_->updates.size();
    base::Clock::advance(1);
    EXPECT_EQ(log_->updates.size(), ticks);
    // The file went with the recording: the owner's stop has nothing to hand over.
    EXPECT_FALSE(control->stopRecord().has_value());
}

TEST_F(VoiceCaptureTest, OnlyAPermissionKnownAsGrantedRecordsAndARefusalSaysWhy) {
    // Built in the same "title|message" form that alertMessage() returns.
    const std::string refusal =
        VXKitLocalizedString("AccessRightTitle") + "|" + VXKitLocalizedString("speakerAccessRight");
    struct Case {
        const char* access;
        bool records;
        bool alert;
    };
    // An undetermined permission neither records nor shows the refusal, since the user has not
    // refused anything yet.
    const Case cases[] = {
        {"granted", true, false},
        {"denied", false, true},
        {"undetermined", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.access);
        SettingsOverride access(std::string(R"({"device.microphoneAccess": ")") + c.access + "\"}");
        auto control = makeControl();
        control->startRecord();
        driver_.settle();
        EXPECT_EQ(onScreen(control), c.records);
        EXPECT_EQ(VXVoiceRecorder::defaultVoiceRecorder().isRecording(), c.records);
        EXPECT_EQ(control->timer() != nullptr, c.records);
        EXPECT_EQ(alertMessage(), c.alert ? refusal : "");
        // The alert has to go before the next case, or alertMessage() would still find it there.
        if (c.alert) EXPECT_TRUE(driver_.pressAlertButton(VXKitLocalizedString("OK")));
        // Also runs for the cases that recorded nothing, where a cancel has to be harmless. After
        // "granted" it frees the shared recorder.
        control->cancelRecord();
        driver_.settle();
    }

    // Asked now, answered later: the answer starts nothing; a later refusal still says why.
    for (bool granted : {true, false}) {
        SCOPED_TRACE(granted);
        // The session remembers an answer. Without this the second round would go by the first
        // round's grant, and no prompt would show.
        device::AudioSession::sharedInstance().forgetRecordPermissionAnswer();
        SettingsOverride access(R"({"device.microphoneAccess": "undetermined"})");
        auto control = makeControl();
        control->startRecord();
        ASSERT_TRUE(device::AudioSession::sharedInstance().isRecordPermissionPromptShowing());
        device::AudioSession::sharedInstance().answerRecordPermission(granted);
        driver_.settle();
        EXPECT_FALSE(onScreen(control));
        EXPECT_FALSE(VXVoiceRecorder::defaultVoiceRecorder().isRecording());
        EXPECT_EQ(alertMessage(), granted ? "" : refusal);
        if (!granted) EXPECT_TRUE(driver_.pressAlertButton(VXKitLocalizedString("OK")));
        // The next press records.
        if (granted) {
            // The setting still says "undetermined", so this press records on the strength of the
            // remembered answer.
            control->startRecord();
            EXPECT_TRUE(onScreen(control));
            control->cancelRecord();
        }
    }
}

TEST_F(VoiceCaptureTest, TheMicrophoneFollowsTheLoudnessOfTheRecording) {
    // One second at each level (dB of a full-scale sine), through the recorder from a WAV file.
    struct Level {
        double decibels;
        const char* image;
    };
    const Level levels[] = {
        {-100, "voice_volume0"}, {-45, "voice_volume1"}, {-38, "voice_volume2"},
        {-20, "voice_volume3"},  {-5, "voice_volume4"},  {-160, "voice_volume4"},  // silence keeps the last
    };
    std::vector<int16_t> samples;
    for (const auto& level : levels) {
        // Decibels become a peak amplitude: -20 dB gives 32767 * 0.1, about 3277. From -160 down
        // the samples are plain zeros.
        const double amplitude = level.decibels <= -160 ? 0 : 32767 * std::pow(10, level.decibels / 20);
        // 8000 samples are one second. At 400 Hz a cycle takes 20 samples, so a level ends on a
        // whole cycle and the next one starts without a jump.
        for (int i = 0; i < 8000; ++i)
            samples.push_back(static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * 400 * i / 8000.0))));
    }
    // The file must be there before the recording starts. The setting below names it without a
    // folder, and it is found in the home folder.
    ASSERT_TRUE(base::files::writeAtomically(base::files::join(base::paths::home(), "levels.wav"),
                                             device::pcm::waveFile(samples, 8000)));
    SettingsOverride microphone(R"({"device.microphone": "levels.wav"})");
    auto control = makeControl();
    control->startRecord();
    const double start = base::Clock::uptime();
    for (size_t i = 0; i < std::size(levels); ++i) {
        SCOPED_TRACE(levels[i].decibels);
        // Looks 0.6 s into each second, for example at 2.6 s for the third level, so the image has
        // had time to follow the change and the next level is still 0.4 s away.
        base::Clock::advance(start + double(i) + 0.6 - base::Clock::uptime());
        EXPECT_EQ(control->microPhoneImageName(), levels[i].image);
    }
    control->stopRecord();
}

TEST_F(VoiceCaptureTest, TheCancelAndTooShortLooksCoverThePanel) {
    auto control = makeControl();
    auto cancel = control->recordCancelView();
    EXPECT_TRUE(cancel->isHidden());
    EXPECT_EQ(cancel->frame(), control->contentView()->bounds());
    control->showCancelView();
    EXPECT_FALSE(cancel->isHidden());
    control->hideCancelView();
    EXPECT_TRUE(cancel->isHidden());
    // The "too short" look is added on top of the panel's views, so it is recognised as the one
    // new child at the end of the list.
    const size_t before = control->contentView()->subviews().size();
    control->showMsgShortView();
    ASSERT_EQ(control->contentView()->subviews().size(), before + 1);
    auto look = control->contentView()->subviews().back();
    EXPECT_EQ(look->frame(), control->contentView()->bounds());
    bool saysTooShort = false;
    for (auto& v : look->subviews())
        if (auto label = std::dynamic_pointer_cast<ui::Label>(v))
            saysTooShort = label->text() == VXKitLocalizedString("message_too_short");
    EXPECT_TRUE(saysTooShort);
}
