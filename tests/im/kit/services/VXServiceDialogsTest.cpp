// The customer-service dialogs on a key window: what they build, what a touch changes and what
// their delegates hear.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "im/kit/core/VXKitUtility.h"
#include "im/kit/services/VXAdminEvaluationView.h"
#include "im/kit/services/VXCSAlertView.h"
#include "im/kit/services/VXRobotEvaluationView.h"
#include "platform/ui/AlertWindow.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "tests/im/kit/conversation/KeyWindowTest.h"

namespace {

// Every result the three dialogs report, as "admin 3", "admin cancel", "robot 1", "warning".
struct DialogResults : VXAdminEvaluationViewDelegate, VXRobotEvaluationViewDelegate, VXCSAlertViewDelegate {
    // Reports in arrival order. The recorder is shared by the rounds of a test, so each round
    // clears it before building its dialog.
    std::vector<std::string> heard;
    void adminEvaluateViewCancel(VXAdminEvaluationView&) override { heard.push_back("admin cancel"); }
    void adminEvaluateViewDidEvaluateValue(VXAdminEvaluationView&, int32_t value) override {
        heard.push_back("admin " + std::to_string(value));
    }
    void robotEvaluateViewCancel(VXRobotEvaluationView&) override { heard.push_back("robot cancel"); }
    void robotEvaluateViewDidEvaluateValue(VXRobotEvaluationView&, bool resolved) override {
        heard.push_back(std::string("robot ") + (resolved ? "1" : "0"));
    }
    void willCSAlertViewDismiss(VXCSAlertView& view) override {
        // The tag is read from the view handed in, so the entry shows which view reported: a
        // warning tagged 5 is recorded as "warning 5".
        heard.push_back("warning " + std::to_string(view.tag()));
    }
};

class ServiceDialogsTest : public KeyWindowTest {
  protected:
    // The stars lit, as "11100".
    static std::string lit(const VXAdminEvaluationView& view) {
        // Stars are told apart by comparing images, so this relies on a repeated look-up of the
        // same name comparing equal to the image the dialog set.
        const auto hover =
            VXKitUtility::imageNamed("custom_service_evaluation_star_hover", kVexaroResourceBundle);
        const auto dark = VXKitUtility::imageNamed("custom_service_evaluation_star", kVexaroResourceBundle);
        std::string stars;
        for (const auto& star : view.starButtonArray()) {
            const auto image = star->currentBackgroundImage();
            // A background that is neither image becomes "?", so a wrong picture fails the
            // comparison instead of passing for a dark star.
            stars += image == hover ? "1" : image == dark ? "0" : "?";
        }
        return stars;
    }

    // The fixture holds the lasting strong reference. The last test resets it to destroy the
    // recorder while the dialogs still exist, which works only because they do not own their
    // delegate.
    std::shared_ptr<DialogResults> results_ = std::make_shared<DialogResults>();
};

TEST_F(ServiceDialogsTest, StarsBuiltWithTheDialogLightUpToTheOneTouchedAndSubmitItsIndex) {
    struct Case {
        std::vector<int> touched;
        std::string pressed;
        std::string lit;
        std::string heard;
    };
    // A touch on index n lights n + 1 stars, so 3 gives "11110" and submits 3. A later, lower
    // touch takes stars back: 3 then 0 leaves "10000". Submitting untouched reports -1, and
    // cancelling after a touch reports no value.
    const std::vector<Case> cases{
        {{3}, "提交", "11110", "admin 3"},      {{3, 0}, "提交", "10000", "admin 0"},
        {{4}, "提交", "11111", "admin 4"},      {{}, "提交", "00000", "admin -1"},
        {{2}, "取消", "11100", "admin cancel"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.heard);
        results_->heard.clear();
        auto dialog = VXAdminEvaluationView::initWithDelegate(results_);
        ASSERT_EQ(dialog->starButtonArray().size(), 5u);
        EXPECT_EQ(dialog->starValue(), -1);
        EXPECT_EQ(dialog->titleLabel()->text(), "请为本次客服服务评分");
        EXPECT_EQ(dialog->containerView()->frame().size, (ui::Size{290, 120}));
        // Left edges run 20, 72, 124, 176, 228: the 42-wide stars stand 10 apart, and the last
        // ends at 270, leaving the same 20 on the right of the 290-wide container as on the left.
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(dialog->starButtonArray()[i]->tag(), i);
            EXPECT_EQ(dialog->starButtonArray()[i]->frame(), ui::Rect::make(20 + 52 * i, 65, 42, 40));
            EXPECT_EQ(dialog->starButtonArray()[i]->superviewPtr(), dialog->containerView().get());
        }
        dialog->show();
        EXPECT_EQ(driver_.alertButtonTitles(), (std::vector<std::string>{"提交", "取消"}));
        for (int star : tc.touched) {
            ASSERT_NE(dialog->starButtonArray()[star]->window(), nullptr);
            EXPECT_TRUE(driver_.tap(dialog->starButtonArray()[star]));
        }
        EXPECT_EQ(lit(*dialog), tc.lit);
        ASSERT_TRUE(driver_.pressAlertButton(tc.pressed));
        EXPECT_EQ(results_->heard, std::vector<std::string>{tc.heard});
        EXPECT_FALSE(dialog->isVisible());
    }
}

TEST_F(ServiceDialogsTest, TheRobotDialogKeepsExactlyOneChoiceSelectedAndSubmitsIt) {
    struct Case {
        std::vector<bool> touched;  // true: the yes key
        std::string pressed;
        std::string heard;
    };
    // The empty case shows that yes is chosen from the start, and {false, true} that the choice
    // can go back.
    const std::vector<Case> cases{
        {{}, "提交", "robot 1"},
        {{false}, "提交", "robot 0"},
        {{false, true}, "提交", "robot 1"},
        {{false}, "取消", "robot cancel"},
    };
    for (const auto& tc : cases) {
        // Two cases expect "robot 1", so the number of touches is added to tell them apart in a
        // failure.
        SCOPED_TRACE(tc.heard + " after " + std::to_string(tc.touched.size()));
        results_->heard.clear();
        auto dialog = VXRobotEvaluationView::initWithDelegate(results_);
        EXPECT_EQ(dialog->titleLabel()->text(), "机器人客服是否解决了您的问题？");
        EXPECT_EQ(dialog->yesButton()->frame(), ui::Rect::make(40, 60, 85, 50));
        EXPECT_EQ(dialog->noButton()->frame(), ui::Rect::make(165, 60, 85, 50));
        dialog->show();
        for (bool yes : tc.touched) EXPECT_TRUE(driver_.tap(yes ? dialog->yesButton() : dialog->noButton()));
        // The last touch decides; with none, yes stands. For {false, true} back() is true. empty()
        // is tested first because back() on an empty vector is undefined.
        const bool resolved = tc.touched.empty() || tc.touched.back();
        EXPECT_EQ(dialog->isResolved(), resolved);
        EXPECT_EQ(dialog->yesButton()->isSelected(), resolved);
        EXPECT_EQ(dialog->noButton()->isSelected(), !resolved);
        ASSERT_TRUE(driver_.pressAlertButton(tc.pressed));
        EXPECT_EQ(results_->heard, std::vector<std::string>{tc.heard});
        EXPECT_FALSE(dialog->isVisible());
    }
}

TEST_F(ServiceDialogsTest, AWarningWithoutTitleIsSeventyHighAndEveryPressTellsItsDelegateFirst) {
    struct Case {
        std::optional<std::string> title;
        double height;
        double warningY;
    };
    // What counts is whether a title is given, not its text: an empty string still reserves 50
    // above the warning, moving it from 10 to 60 and the height from 70 to 120. Both layouts leave
    // 10 below the 50-high warning.
    const std::vector<Case> cases{
        {std::nullopt, 70, 10}, {std::string(), 120, 60}, {std::string("提示"), 120, 60}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.title.value_or("(none)"));
        results_->heard.clear();
        auto warning = VXCSAlertView::initWithTitle(tc.title, "客服会话已结束!", results_);
        warning->setTag(5);
        EXPECT_EQ(warning->containerView()->frame().size, (ui::Size{220, tc.height}));
        EXPECT_EQ(warning->contentLabel()->frame(), ui::Rect::make(10, tc.warningY, 200, 50));
        // An absent title and an empty one read the same here, so the height and position above
        // are what separate them.
        EXPECT_EQ(warning->titleLabel()->text(), tc.title.value_or(""));
        EXPECT_EQ(warning->contentLabel()->superviewPtr(), warning->containerView().get());
        EXPECT_EQ(warning->titleLabel()->superviewPtr(), warning->containerView().get());
        warning->show();
        EXPECT_TRUE(driver_.hasText("客服会话已结束!"));
        ASSERT_TRUE(driver_.pressAlertButton("确定"));
        EXPECT_EQ(results_->heard, std::vector<std::string>{"warning 5"});
        EXPECT_FALSE(warning->isVisible());
        // Dismissed again in code once closed: the delegate hears it again.
        warning->dismissWithClickedButtonIndex(0);
        EXPECT_EQ(results_->heard, (std::vector<std::string>{"warning 5", "warning 5"}));
    }
}

TEST_F(ServiceDialogsTest, ADelegateThatIsGoneHearsNothingAndTheDialogsStillClose) {
    auto admin = VXAdminEvaluationView::initWithDelegate(results_);
    auto robot = VXRobotEvaluationView::initWithDelegate(results_);
    auto warning = VXCSAlertView::initWithTitle(std::nullopt, "请稍候", results_);
    // Watches the recorder without keeping it alive; expired() after the reset proves that no
    // dialog holds a strong reference to it.
    std::weak_ptr<DialogResults> watch = results_;
    results_.reset();
    ASSERT_TRUE(watch.expired());
    for (const std::shared_ptr<ui::CustomAlertView>& dialog :
         std::vector<std::shared_ptr<ui::CustomAlertView>>{admin, robot, warning}) {
        SCOPED_TRACE(dialog->className());
        dialog->show();
        // Pressed by index because the titles differ: the warning has 确定 where the two evaluations
        // have 提交.
        ASSERT_TRUE(driver_.pressAlertButtonAtIndex(0));
        EXPECT_FALSE(dialog->isVisible());
    }
    EXPECT_EQ(ui::AlertWindow::showing(), nullptr);
}

}  // namespace
