/*
 * Drives the resend countdown of a button on a clock the tests move by hand, so 59 seconds pass
 * without real waiting. Starting it disables the button and shows 59; each advanced second lowers
 * the title until the send title and the touch handling come back. Titles can arrive after a call
 * returns, so the tests wait for them before they check or advance further.
 */
#include "Classes/Kit/forms/KQCodeCountdown.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/base/Clock.h"
#include "platform/ui/Button.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitLimits.h"

namespace {

using kqx::testing::kCrossThreadLimit;
using kqx::testing::waitFor;

std::string title(const ui::Button& button) {
    return button.currentTitle().value_or("");
}

TEST(KQCodeCountdownTest, TitlesAreTwoDigitSecondsModuloSixty) {
    // The number is the counter modulo 60, padded to two digits: 75 gives 15, 60 gives 00 and 1
    // gives 01.
    const std::pair<int, const char*> cases[] = {{59, "59秒后重新发送"},
                                                 {10, "10秒后重新发送"},
                                                 {1, "01秒后重新发送"},
                                                 {60, "00秒后重新发送"},
                                                 {75, "15秒后重新发送"}};
    for (const auto& [counter, expected] : cases) EXPECT_EQ(KQCodeCountdown::titleFor(counter), expected);
}

TEST(KQCodeCountdownTest, CountsFrom59To01ThenRestoresTheButtonAfter59Seconds) {
    auto button = ui::Button::make();
    button->setTitle("获取验证码");
    KQCodeCountdown countdown("获取验证码");
    countdown.start(button);
    ASSERT_TRUE(waitFor([&] { return title(*button) == "59秒后重新发送"; }, kCrossThreadLimit));
    EXPECT_FALSE(button->isUserInteractionEnabled());
    EXPECT_TRUE(countdown.isRunning());
    // One second at a time, waiting for each title, so that a skipped or repeated number is
    // caught: 58 steps here and one more below make 59 seconds.
    for (int left = 58; left >= 1; --left) {
        base::Clock::advance(1);
        ASSERT_TRUE(
            waitFor([&] { return title(*button) == KQCodeCountdown::titleFor(left); }, kCrossThreadLimit))
            << left;
        EXPECT_FALSE(button->isUserInteractionEnabled());
    }
    base::Clock::advance(1);
    ASSERT_TRUE(waitFor([&] { return title(*button) == "获取验证码"; }, kCrossThreadLimit));
    EXPECT_TRUE(button->isUserInteractionEnabled());
    EXPECT_FALSE(countdown.isRunning());

    // Nothing ticks any more.
    base::Clock::advance(5);
    // The condition never holds, so this is a plain pause of 0.05 that gives a late tick time to
    // show itself.
    waitFor([] { return false; }, 0.05);
    EXPECT_EQ(title(*button), "获取验证码");
}

TEST(KQCodeCountdownTest, AJumpOfTheClockKeepsTheTicksInOrder) {
    auto button = ui::Button::make();
    KQCodeCountdown countdown;
    countdown.start(button);
    ASSERT_TRUE(waitFor([&] { return title(*button) == "59秒后重新发送"; }, kCrossThreadLimit));
    // 120 seconds is past the whole count. A tick handled out of order could write a number over
    // the restored title.
    base::Clock::advance(120);
    ASSERT_TRUE(waitFor([&] { return title(*button) == KQCodeCountdown::kSendTitle; }, kCrossThreadLimit));
    EXPECT_TRUE(button->isUserInteractionEnabled());
}

TEST(KQCodeCountdownTest, AGoneScreenStopsTheTicks) {
    auto button = ui::Button::make();
    {
        KQCodeCountdown countdown;
        countdown.start(button);
        ASSERT_TRUE(waitFor([&] { return title(*button) == "59秒后重新发送"; }, kCrossThreadLimit));
    }
    // The countdown is destroyed while the button lives on, so a tick that still ran would change
    // the title checked below.
    base::Clock::advance(3);
    waitFor([] { return false; }, 0.05);
    EXPECT_EQ(title(*button), "59秒后重新发送");
}

}  // namespace
