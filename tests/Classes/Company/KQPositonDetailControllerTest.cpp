/*
 * Drives the detail screen of one position: what it draws, and how a deletion confirmed in its
 * alert plays out. The tests push it either over a plain screen with a hand-made item or over the
 * real list with that list's first row. A successful deletion pops the screen, and the list below
 * then drops the row without loading again; a cancelled, refused or unanswered one leaves the
 * detail on top. Requests are counted and read from the fixture's backend, so the tests wait for
 * its answers to land before they compare.
 */
#include "Classes/Company/KQPositonDetailController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/Jobs/KQFuliView.h"
#include "Classes/Kit/models/KQSearResultModel.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "tests/Classes/Company/CompanyPositionsTesting.h"

namespace {

using kqx::testing::CompanyPositionsTest;

class KQPositonDetailControllerTest : public CompanyPositionsTest {
  protected:
    std::shared_ptr<KQPositonDetailController> pushDetail(std::shared_ptr<KQSearResultModel> model) {
        auto detail = std::make_shared<KQPositonDetailController>();
        detail->setModel(std::move(model));
        return push(detail);
    }
    // The first list row as a position list item, by property name, pushed above the list.
    std::shared_ptr<KQPositonDetailController> pushFirstRow(KQPositonManageController& list) {
        // Builds a new item from the list's record, so the screen shares no object with the list.
        // Needs a list with at least one row.
        return pushDetail(std::make_shared<KQSearResultModel>(list.dataArr()[0]->searResultModel()));
    }
    static std::shared_ptr<KQSearResultModel> item(const std::string& welfare, const std::string& duties = "") {
        auto model = std::make_shared<KQSearResultModel>();
        model->ID = "42";
        model->Welfare = welfare;
        model->JobDescription = duties;
        model->Requirements = "细心";
        return model;
    }
    // Taps delete, waits for the alert and presses the given button, stopping with false at the
    // first step that fails. It doesn't wait for an answer; the caller does.
    bool confirmDeletion(const std::string& button) {
        if (!driver.tapText("删除")) return false;
        if (!waitForAlert(KQPositonDetailController::kConfirmText)) return false;
        return driver.pressAlertButton(button);
    }
};

TEST_F(KQPositonDetailControllerTest, ShowsTheSummaryTagsAndTexts) {
    show(std::make_shared<ui::ViewController>());
    struct Case {
        const char* welfare;
        double tagsHeight;
    };
    // Three tags give a height of 30 and a fourth raises it to 55, so the tag view must follow its
    // content.
    for (const Case& c : {Case{"五险一金,包住,包吃,年终奖", 55}, Case{"五险一金,包住,包吃", 30}}) {
        SCOPED_TRACE(c.welfare);
        auto detail = pushDetail(item(c.welfare, "第一行$@$第二行"));
        EXPECT_EQ(detail->title(), "职位信息");
        EXPECT_NE(detail->zwScrollView(), nullptr);
        EXPECT_FALSE(detail->zwScrollView()->showsVerticalScrollIndicator);
        auto fuli = driver.findByAccessibilityLabel("fuliView");
        ASSERT_NE(fuli, nullptr);
        EXPECT_DOUBLE_EQ(fuli->frame().height(), c.tagsHeight);
        auto duties = std::dynamic_pointer_cast<ui::Label>(driver.findByAccessibilityLabel("岗位职责Text"));
        ASSERT_NE(duties, nullptr);
        // The "$@$" in the duties is a line break in the stored text and must not be shown as
        // such.
        EXPECT_EQ(duties->text(), "第一行\n第二行");
        EXPECT_EQ(duties->numberOfLines(), 0);
        EXPECT_NE(driver.findByAccessibilityLabel("任职资格Text"), nullptr);
        // Leaves the screen before the next pass, so the lookups by label can't find the views of
        // this one.
        ASSERT_TRUE(driver.tapBack());
    }
}

TEST_F(KQPositonDetailControllerTest, CancellingSendsNothing) {
    auto list = openList();
    pushFirstRow(*list);
    ASSERT_TRUE(confirmDeletion("取消"));
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(requestCount("DeleteJobOffers"), 0u);
    EXPECT_EQ(topClassName(), "KQPositonDetailController");
}

TEST_F(KQPositonDetailControllerTest, ADeletionReturnsToTheListWhichDropsTheRow) {
    auto list = openList();
    // Taken after the first load, so an equal count at the end proves the list removed the row by
    // itself.
    const size_t loads = requestCount("GetJobOffers");
    pushFirstRow(*list);
    ASSERT_TRUE(confirmDeletion("确定"));
    ASSERT_TRUE(waitFor([&] { return topClassName() == "KQPositonManageController"; }));
    ASSERT_TRUE(allAnswersLanded());
    auto sent = backend->lastRequest("DeleteJobOffers");
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(kqx::testing::headerOrder(*sent, {"userId", "userPwd", "ID"}),
              (std::vector<std::string>{"userId", "userPwd", "ID"}));
    EXPECT_EQ(sent->valueOr("ID"), kNewest);
    EXPECT_EQ(list->dataArr().size(), 99u);
    EXPECT_EQ(sectionOf(*list, kNewest), -1);
    EXPECT_EQ(requestCount("GetJobOffers"), loads);
}

// The deletion's write-back asks what the screen below is: above a plain screen it writes
// nothing and only goes back.
TEST_F(KQPositonDetailControllerTest, ADeletionAboveAnotherScreenOnlyGoesBack) {
    show(std::make_shared<ui::ViewController>());
    pushDetail(item("包住"));
    // Position 42 comes from item() and not from the demo data, so a fixed success is answered for
    // it.
    backend->handle("MemberContacts", "DeleteJobOffers",
                    [](const sandbox::BackendRequest&) { return sandbox::envelope("1", ""); });
    ASSERT_TRUE(confirmDeletion("确定"));
    ASSERT_TRUE(waitFor([&] { return topClassName() == "ViewController"; }));
    EXPECT_EQ(driver.navigationController()->viewControllers().size(), 1u);
}

TEST_F(KQPositonDetailControllerTest, ARefusedOrFailedDeletionStays) {
    auto list = openList();
    pushFirstRow(*list);
    refuse("MemberContacts", "DeleteJobOffers", "职位不存在或已删除");
    ASSERT_TRUE(confirmDeletion("确定"));
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(topClassName(), "KQPositonDetailController");
    EXPECT_FALSE(driver.hasText("正在删除职位"));
    // Had the flag been set, the list would drop a position that still exists as soon as it was
    // shown again.
    EXPECT_FALSE(list->isNeedDelete());

    // Goes on with the same screen, so this also shows that a deletion can be tried again after a
    // refusal.
    failToAnswer("MemberContacts", "DeleteJobOffers");
    ASSERT_TRUE(confirmDeletion("确定"));
    EXPECT_TRUE(waitForHud("获取数据失败，请检查您的网络设置"));
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(topClassName(), "KQPositonDetailController");
    EXPECT_EQ(list->dataArr().size(), 100u);
}

}  // namespace
