// The posting form as the posted positions open it, against the demo backend: changed through
// its choosers and saved, back on the reloaded list.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Classes/Company/KQChooseEduController2.h"
#include "Classes/Company/KQXAddWorkController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "tests/Classes/Company/CompanyPositionsTesting.h"

namespace {

class KQPositionPostingTest : public kqx::testing::CompanyPositionsTest {
  protected:
    void SetUp() override {
        CompanyPositionsTest::SetUp();
        KQXAddWorkController::registerScenes();
    }
    std::shared_ptr<KQXAddWorkController> topForm() {
        return std::dynamic_pointer_cast<KQXAddWorkController>(
            driver.navigationController()->topViewController());
    }
};

// The list used to make the form without its storyboard, whose rows then found no chooser to
// open: the form it opens reaches its choosers.
TEST_F(KQPositionPostingTest, AChangeSavedThroughTheFormShowsOnTheListOnReturn) {
    auto list = openList();
    const int section = sectionOf(*list, kNewest);
    ASSERT_GE(section, 0);
    ASSERT_TRUE(driver.tap(cellAt(*list, section)->editPositonBtn()));
    driver.settle();
    auto form = topForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->positionName()->text(), list->dataArr()[size_t(section)]->PostName);

    ASSERT_TRUE(driver.selectRow(form->tableView(), 0, KQXAddWorkController::kEduRow));
    driver.settle();
    auto education =
        std::dynamic_pointer_cast<KQChooseEduController2>(driver.navigationController()->topViewController());
    ASSERT_NE(education, nullptr);
    ASSERT_TRUE(driver.selectRow(education->tableView(), 0, 5));
    driver.settle();
    ASSERT_EQ(topForm(), form);
    EXPECT_EQ(form->edu()->text(), "本科");
    ASSERT_TRUE(driver.tap(form->positionName()));
    ASSERT_TRUE(driver.clearText());
    ASSERT_TRUE(driver.typeText("高级抛光工"));
    // The demo company's numbers carry hyphens, which the form refuses. Its field lies under the
    // keyboard: the form is dragged up to it first.
    ASSERT_TRUE(driver.scrollIntoReach(form->phone()));
    ASSERT_TRUE(driver.tap(form->phone()));
    ASSERT_TRUE(driver.clearText());
    ASSERT_TRUE(driver.typeText("13900139000"));
    form->view()->endEditing(true);

    const size_t loads = requestCount("GetJobOffers");
    form->submit();
    ASSERT_TRUE(waitForAlert(KQXAddWorkController::kPostedText));
    ASSERT_TRUE(driver.pressAlertButton("好的"));
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(topClassName(), "KQPositonManageController");
    EXPECT_EQ(requestCount("GetJobOffers"), loads + 1);
    const int changed = sectionOf(*list, kNewest);
    ASSERT_GE(changed, 0);
    EXPECT_EQ(list->dataArr()[size_t(changed)]->PostName, "高级抛光工");
    EXPECT_EQ(list->dataArr()[size_t(changed)]->AcademicRequirements, "本科");
}

}  // namespace
