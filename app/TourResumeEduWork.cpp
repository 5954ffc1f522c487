// The tour's walk through the signed-in seeker's education and work experience and the
// signature: each list pushed on the "me" tab as the resume overview pushes it, an education
// entry's edit form, the work list's add form with a month picked, and the signature editor.
#include "app/Tour.h"

#include "Classes/Kit/forms/KKDateTimePicker.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "Classes/Resume/KQEduTableViewController.h"
#include "Classes/Resume/KQResumeEntryForm.h"
#include "Classes/Resume/KQSignatureController.h"
#include "Classes/Resume/KQWorkExperienceController.h"
#include "platform/net/HttpEngine.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toolbar.h"

namespace kqx::app {

namespace {

// Gives null when the storyboard is not found or when the scene is not an entry list, so one
// function serves both the education and the work scene.
std::shared_ptr<KQResumeEntryList> entryList(const std::string& scene) {
    auto board = ui::Storyboard::storyboardWithName(KQResumeEntryList::kStoryboard);
    return std::dynamic_pointer_cast<KQResumeEntryList>(board ? board->instantiateViewControllerWithIdentifier(scene)
                                                              : nullptr);
}

}  // namespace

void Tour::resumeEduWorkSteps() {
    // The list shown last. Each listShows call replaces it, and it is weak so that popping to the
    // root lets the page go.
    std::weak_ptr<KQResumeEntryList> list;
    // Waits for no transfers and for the exact number of rows together: the network can also be
    // idle before the request has started, and the row count rules that out. The comma expression
    // settles the screen and then yields true, so it runs only after the wait has succeeded.
    auto listShows = [&](const std::string& scene, int rows) {
        auto page = entryList(scene);
        list = page;
        return pushOnMeTab(page) && waitFor([&] {
                   return net::HttpEngine::shared().transfersUnderWay() == 0 &&
                          page->tableView()->numberOfRowsInSection(0) == rows;
               }) && (driver_.settle(1), true);
    };
    // The edit and add forms share this base type, so the steps also compare the class name to
    // know which one opened.
    auto topForm = [&] {
        return std::dynamic_pointer_cast<KQResumeEntryForm>(driver_.navigationController()->topViewController());
    };
    auto backToRoot = [&] {
        if (auto navigation = driver_.navigationController()) navigation->popToRootViewControllerAnimated(false);
        driver_.settle(1);
    };

    // The counts are the demo seeker's stored entries, two here and three for work. The walk only
    // looks at the forms and does not save them, so the counts hold on the next run.
    step("education-list", [&] { return listShows(KQEduTableViewController::kScene, 2); });
    step("education-edit-form", [&] {
        auto page = list.lock();
        if (!page || !driver_.selectRow(page->tableView(), 0, 0)) return false;
        driver_.settle(1);
        auto form = topForm();
        // Text in the first field shows that the form was filled from the chosen entry and did not
        // open blank.
        return form && form->className() == "KQEditEduController" && !form->rowField(0)->text().empty();
    });
    backToRoot();

    step("work-list", [&] { return listShows(KQWorkExperienceController::kScene, 3); });
    step("work-add-form", [&] {
        auto add = driver_.findByAccessibilityLabel("add");
        if (!add || !driver_.tap(add)) return false;
        driver_.settle(1);
        auto form = topForm();
        if (!form || form->className() != "KQAddExperienceController") return false;
        if (!driver_.selectRow(form->tableView(), 0, 0)) return false;
        driver_.settle(1);
        // The picker is looked up by class name across the screen, since the form offers the tour
        // no handle to it.
        auto picker = std::dynamic_pointer_cast<KKDateTimePicker>(driver_.findByClassName("KKDateTimePicker", true));
        // The picker is not turned first, so the month taken is the one it opens on. The form's
        // start time must then hold a text.
        if (!picker || !driver_.tap(picker->toolbar()->viewForItem(4))) return false;
        driver_.settle(1);
        return !form->startTime()->text().empty();
    });
    backToRoot();

    step("signature", [&] {
        auto editor = std::make_shared<KQSignatureController>();
        // The editor has to take the keyboard focus by itself, as nothing here taps its text view.
        return pushOnMeTab(editor) && editor->textView() && editor->textView()->isFirstResponder();
    });
    backToRoot();
}

}  // namespace kqx::app
