// The tour's walk through the signed-in seeker's job intention: the form pushed on the "me" tab
// as the resume overview pushes it, the position classes and her trade's positions, the form
// again with the position she wishes for, and the form saved.
#include "app/Tour.h"

#include "Classes/Resume/KQChoosePositionController.h"
#include "Classes/Resume/KQMyIntensionController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace kqx::app {

namespace {

// The demo seeker is a designer: she looks through her own trade's positions and keeps the one
// she wishes for.
constexpr const char* kSeekersClass = "珠宝设计";
constexpr const char* kSeekersPosition = "珠宝设计师";

int rowNamed(const std::vector<KQChoosePositionController::Node>& rows, const char* name) {
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].name == name) return static_cast<int>(i);
    return -1;
}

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
        const int row = classes ? rowNamed(classes->dataArr(), kSeekersClass) : -1;
        if (row < 0 || !driver_.selectRow(classes->tableView(), 0, row)) return why("no class of her trade");
        driver_.settle(1);
        auto positions = chooserOnTop();
        if (!positions || positions == classes || rowNamed(positions->dataArr(), kSeekersPosition) < 0) return false;
        chosen = kSeekersPosition;
        return positions->title() == kSeekersClass;
    });
    step("job-intention-position-chosen", [&] {
        auto positions = chooserOnTop();
        const int row = positions ? rowNamed(positions->dataArr(), kSeekersPosition) : -1;
        if (row < 0 || !driver_.selectRow(positions->tableView(), 0, row)) return false;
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
