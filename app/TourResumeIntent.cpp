// The tour's walk through the signed-in seeker's job intention: the form pushed on the "me" tab
// as the resume overview pushes it, the position classes and one class's positions, the form
// again with the chosen position, and the form saved.
#include "app/Tour.h"

#include "Classes/Resume/KQChoosePositionController.h"
#include "Classes/Resume/KQMyIntensionController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace kqx::app {

namespace {

std::shared_ptr<KQMyIntensionController> intentionForm() {
    auto board = ui::Storyboard::storyboardWithName(KQMyIntensionController::kStoryboard);
    return std::dynamic_pointer_cast<KQMyIntensionController>(
        board ? board->instantiateViewControllerWithIdentifier(KQMyIntensionController::kScene) : nullptr);
}

}  // namespace

void Tour::resumeIntentSteps() {
    std::weak_ptr<KQMyIntensionController> form;
    auto chooserOnTop = [this]() {
        auto navigation = driver_.navigationController();
        return std::dynamic_pointer_cast<KQChoosePositionController>(navigation ? navigation->topViewController()
                                                                                : nullptr);
    };

    step("job-intention", [&] {
        auto page = intentionForm();
        form = page;
        return pushOnMeTab(page) && waitFor([&] { return !page->position()->text().empty(); });
    });
    step("position-classes", [&] {
        auto page = form.lock();
        if (!page || !driver_.selectRow(page->tableView(), 0, KQMyIntensionController::kPositionRow)) return false;
        driver_.settle(1);
        auto chooser = chooserOnTop();
        return chooser && waitFor([&] { return !chooser->dataArr().empty(); }) && driver_.hasText("选择职位");
    });
    std::string chosen;
    step("position-class-positions", [&] {
        auto classes = chooserOnTop();
        if (!classes || classes->dataArr().size() < 2 || !driver_.selectRow(classes->tableView(), 0, 1))
            return false;
        driver_.settle(1);
        auto positions = chooserOnTop();
        if (!positions || positions == classes || positions->dataArr().size() < 2) return false;
        chosen = positions->dataArr()[1].name;
        return positions->title() == classes->dataArr()[1].name;
    });
    step("job-intention-position-chosen", [&] {
        auto positions = chooserOnTop();
        if (!positions || !driver_.selectRow(positions->tableView(), 0, 1)) return false;
        driver_.settle(1);
        auto page = form.lock();
        return page && topScreenClassName() == page->className() && page->position()->text() == chosen;
    });
    // Saved as a person would, so that the resume overview shows the chosen position.
    step("job-intention-saved", [&] {
        auto page = form.lock();
        return page && formSaved(*page);
    });
    // The later segments start from the "me" tab's root again.
    if (auto navigation = driver_.navigationController()) navigation->popToRootViewControllerAnimated(false);
    driver_.settle(1);
}

}  // namespace kqx::app
