// The tour's walk through the seeker's personal information: the demo seeker's form, one of its
// choosers and the form saved, and a new seeker's registration through the personal information
// and the job intention to the tab bar.
#include <algorithm>
#include <string>

#include "Classes/Resume/KQMyIntensionController.h"
#include "Classes/Resume/KQPersonalInfoController.h"
#include "app/Tour.h"
#include "platform/base/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

namespace kqx::app {

namespace {

// The demo backend's SMS code for every registration.
constexpr const char* kDemoSmsCode = "246810";

// Two failures end in the same nullptr: a storyboard that isn't there, and a scene that is built
// but is of another class, because the cast of either yields null. Callers have to test the result
// before using it.
std::shared_ptr<KQPersonalInfoController> personalInfoScene(const char* scene) {
    auto storyboard = ui::Storyboard::storyboardWithName(KQPersonalInfoController::kStoryboard);
    return std::dynamic_pointer_cast<KQPersonalInfoController>(
        storyboard ? storyboard->instantiateViewControllerWithIdentifier(scene) : nullptr);
}

// A mobile number no earlier tour against the same backend has registered: from the clock.
std::string freshPhoneNumber() {
    // The fraction of a second is cut off, so two calls within the same second give the same
    // number. The remainder keeps the last eight digits: 1700000123 leaves 123.
    const auto seconds = static_cast<long long>(base::Clock::now());
    std::string digits = std::to_string(seconds % 100000000);
    // Pads to eight digits, so 123 becomes 00000123 and the number 13700000123, which has eleven
    // digits. The min keeps the unsigned subtraction from wrapping round to a huge count if the
    // text were ever longer than eight characters, as a minus sign could make it.
    digits.insert(0, 8 - std::min<size_t>(8, digits.size()), '0');
    return "137" + digits;
}

}  // namespace

// The steps build on each other: the chooser is opened from the form pushed first, and the option
// is tapped in that chooser. The form is held outside the steps so that they share it, and each
// later use tests it, since the first step may have failed to build it.
void Tour::personalInformationSteps() {
    std::shared_ptr<KQPersonalInfoController> form;
    step("resume-personal-information", [&] {
        // Pushed as the resume overview pushes it, here from the "me" tab.
        form = personalInfoScene(KQPersonalInfoController::kScene);
        if (!pushOnMeTab(form)) return false;
        // A filled name stands for the loaded data. The field itself is tested first, because the
        // form may not have its outlets yet when the polling begins.
        const bool loaded = waitFor([&] { return form->name() && !form->name()->text().empty(); });
        driver_.settle(1);
        return loaded;
    });
    step("resume-personal-information-chooser", [&] {
        // The job-hunting status row opens its chooser.
        if (!form || !driver_.selectRow(form->tableView(), 0, 5)) return false;
        driver_.settle(1);
        return topScreenClassName() == "KQChooseWorkStateController";
    });
    step("resume-personal-information-chosen", [&] {
        if (!driver_.tapText("观望有好的机会再考虑")) return false;
        driver_.settle(1);
        // Both halves matter: the chooser has to have given way to the form, and the form has to
        // show the option that was tapped, not the one it was loaded with.
        return form && topScreenClassName() == "KQPersonalInfoController" &&
               form->workState()->text() == "观望有好的机会再考虑";
    });
    // Saved as a person would, so that the resume overview shows the choice.
    step("resume-personal-information-saved", [&] { return form && formSaved(*form); });
    // The later segments start from the "me" page again.
    form.reset();
    // The tour's own reference was dropped just before, so it doesn't keep the form alive once the
    // pop takes it off the stack.
    if (auto navigation = driver_.navigationController()) navigation->popToRootViewControllerAnimated(false);
    driver_.settle(1.5);
}

// Every step works on the screen that the one before it left showing, so their order is fixed.
// Controls are looked up by label at the moment of use, as the screens change in between.
void Tour::seekerRegistrationSteps() {
    freshLaunch("fresh-launch-registration");
    walkWelcomePages();
    // typeText takes no target, so the field has to be tapped first to receive the text. The chain
    // stops at the first failure, and nothing is typed when the field is missing or can't be
    // tapped.
    auto typeInto = [&](const char* outlet, const std::string& text) {
        auto view = driver_.findByAccessibilityLabel(outlet, true);
        return view && driver_.tap(view) && driver_.typeText(text);
    };
    auto tapOutlet = [&](const char* outlet) {
        auto view = driver_.findByAccessibilityLabel(outlet, true);
        return view && driver_.tap(view);
    };
    step("registration-phone-and-code", [&] {
        if (!driver_.tapText("登录")) return false;
        driver_.settle(1);
        if (!tapOutlet("fastRegister")) return false;
        driver_.settle(1);
        if (!tapOutlet("personalRegister")) return false;
        driver_.settle(1);
        // The number has to be in its field before the code is asked for; a failed entry leaves
        // the button untouched.
        if (!typeInto("account", freshPhoneNumber()) || !tapOutlet("verifyBtn")) return false;
        // Any HUD text ends the wait, whatever it says; it is taken as the sign that the request
        // for the code has had its answer.
        if (!waitFor([&] { return !driver_.hudTexts().empty(); })) return false;
        driver_.settle(2);
        return typeInto("verifyNum", kDemoSmsCode);
    });
    step("registration-password", [&] {
        if (!tapOutlet("nextBtn")) return false;
        if (!waitFor([&] { return topScreenClassName() == "KQRegisterViewController2"; })) return false;
        driver_.settle(1);
        return typeInto("passwd", kSeekerPassword) && typeInto("passwd2", kSeekerPassword);
    });
    std::shared_ptr<KQPersonalInfoController> form;
    step("registration-personal-information", [&] {
        if (!tapOutlet("register")) return false;
        // Each poll assigns form anew from the bottom of the navigation stack, so the form counts
        // only once it is the root screen. If the wait runs out, form is left null, which the
        // later steps test for.
        const bool landed = waitFor([&] {
            auto navigation = driver_.navigationController();
            form = navigation && !navigation->viewControllers().empty()
                       ? std::dynamic_pointer_cast<KQPersonalInfoController>(
                             navigation->viewControllers().front())
                       : nullptr;
            return form != nullptr;
        });
        driver_.settle(1.5);
        // landed comes first because form is null whenever it is false.
        return landed && form->isFromRegister();
    });
    step("registration-personal-information-filled", [&] {
        if (!form || !typeInto("name", "陈思远")) return false;
        // What the pickers would have put there.
        form->birthDay()->setText("1998-09-12");
        // The pickers are not run, so the text on screen and the value in info are both set by
        // hand, here and for the two places below. Setting one alone would leave the form showing
        // something other than what it holds.
        form->info().Birthday = "1998-09-12";
        form->rootLiving()->setText("广东省-广州市-天河区");
        form->info().NativeLand = "广东省-广州市-天河区";
        form->living()->setText("广东省-深圳市-罗湖区");
        form->info().Living = "广东省-深圳市-罗湖区";
        // The choosers, as a person picks them.
        const struct {
            int row;
            const char* option;
        } chosen[] = {{5, "目前正在找工作"}, {7, "应届毕业生"}, {8, "本科"}};
        // Each pass opens a chooser from its row and picks by the visible text, so {8, "本科"}
        // selects row 8 and then taps 本科. The pause after the tap lets the form return before the
        // next row is selected.
        for (const auto& choice : chosen) {
            if (!driver_.selectRow(form->tableView(), 0, choice.row)) return false;
            driver_.settle(1);
            if (!driver_.tapText(choice.option)) return false;
            driver_.settle(1);
        }
        form->tableView()->scrollToRowAtIndexPath({0, 0}, ui::TableViewScrollPosition::Top, false);
        driver_.settle(1);
        // Education is the last of the three choices, so its text shows that the loop reached its
        // end.
        return topScreenClassName() == "KQPersonalInfoController" && form->education()->text() == "本科";
    });
    step("registration-personal-information-foot", [&] {
        if (!form) return false;
        // Down to the self-introduction, the secrecy switch and the foot button.
        auto table = form->tableView();
        // The furthest offset is the content height less the visible height: 1200 in a table of
        // 700 gives 500. A form shorter than the table would give a negative offset, which is
        // raised to 0.
        const double bottom = std::max(0.0, table->contentSize().height - table->bounds().height());
        table->setContentOffset({0, bottom});
        driver_.settle(1);
        return driver_.findByAccessibilityLabel("next", true) != nullptr;
    });
    step("registration-job-intention", [&] {
        auto next = driver_.findByAccessibilityLabel("next", true);
        if (!form || !next || !driver_.tap(next)) return false;
        const bool shown = waitFor([&] { return topScreenClassName() == "KQMyIntensionController"; });
        driver_.settle(1.5);
        return shown;
    });
    form.reset();
    // Looks the screen up afresh for each step and gives nullptr when another screen is on top, so
    // no reference to it is kept between steps.
    auto intention = [&] {
        auto navigation = driver_.navigationController();
        return std::dynamic_pointer_cast<KQMyIntensionController>(navigation ? navigation->topViewController()
                                                                             : nullptr);
    };
    step("registration-job-intention-filled", [&] {
        auto screen = intention();
        if (!screen || !screen->isFromRegister()) return false;
        // What the pickers and the class chooser would have put there.
        screen->workType()->setText("全职");
        screen->area()->setText("广东省-深圳市");
        screen->position()->setText("珠宝设计师");
        screen->salary()->setText("6000");
        screen->danwei()->setText("元/月");
        screen->time()->setText("即时");
        driver_.settle(1);
        return screen->saveButton() != nullptr;
    });
    step("registration-tab-bar", [&] {
        auto screen = intention();
        // The save button is tapped directly through the screen's outlet; success is judged by the
        // tab bar having loaded, not by the tap.
        if (!screen || !screen->saveButton() || !driver_.tap(screen->saveButton())) return false;
        return tabBarLoaded();
    });
}

}  // namespace kqx::app
