#include "Classes/Talent/KQSearchResumeResultController.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "Classes/Foundation/KQCustormNavigationController.h"
#include "Classes/Jobs/KQZhaopinSearchTextView.h"
#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "Classes/Kit/models/KQSearchHistory.h"
#include "Classes/Kit/models/KQSearchPositonModel.h"
#include "Classes/Kit/models/KQShaixuanModel.h"
#include "Classes/Kit/models/KQShowsSearchResults.h"
#include "Classes/Talent/KQSearchResumeController.h"
#include "platform/ui/Label.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

namespace {

using Text = std::optional<std::string>;

class KQSearchResumeResultControllerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        KQSearchResumeController::registerStoryboard();
        KQSearchResumeResultController::registerScene();
        window = std::make_shared<ui::Window>(ui::Rect::make(0, 0, 375, 667));
        window->makeKeyAndVisible();
    }

    // What a search screen of another subsystem does: makes the scene by name and hands it the
    // criteria through the interface, then pushes it.
    std::shared_ptr<ui::ViewController> openWith(std::shared_ptr<KQSearchPositonModel> criteria) {
        auto storyboard = ui::Storyboard::storyboardWithName("KQSearchResumeController");
        if (!storyboard) return nullptr;
        auto screen = storyboard->instantiateViewControllerWithIdentifier("KQSearchResumeResultController");
        auto* results = dynamic_cast<KQShowsSearchResults*>(screen.get());
        if (!results) return nullptr;
        results->setSearchModel(std::move(criteria));
        auto opener = std::make_shared<ui::ViewController>();
        window->setRootViewController(KQCustormNavigationController::withRootViewController(opener));
        driver.settle();
        driver.navigationController()->pushViewController(screen, true);
        driver.settle();
        return screen;
    }

    std::shared_ptr<ui::Window> window;
    ui::testing::Driver driver;
};

TEST_F(KQSearchResumeResultControllerTest, OpeningMakesTheHandedCriteriaTheResumeSearchsOwn) {
    struct Case {
        Text area;
        Text jobType;
        Text expectedArea;
    } cases[] = {
        {"广东-深圳-福田区", "全职", "福田区"},
        {"广东-深圳", "兼职", "深圳"},
        {"深圳", "不限", "深圳"},
        {"不限", std::nullopt, "不限"},
        {std::nullopt, "全职", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.area.value_or("(absent)"));
        auto criteria = std::make_shared<KQSearchPositonModel>();
        criteria->keyWord = "珠宝设计";
        criteria->area = c.area;
        criteria->jobType = c.jobType;
        criteria->SearchType = "2";
        criteria->SearchTypeName = "距离最近";

        auto screen = std::dynamic_pointer_cast<KQSearchResumeResultController>(openWith(criteria));
        ASSERT_NE(screen, nullptr);
        // The opener's own object carries the changes, so its next search starts from them.
        EXPECT_EQ(screen->searchModel(), criteria);
        EXPECT_EQ(criteria->area, c.expectedArea);
        EXPECT_EQ(criteria->SearchType, "1");
        EXPECT_EQ(criteria->SerachArea, "");
        EXPECT_EQ(criteria->keyWord, "珠宝设计");
        ASSERT_NE(screen->model(), nullptr);
        EXPECT_EQ(screen->model()->workType, c.jobType);
        EXPECT_EQ(screen->model()->MonPayroll, "0");
        EXPECT_EQ(screen->model()->DayPayroll, "0");
        EXPECT_EQ(screen->model()->HourPayroll, "0");
    }
}

TEST_F(KQSearchResumeResultControllerTest, HandingOverOnlyKeepsTheCriteriaUntilTheScreenLoads) {
    auto criteria = std::make_shared<KQSearchPositonModel>();
    criteria->area = "广东-深圳";
    KQSearchResumeResultController screen;
    screen.setSearchModel(criteria);
    EXPECT_EQ(criteria->area, "广东-深圳");
    EXPECT_FALSE(criteria->SearchType.has_value());
    EXPECT_EQ(screen.model(), nullptr);
}

TEST_F(KQSearchResumeResultControllerTest, ShowsThatTheResumeSearchComesLaterBelowThePlaceOfTheSearchField) {
    auto criteria = std::make_shared<KQSearchPositonModel>();
    auto screen = std::dynamic_pointer_cast<KQSearchResumeResultController>(openWith(criteria));
    ASSERT_NE(screen, nullptr);
    EXPECT_NE(dynamic_cast<KQAllowGuestAccess*>(screen.get()), nullptr);
    EXPECT_TRUE(driver.hasText("简历搜索即将开放"));
    auto host = screen->searchFieldHost();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->frame().minY(), 0);
    EXPECT_EQ(host->frame().width(), screen->view()->bounds().width());
    EXPECT_GE(screen->notice()->frame().minY(), host->frame().maxY());
}

TEST_F(KQSearchResumeResultControllerTest, HostsTheKeywordFieldInTheNavigationBar) {
    auto criteria = std::make_shared<KQSearchPositonModel>();
    criteria->keyWord = "珠宝设计";
    auto screen = std::dynamic_pointer_cast<KQSearchResumeResultController>(openWith(criteria));
    ASSERT_NE(screen, nullptr);
    auto field = screen->searchTextView();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(screen->navigationItem().titleView, field);
    EXPECT_EQ(field->targetVC(), screen);
    EXPECT_EQ(field->bounds().width(), 285);
    EXPECT_EQ(field->bounds().height(), 32);
    auto text = field->searchTextField();
    EXPECT_EQ(text->placeholder(), "搜索简历");
    EXPECT_EQ(text->returnKeyType, ui::ReturnKeyType::Done);
    EXPECT_EQ(text->text(), "珠宝设计");
    // A chosen keyword stays in the field once editing ends.
    ASSERT_TRUE(field->searchKeyWordBlock);
    field->searchKeyWordBlock("起版师");
    field->cancel();
    EXPECT_EQ(text->text(), "起版师");
}

TEST_F(KQSearchResumeResultControllerTest,
       AFirstPageAnswerPutsTheCriteriaWithTheirCountIntoTheResumeHistory) {
    auto criteria = std::make_shared<KQSearchPositonModel>();
    criteria->keyWord = "珠宝设计";
    criteria->area = "广东-深圳";
    criteria->publicTime = "近一周";
    criteria->jobType = "全职";
    auto screen = std::dynamic_pointer_cast<KQSearchResumeResultController>(openWith(criteria));
    ASSERT_NE(screen, nullptr);

    screen->saveSearchModle(37);

    EXPECT_EQ(criteria->positionNum, 37);
    const auto stored = KQSearchHistory::read(KQSearchHistory::resumeHistoryPath());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].keyWord, "珠宝设计");
    EXPECT_EQ(stored[0].area, "深圳");
    EXPECT_EQ(stored[0].positionNum, 37);
    EXPECT_EQ(stored[0].SearchType, "1");
    EXPECT_TRUE(KQSearchHistory::read(KQSearchHistory::positionHistoryPath()).empty());
}

TEST_F(KQSearchResumeResultControllerTest, TheResumeSearchEntryIsTheStoryboardsInitialScene) {
    auto storyboard = ui::Storyboard::storyboardWithName("KQSearchResumeController");
    ASSERT_NE(storyboard, nullptr);
    auto entry = storyboard->instantiateInitialViewController();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->className(), "KQSearchResumeController");
    EXPECT_NE(dynamic_cast<KQAllowGuestAccess*>(entry.get()), nullptr);
    auto opener = std::make_shared<ui::ViewController>();
    window->setRootViewController(KQCustormNavigationController::withRootViewController(opener));
    driver.settle();
    driver.navigationController()->pushViewController(entry, true);
    driver.settle();
    EXPECT_EQ(driver.navigationController()->topViewController(), entry);
}

}  // namespace
