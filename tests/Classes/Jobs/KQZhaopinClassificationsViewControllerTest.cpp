#include "Classes/Jobs/KQZhaopinClassificationsViewController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Classes/Jobs/KQSearchHeadViews.h"
#include "Classes/Jobs/KQZhaopinClassificationsTableViewCell.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "sandbox/BackendServer.h"
#include "tests/Classes/Jobs/JobsTesting.h"
#include "tests/Classes/Jobs/SearchScenesTesting.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

using kqx::testing::OpenedScene;
using Screen = KQZhaopinClassificationsViewController;

class KQZhaopinClassificationsViewControllerTest : public kqx::testing::AccountScreensTest {
  protected:
    void SetUp() override {
        AccountScreensTest::SetUp();
        // Passing true also registers the initial scene of KQSearchPositionController, which a tap
        // on the search field opens for a person. The call empties the record list too, so records
        // of an earlier test do not count here.
        OpenedScene::registerAll(true);
        signInAsSeeker();
    }

    // The role is set before the screen is shown, and nullopt leaves setIsPerson uncalled so that
    // the default can be tested. The wait uses EXPECT_TRUE because the ASSERT macros need a
    // function that returns void.
    std::shared_ptr<Screen> showScreen(std::optional<bool> isPerson) {
        auto screen = std::make_shared<Screen>();
        if (isPerson) screen->setIsPerson(*isPerson);
        show(screen);
        EXPECT_TRUE(waitFor([&] { return screen->data().has_value(); }));
        driver.settle();
        return screen;
    }

    static std::shared_ptr<KQZhaopinClassificationsTableViewCell> row(Screen& screen, int section, int row) {
        return kqx::testing::gridRow(*screen.tableView(), section, row);
    }

    // The buttons the row laid into its content view.
    static std::vector<std::shared_ptr<ui::Button>> buttons(KQZhaopinClassificationsTableViewCell& cell) {
        return kqx::testing::gridButtons(*cell.contentView());
    }

    // Searches the rows from the top. As row() scrolls to each row it fetches, the table comes to
    // rest at the row holding the button, ready for a tap. The result is nullptr if no row has the
    // title.
    std::shared_ptr<ui::Button> button(Screen& screen, int section, const std::string& title) {
        const int rows = screen.tableView()->numberOfRowsInSection(section);
        for (int r = 0; r < rows; ++r) {
            auto cell = row(screen, section, r);
            for (const auto& b : buttons(*cell))
                if (b->currentTitle() == title) return b;
        }
        return nullptr;
    }

    std::vector<std::string> headers(Screen& screen) {
        std::vector<std::string> texts;
        for (int section = 0; section < screen.tableView()->numberOfSections(); ++section) {
            // The header is scrolled in and laid out before it is asked for, as a table need not
            // hold views for what is out of sight. A section without the expected head view still
            // adds an entry, so texts stay in step with section numbers.
            screen.tableView()->scrollRectToVisible(screen.tableView()->rectForHeaderInSection(section), false);
            screen.tableView()->layoutIfNeeded();
            auto wrapper = screen.tableView()->headerViewForSection(section);
            auto head = wrapper && !wrapper->subviews().empty()
                            ? std::dynamic_pointer_cast<HotClassificationsHeadView>(wrapper->subviews().front())
                            : nullptr;
            texts.push_back(head ? head->textLab()->text() : "(no header)");
        }
        return texts;
    }
};

TEST_F(KQZhaopinClassificationsViewControllerTest, EachRoleGetsItsTextsResultsAndSearchEntry) {
    struct Case {
        const char* name;
        // Without a value the role is left unset, and the first case expects the resume texts and
        // scenes for it.
        std::optional<bool> isPerson;
        const char* placeholder;
        std::vector<std::string> headers;
        const char* resultsStoryboard;
        const char* resultsScene;
        const char* entryStoryboard;
    } cases[] = {
        {"not set", std::nullopt, "请输入要搜索的简历关键字", {"热门人才", "人才分类"}, "KQSearchResumeController",
         "KQSearchResumeResultController", "KQSearchResumeController"},
        {"person", true, "请输入要搜索的职位关键字", {"热门职位", "职位分类"}, "KQSearchPositionController",
         "KQSearchResultController", "KQSearchPositionController"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases run in one test and share the static list, so it is emptied for the indexes 0
        // and 1 below to hold in each round.
        OpenedScene::opened().clear();
        auto screen = showScreen(c.isPerson);
        EXPECT_EQ(screen->searchTF()->placeholder(), c.placeholder);
        EXPECT_EQ(headers(*screen), c.headers);
        // Both counts fit four buttons to a row: ten names take rows of 4, 4 and 2, and twenty
        // classes fill five rows.
        EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 3);  // ten hot names
        EXPECT_EQ(screen->tableView()->numberOfRowsInSection(1), 5);  // twenty classes

        // A hot name searches at once.
        ASSERT_TRUE(driver.tap(button(*screen, 0, "店长")));
        driver.settle();
        ASSERT_EQ(OpenedScene::opened().size(), 1u);
        OpenedScene::expectNameSearch(0, c.resultsStoryboard, c.resultsScene, "店长");
        // Going back uncovers the search field for the next tap and takes the results off the
        // stack, which leaves room for just the screen and the search entry in the final count of
        // 2.
        driver.tapBack();
        driver.settle();

        // The field only leads on to the role's search entry.
        ASSERT_TRUE(driver.tap(screen->searchTF()));
        driver.settle();
        EXPECT_FALSE(screen->searchTF()->isFirstResponder());
        ASSERT_EQ(OpenedScene::opened().size(), 2u);
        EXPECT_EQ(OpenedScene::opened()[1].storyboard, c.entryStoryboard);
        EXPECT_EQ(OpenedScene::opened()[1].scene, "");
        EXPECT_EQ(driver.navigationController()->viewControllers().size(), 2u);
    }
}

TEST_F(KQZhaopinClassificationsViewControllerTest, AClassUnfoldsWithoutSearchingAndItsSubClassSearches) {
    auto screen = showScreen(true);
    const auto& sizes = screen->sizes();
    ASSERT_TRUE(driver.tap(button(*screen, 1, "镶嵌工艺")));
    driver.settle();
    EXPECT_TRUE(OpenedScene::opened().empty());
    // The index counts from 0 through the whole section, not within a row. Class 2 sits in row 0
    // with classes 0 to 3, so that row's height grows from ch to bh + ch.
    EXPECT_EQ(screen->selectedIndex(), 2);
    EXPECT_DOUBLE_EQ(screen->tableView()->rectForRowAtIndexPath(ui::IndexPath::forRow(0, 1)).height(),
                     sizes.bh + sizes.ch);
    auto cell = row(*screen, 1, 0);
    EXPECT_FALSE(cell->pointingView()->isHidden());
    // Passes both when the cell has no buttonsView and when it has a hidden one.
    EXPECT_FALSE(cell->buttonsView() && !cell->buttonsView()->isHidden());
    // The pointer and the button view survive every refill of the content view.
    EXPECT_EQ(cell->pointingView()->superview(), cell->contentView());

    // The helper looks just at buttons laid straight into the content view, so finding this one
    // shows that the sub-classes lie there beside their classes.
    ASSERT_TRUE(driver.tap(button(*screen, 1, "微镶工")));
    driver.settle();
    ASSERT_EQ(OpenedScene::opened().size(), 1u);
    EXPECT_EQ(OpenedScene::opened()[0].criteria->keyWord, "微镶工");
    driver.tapBack();
    driver.settle();

    // A second tap on the unfolded class folds it: the index goes to -1, meaning none, and the row
    // shrinks back to ch.
    ASSERT_TRUE(driver.tap(button(*screen, 1, "镶嵌工艺")));
    driver.settle();
    EXPECT_EQ(screen->selectedIndex(), -1);
    EXPECT_DOUBLE_EQ(screen->tableView()->rectForRowAtIndexPath(ui::IndexPath::forRow(0, 1)).height(), sizes.ch);
}

TEST_F(KQZhaopinClassificationsViewControllerTest, ARefreshKeepsTheUnfoldedClassOrFoldsOneTheNewListLacks) {
    auto screen = showScreen(true);
    ASSERT_TRUE(driver.tap(button(*screen, 1, "其他")));
    driver.settle();
    ASSERT_EQ(screen->selectedIndex(), 19);
    // The requests are counted before the pull so that the screen's first load is not taken for
    // this one. A request seen by the backend is not yet an answer handled, hence the second wait
    // for the indicator to stop.
    auto refresh = [&] {
        const size_t before = requestCount(kClassesAction);
        screen->tableView()->refreshHeader()->beginRefreshing();
        EXPECT_TRUE(waitForRequest(kClassesAction, before + 1));
        EXPECT_TRUE(waitFor([&] { return !screen->tableView()->refreshHeader()->isRefreshing(); }));
        driver.settle();
    };

    // Refused: the grid stays as it was and the indicator stops.
    refuse("MemberContacts", kClassesAction, "暂无职位分类");
    refresh();
    EXPECT_EQ(screen->data()->jobtypeList.size(), 20u);
    EXPECT_EQ(screen->selectedIndex(), 19);

    // A shorter list no longer has the class: it is folded.
    backend->handle("MemberContacts", kClassesAction, [](const sandbox::BackendRequest&) {
        nlohmann::json entry = {{"popularJob", {{{"name", "店长"}}}},
                                {"jobtypeList", {{{"name", "珠宝设计"}, {"jobtype", {{{"name", "设计助理"}}}}}}}};
        return sandbox::envelope("1", "", nlohmann::json::array({entry}));
    });
    refresh();
    EXPECT_EQ(screen->data()->jobtypeList.size(), 1u);
    // Index 19 lies past the end of a list of one class, so the selection falls back to -1.
    EXPECT_EQ(screen->selectedIndex(), -1);
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(1), 1);
    EXPECT_NE(button(*screen, 0, "店长"), nullptr);
}

}  // namespace
