// The tour's walk through the demo company's own profile screens, after its positions: the
// company information screen with its certificate states, the introduction form it opens, the
// contact details and the qualification authentication, each pushed on the home tab as the
// company centre's rows will open them.
#include "app/Tour.h"

#include "Classes/Company/KQCompanyAuthenController.h"
#include "Classes/Company/KQCompanyInfoEditController.h"
#include "Classes/Company/KQCompanyIntroController.h"
#include "Classes/Company/KQContactController.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextField.h"

namespace kqx::app {

// Step bodies capture the locals below by reference, so step has to run each of them before this
// function returns.
void Tour::companyProfileSteps() {
    // Set by the first step and locked by backToInformation. Being weak, it doesn't keep a popped
    // screen alive, and the later steps then fail.
    std::weak_ptr<KQCompanyInfoEditController> information;
    // Yields null without a storyboard. The casts in the steps pass that null on, and the step
    // returns false.
    auto scene = [](const char* identifier) {
        auto board = ui::Storyboard::storyboardWithName(KQCompanyProfileForm::kStoryboard);
        return board ? board->instantiateViewControllerWithIdentifier(identifier) : nullptr;
    };
    // Pops whatever the step before pushed, so that the next form is pushed straight onto the
    // information screen and not onto another form. A false return also covers a missing
    // navigation controller, which is why callers use driver_.navigationController() unchecked
    // afterwards.
    auto backToInformation = [&] {
        auto navigation = driver_.navigationController();
        auto screen = information.lock();
        if (!navigation || !screen) return false;
        navigation->popToViewController(screen, true);
        driver_.settle(1);
        return topScreenClassName() == "KQCompanyInfoEditController";
    };

    step("company-information", [&] {
        auto screen = std::make_shared<KQCompanyInfoEditController>();
        information = screen;
        // The push alone doesn't pass the step: the company name must also have been filled in.
        return pushOnTab(0, screen) && waitFor([&] {
                   auto name = screen->label("CompanyName");
                   return name && !name->text().empty();
               });
    });
    step("company-introduction", [&] {
        if (!driver_.tap(driver_.findByAccessibilityLabel("editBaseInfo", true))) return false;
        driver_.settle(1);
        auto navigation = driver_.navigationController();
        // With no navigation controller the cast gets null and gives null, so form covers both
        // failures.
        auto form = std::dynamic_pointer_cast<KQCompanyIntroController>(navigation ? navigation->topViewController()
                                                                                   : nullptr);
        return form && waitFor([&] { return !form->name()->text().empty(); });
    });
    step("company-contact-details", [&] {
        if (!backToInformation()) return false;
        auto form = std::dynamic_pointer_cast<KQContactController>(scene(KQContactController::kScene));
        if (!form) return false;
        driver_.navigationController()->pushViewController(form, true);
        driver_.settle(1);
        return waitFor([&] { return !form->phone()->text().empty(); });
    });
    step("company-authentication", [&] {
        if (!backToInformation()) return false;
        auto screen = std::dynamic_pointer_cast<KQCompanyAuthenController>(scene(KQCompanyAuthenController::kScene));
        if (!screen) return false;
        driver_.navigationController()->pushViewController(screen, true);
        driver_.settle(1);
        return waitFor([&] { return !screen->name()->text().empty(); });
    });
    step("company-profile-done", [&] {
        if (!backToInformation()) return false;
        // Leaves the home tab at its root, with none of these screens on the stack.
        driver_.navigationController()->popToRootViewControllerAnimated(true);
        driver_.settle(1);
        return true;
    });
}

}  // namespace kqx::app
