// The tour's walk through the position search form of the signed-in seeker: the form pushed on
// the search tab, the area picker over it, the time screen, and the form again with the chosen
// area and time; the same choices on any search form.
#include "app/Tour.h"

#include <memory>
#include <string>

#include "Classes/Jobs/KQChoosePublicTimeController.h"
#include "Classes/Jobs/KQSearchPositionController.h"
#include "Classes/Kit/forms/KKAreaPicker.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"

namespace kqx::app {

namespace {

// Tabs count from zero, so this is the second one.
constexpr size_t kSearchTab = 1;

// The picker is looked for among the direct subviews of the key window, not inside the form's
// view. One that is on its way out still sits there, so it is skipped by its hiding state.
std::shared_ptr<KKAreaPicker> shownAreaPicker() {
    auto* window = ui::testing::Driver::keyWindow();
    if (!window) return nullptr;
    for (const auto& view : window->subviews())
        if (auto picker = std::dynamic_pointer_cast<KKAreaPicker>(view); picker && !picker->isHiding())
            return picker;
    return nullptr;
}

// Turns the wheel to the first row with exactly this title, through the call that stands for a
// user's own turn. When no row matches, the wheel stays where it was and the result is false.
bool pick(KKAreaPicker& picker, int component, const std::string& title) {
    auto& wheel = *picker.picker;
    for (int row = 0; row < wheel.numberOfRowsInComponent(component); ++row) {
        if (wheel.titleForRow(row, component) != title) continue;
        wheel.selectRowByUser(row, component);
        return true;
    }
    return false;
}

}  // namespace

void Tour::searchFormSteps() {
    // Held weakly so that the navigation stack alone decides how long the form lives. Once it is
    // gone, lock gives null and the step that asks for it fails instead of using a dead screen.
    std::weak_ptr<KQSearchPositionController> weakForm;
    step("search-form", [&] {
        if (!selectTab(kSearchTab)) return false;
        auto navigation = driver_.navigationController();
        auto board = ui::Storyboard::storyboardWithName(KQSearchPositionController::kStoryboard);
        auto form = std::dynamic_pointer_cast<KQSearchPositionController>(
            board ? board->instantiateViewControllerWithIdentifier(KQSearchPositionController::kScene)
                  : nullptr);
        if (!navigation || !form) return false;
        weakForm = form;
        navigation->pushViewController(form, true);
        driver_.settle(1);
        // No field is tapped first and typeText takes no target, so the form has to hold the focus
        // already when it appears.
        driver_.typeText("黄金");
        // The results walked before this left their search in the history, with its clear button.
        return topScreenClassName() == "KQSearchPositionController" && driver_.hasText("清空搜索记录");
    });
    // The form is passed as a function, so it is looked up when a step needs it. The prefix makes
    // names such as search-form-area-picker.
    searchFormChoiceSteps("search-form", [&] { return std::shared_ptr<KQSearchFormController>(weakForm.lock()); });
    // The later segments start from the search tab's root again.
    if (auto navigation = driver_.navigationController()) navigation->popToRootViewControllerAnimated(false);
    driver_.settle(1);
}

// The form must be on top when this begins. The three steps are one chain: the first leaves the
// picker open, the second starts from that picker and leaves the time screen open, and the third
// picks there and returns to the form.
void Tour::searchFormChoiceSteps(const std::string& prefix,
                                 const std::function<std::shared_ptr<KQSearchFormController>()>& form) {
    step(prefix + "-area-picker", [&] {
        auto area = driver_.findByAccessibilityLabel("areaRow");
        if (!area || !driver_.tap(area)) return false;
        driver_.settle(1);
        auto picker = shownAreaPicker();
        // The province is chosen before the city, and the city is not tried if the province isn't
        // on its wheel.
        return picker && pick(*picker, 0, "广东省") && pick(*picker, 1, "深圳市") &&
               driver_.hasText("省市区选择");
    });
    step(prefix + "-time-screen", [&] {
        auto picker = shownAreaPicker();
        // The picker from the step before is still up, so its toolbar is used before the form's
        // next row is tapped.
        if (!picker || !driver_.tap(picker->toolbar()->viewForItem(4))) return false;
        driver_.settle(1);
        auto time = driver_.findByAccessibilityLabel("publicTimeRow");
        if (!time || !driver_.tap(time)) return false;
        driver_.settle(1);
        return topScreenClassName() == "KQChoosePublicTimeController" && driver_.hasText("近两月");
    });
    step(prefix + "-time-chosen", [&] {
        auto navigation = driver_.navigationController();
        auto times = std::dynamic_pointer_cast<KQChoosePublicTimeController>(
            navigation ? navigation->topViewController() : nullptr);
        // Row 2 counts from zero, the third row, and is expected to be 近一周, as the check on the
        // form below shows.
        if (!times || !driver_.selectRow(times->tableView(), 0, 2)) return false;
        driver_.settle(1);
        auto shown = form();
        // Compares the screens themselves, so another form of the same class would not pass. The
        // area chosen two steps earlier is checked here too, joined by a hyphen.
        return shown && navigation->topViewController() == shown && shown->publicTime()->text() == "近一周" &&
               shown->area()->text() == "广东省-深圳市";
    });
}

}  // namespace kqx::app
