// The tour's walk through the posting form, from the demo company's position list: the first
// position opened for a change, its welfare and salary units, then a new position with the
// company's contact defaults, filled through its choosers and posted, back on the reloaded list.
#include "app/Tour.h"

#include <algorithm>

#include "Classes/Company/KQChooseFuliController.h"
#include "Classes/Company/KQChooseJobTypeController.h"
#include "Classes/Company/KQChooseSalaryController.h"
#include "Classes/Company/KQChooseTimeController.h"
#include "Classes/Company/KQPositonManageController.h"
#include "Classes/Company/KQWorkMangewCell.h"
#include "Classes/Company/KQXAddWorkController.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "Classes/Kit/models/KQPositionInfoModel.h"
#include "Classes/Resume/KQChoosePositionController.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

namespace kqx::app {

namespace {

// The class and title of the new position, which its duties below describe.
constexpr const char* kPostedClass = "起版制作";
// Looked up in the second list, which opens when kPostedClass is chosen in the first. Both are
// matched by exact name, so a renamed entry fails the step.
constexpr const char* kPostedTitle = "执模工";

// Null both when there is no navigation controller and when the top screen is of another class, so
// the steps use it to check where they are as well as to reach the screen.
template <class Screen>
std::shared_ptr<Screen> topAs(ui::testing::Driver& driver) {
    auto navigation = driver.navigationController();
    return std::dynamic_pointer_cast<Screen>(navigation ? navigation->topViewController() : nullptr);
}

}  // namespace

// Must be called with the position list on top, as companyPositionsSteps leaves it; otherwise
// positions is empty and the first step fails. There are two passes over the form, first a change
// that is left unsaved, then a new position that is posted.
void Tour::companyPostingFormSteps() {
    std::weak_ptr<KQPositonManageController> positions = topAs<KQPositonManageController>(driver_);
    std::weak_ptr<KQXAddWorkController> form;
    // Locks at the moment of the call, so it follows form when the second pass puts another form
    // there.
    auto page = [&] { return form.lock(); };
    // Types into a field of the form, replacing what it holds, then taps beside the field on its
    // row: a row's tap ends the editing, and the keyboard goes.
    auto typeInto = [this](const std::shared_ptr<ui::TextField>& field, const std::string& text) {
        // The field is tapped first so that it has the keyboard, then emptied, then typed into.
        // The first of these to fail ends the attempt.
        if (!field || !driver_.tap(field) || !driver_.clearText() || !driver_.typeText(text)) return false;
        // Climbs from the field to the table cell around it, whose blank part is tapped. A field
        // outside any cell ends at null and fails.
        std::shared_ptr<ui::View> row = field;
        while (row && !std::dynamic_pointer_cast<ui::TableViewCell>(row)) row = row->superview();
        if (!row || !driver_.tapBlank(row)) return why("nothing beside the field took a tap");
        driver_.settle(0.3);
        // A field that still has the focus counts as a failure, even though its text went in.
        return !field->isFirstResponder() || why("the field kept the keyboard");
    };
    // True says only that the row was selected. Each caller checks for itself which chooser came
    // up.
    auto selectFormRow = [this, &page](int row) {
        auto screen = page();
        if (!screen || !driver_.selectRow(screen->tableView(), 0, row)) return false;
        driver_.settle(1);
        return true;
    };
    // Compares the screen itself and not just its class, so only the form opened in this pass
    // counts as being back.
    auto backOnForm = [this, &page] {
        auto screen = page();
        return screen && topAs<KQXAddWorkController>(driver_) == screen;
    };

    step("posting-form-change", [&] {
        auto list = positions.lock();
        auto table = list ? list->tableView() : nullptr;
        auto cell = table ? std::dynamic_pointer_cast<KQWorkMangewCell>(table->cellForRowAtIndexPath({0, 0}))
                          : nullptr;
        // The cell's own button is tapped, not the row: selecting a row of this list opens the
        // preview seekers see.
        if (!cell || !driver_.tap(cell->editPositonBtn())) return false;
        driver_.settle(1);
        auto screen = topAs<KQXAddWorkController>(driver_);
        form = screen;
        // Three signs tell a change from a new posting: isAdd is false, the name is that of the
        // list's first row, and the button speaks of updating.
        return screen && !screen->isAdd() && screen->positionName()->text() == list->dataArr()[0]->PostName &&
               screen->submitBtn()->currentTitle() == "更新职位";
    });
    step("posting-form-welfare", [&] {
        if (!selectFormRow(KQXAddWorkController::kFuliRow)) return false;
        auto chooser = topAs<KQChooseFuliController>(driver_);
        // The position's present welfare should come already selected, so a first position without
        // any would fail here.
        return chooser && std::any_of(chooser->btns().begin(), chooser->btns().end(),
                                      [](const auto& button) { return button->isSelected(); });
    });
    step("posting-form-welfare-chosen", [&] {
        auto chooser = topAs<KQChooseFuliController>(driver_);
        if (!chooser) return false;
        // Tapped only while unselected, so a welfare that is already chosen stays chosen. Either
        // way the form must show it after saving.
        for (const auto& button : chooser->btns())
            if (!button->isSelected() && button->currentTitle() == "年终奖") driver_.tap(button);
        auto save = chooser->navigationItem().rightBarButtonItem();
        if (!save) return false;
        // The bar item's action is called directly, with the item as its argument, instead of
        // being tapped on screen.
        save->action(*save);
        driver_.settle(1);
        auto screen = page();
        return backOnForm() && screen->fuli()->text().find("年终奖") != std::string::npos;
    });
    step("posting-form-salary-units", [&] {
        auto screen = page();
        if (!screen || !driver_.tap(screen->salaryUnit())) return false;
        driver_.settle(1);
        return topAs<KQChooseSalaryController>(driver_) != nullptr && driver_.hasText("元/年");
    });
    step("posting-form-salary-unit-chosen", [&] {
        auto units = topAs<KQChooseSalaryController>(driver_);
        // The unit is chosen by its place in the list: row 3 has to be 元/年, which the form's text
        // confirms below.
        if (!units || !driver_.selectRow(units->tableView(), 0, 3)) return false;
        driver_.settle(1);
        auto screen = page();
        return backOnForm() && screen->salaryUnit()->text() == "元/年";
    });
    // The change is left unsaved: back on the list.
    step("posting-form-left", [&] {
        if (!driver_.tapBack()) return false;
        driver_.settle(1);
        return topAs<KQPositonManageController>(driver_) != nullptr;
    });

    step("posting-form-new", [&] {
        auto list = positions.lock();
        auto add = list ? list->navigationItem().rightBarButtonItem() : nullptr;
        if (!add) return false;
        add->action(*add);
        driver_.settle(1);
        auto screen = topAs<KQXAddWorkController>(driver_);
        // From here on page() means the new form and no longer the one left unsaved.
        form = screen;
        // Only the location is waited for. The telephone and the address are read straight after
        // it, so they must be filled by the time it is.
        return screen && screen->isAdd() && waitFor([&] { return !screen->location()->text().empty(); }) &&
               !screen->phone()->text().empty() && !screen->rootAddress()->text().empty();
    });
    // Declared outside the steps because the next one sets it and the last one looks for it in the
    // list. It holds the chosen title, not the class above it.
    std::string chosenClass;
    step("posting-form-position-classes", [&] {
        if (!selectFormRow(KQXAddWorkController::kPositionTypeRow)) return false;
        auto classes = topAs<KQChoosePositionController>(driver_);
        if (!classes || !waitFor([&] { return !classes->dataArr().empty(); })) return false;
        driver_.settle(0.5);
        // The class and title the posting's duties describe (the finishing of gold pieces).
        auto indexOf = [](const auto& rows, const char* name) {
            for (size_t i = 0; i < rows.size(); ++i)
                if (rows[i].name == name) return static_cast<int>(i);
            return -1;
        };
        const int classRow = indexOf(classes->dataArr(), kPostedClass);
        if (classRow < 0 || !driver_.selectRow(classes->tableView(), 0, classRow)) return why("no class of the trade");
        driver_.settle(1);
        auto leaves = topAs<KQChoosePositionController>(driver_);
        // Both levels are shown by the same controller class, so the second must be a different
        // object; otherwise the first list is still on top.
        if (!leaves || leaves == classes || leaves->dataArr().empty()) return false;
        const int leafRow = indexOf(leaves->dataArr(), kPostedTitle);
        if (leafRow < 0) return why("no title of the trade");
        chosenClass = kPostedTitle;
        if (!driver_.selectRow(leaves->tableView(), 0, leafRow)) return false;
        driver_.settle(1);
        // Choosing the title fills two fields of the form, the type and the name, and both must
        // carry it.
        auto screen = page();
        return backOnForm() && screen->positionType()->text() == chosenClass &&
               screen->positionName()->text() == chosenClass;
    });
    step("posting-form-job-type", [&] {
        if (!selectFormRow(KQXAddWorkController::kJobTypeRow)) return false;
        auto chooser = topAs<KQChooseJobTypeController>(driver_);
        if (!chooser || !driver_.selectRow(chooser->tableView(), 0, 0)) return false;
        driver_.settle(1);
        if (!selectFormRow(KQXAddWorkController::kWorkExperienceRow)) return false;
        auto years = topAs<KQChooseTimeController>(driver_);
        // Rows are chosen by place here too: row 0 of the job types gives 全职 and row 4 of the
        // years gives 3-4年. Both are checked at the end, once the form is back.
        if (!years || !driver_.selectRow(years->tableView(), 0, 4)) return false;
        driver_.settle(1);
        auto screen = page();
        return backOnForm() && screen->jobType()->text() == "全职" &&
               screen->workExperience()->text() == "3-4年";
    });
    step("posting-form-new-welfare", [&] {
        if (!selectFormRow(KQXAddWorkController::kFuliRow)) return false;
        auto chooser = topAs<KQChooseFuliController>(driver_);
        // The taps below use the buttons at 0 and 2, so there must be at least three.
        if (!chooser || chooser->btns().size() < 3) return false;
        driver_.tap(chooser->btns()[0]);
        driver_.tap(chooser->btns()[2]);
        auto save = chooser->navigationItem().rightBarButtonItem();
        if (!save) return false;
        save->action(*save);
        driver_.settle(1);
        return backOnForm() && !page()->fuli()->text().empty();
    });
    step("posting-form-filled", [&] {
        auto screen = page();
        if (!screen || !typeInto(screen->num(), "2") || !typeInto(screen->salaryStart(), "6000") ||
            !typeInto(screen->salaryEnd(), "9000"))
            return false;
        if (!driver_.tap(screen->salaryUnit())) return false;
        driver_.settle(1);
        auto units = topAs<KQChooseSalaryController>(driver_);
        // Row 2 is the monthly unit, where the change above took the yearly one at row 3.
        if (!units || !driver_.selectRow(units->tableView(), 0, 2)) return false;
        driver_.settle(1);
        // The company's telephone has a hyphen, which the form refuses: a mobile number instead.
        if (!backOnForm() || !typeInto(screen->phone(), "13900139000")) return false;
        // These two texts have several lines and are set directly, without the keyboard, after the
        // typed fields are done.
        screen->duty()->setText("负责黄金首饰的执模与抛光\n配合设计师完成样板");
        screen->requestion()->setText("两年以上执模经验\n细心耐心");
        auto table = screen->tableView();
        // Asks for the last point of the content: with a height of 1200 that is the strip from
        // 1199 to 1200. This brings the end of the form into view before the next step taps the
        // submit button.
        table->scrollRectToVisible(ui::Rect::make(0, table->contentSize().height - 1, 1, 1), false);
        driver_.settle(0.5);
        return screen->salaryUnit()->text() == "元/月" && screen->salaryStart()->text() == "6000";
    });
    step("posting-form-posted", [&] {
        auto screen = page();
        if (!screen || !driver_.tap(screen->submitBtn())) return false;
        return waitFor([&] { return driver_.hasText(KQXAddWorkController::kPostedText); });
    });
    step("posting-form-back-on-list", [&] {
        // The step before ends with the confirmation still up, and it has to be dismissed before
        // the list can be on top.
        if (!driver_.pressAlertButton("好的")) return false;
        driver_.settle(1);
        auto list = topAs<KQPositonManageController>(driver_);
        // The list can be back before its rows are reloaded, so it is asked repeatedly until one
        // of them bears the posted title.
        return list && waitFor([&] {
                   return std::any_of(list->dataArr().begin(), list->dataArr().end(),
                                      [&](const auto& row) { return row->PostName == chosenClass; });
               });
    });
}

}  // namespace kqx::app
