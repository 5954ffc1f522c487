/*
 * Exercises a search field that sits in a host's title view and suggests class names while the
 * user types. Editing swaps the host's right button for a cancel button, blanks the count and lays
 * a suggestion list over the host's view. Return or a selected row hands a keyword to
 * searchKeyWordBlock, while cancel hands over nothing; the tests check that each way out leaves
 * the search status. The names come from a shared model that is loaded on demand, so what one edit
 * loads is there for the next.
 */
#include "Classes/Jobs/KQZhaopinSearchTextView.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Jobs/KQPositionClassificationsModel.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "sandbox/BackendServer.h"
#include "tests/Classes/Jobs/JobsTesting.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

class KQZhaopinSearchTextViewTest : public kqx::testing::AccountScreensTest {
  protected:
    void SetUp() override {
        AccountScreensTest::SetUp();
        signInAsSeeker();
        host = std::make_shared<ui::ViewController>();
        // The button is kept in a member so that tests can check that this very object, not a
        // lookalike, returns to the host after editing.
        filter = ui::BarButtonItem::withTitle("筛选");
        host->navigationItem().setRightBarButtonItem(filter);
        field = KQZhaopinSearchTextView::loadFromNib();
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can use
        // the field without checking it.
        ASSERT_NE(field, nullptr);
        field->setTargetVC(host);
        field->searchKeyWordBlock = [this](const std::string& keyword) { keywords.push_back(keyword); };
        host->navigationItem().titleView = field;
        show(host);
    }

    // Shows text and count as a results screen does before the user edits.
    void showing(const std::string& text, const std::string& count) {
        field->searchTextField()->setText(text);
        field->postCountLabel()->setText(count);
    }

    // Starts editing by a tap, as a user would. A failed ASSERT leaves just this helper, not the
    // test that called it.
    void beginEditing() {
        ASSERT_TRUE(driver.tap(field->searchTextField()));
        driver.settle();
        ASSERT_TRUE(field->isSearchStatus());
    }

    // Tells a finished load from one that failed or has not ended, as the optional stays empty
    // until names arrive. Being static, it can be passed to waitFor by name.
    static bool classesLoaded() {
        return KQPositionClassificationsModel::shareInstance().allPosition().has_value();
    }

    // The names the suggestion list shows, top to bottom.
    std::vector<std::string> rows() {
        // An absent list and a list without rows both give an empty result, so a test that must
        // tell them apart looks at field->tableView() itself.
        std::vector<std::string> names;
        auto table = field->tableView();
        if (!table) return names;
        for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
            auto cell = table->cellForRowAtIndexPath({0, row});
            names.push_back(cell ? cell->textLabel()->text() : "(no cell)");
        }
        return names;
    }

    std::shared_ptr<ui::ViewController> host;
    std::shared_ptr<ui::BarButtonItem> filter;
    std::shared_ptr<KQZhaopinSearchTextView> field;
    std::vector<std::string> keywords;
};

TEST_F(KQZhaopinSearchTextViewTest, SuggestsEveryClassAndSubClassContainingTheTextWhateverTheCase) {
    beginEditing();
    // The names arrive after editing has begun. Waiting for them shows that the empty list checked
    // next is due to the empty text, not to missing names.
    ASSERT_TRUE(waitFor(classesLoaded));
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(host->navigationItem().rightBarButtonItem()->title, "取消");
    struct Case {
        const char* typed;
        std::vector<std::string> expected;
    } cases[] = {
        {"3d", {"3D建模师"}},
        {"3D", {"3D建模师"}},
        {"设计",
         {"珠宝设计", "珠宝设计师", "首饰设计师", "手绘设计师", "包装设计师", "陈列设计师", "设计助理"}},
        // A class and the sub-classes holding the text alike.
        {"销售", {"销售", "珠宝销售", "批发销售", "电话销售"}},
        {"戒指", {}},
    };
    // One edit spans all the cases, so the text is cleared before each. The comparison covers
    // order as well as content, and a match may lie anywhere in a name: "设计" finds both "珠宝设计师"
    // and "设计助理".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        driver.clearText();
        driver.typeText(c.typed);
        driver.settle();
        EXPECT_EQ(rows(), c.expected);
    }
    driver.clearText();
    driver.typeText("3D");
    driver.settle();
    (void)driver.snapshot("search-field-suggestions");
    ASSERT_TRUE(driver.selectRow(field->tableView(), 0, 0));
    driver.settle();
    // The host gets the full name of the selected row, not the "3D" that was typed.
    EXPECT_EQ(keywords, std::vector<std::string>{"3D建模师"});
    EXPECT_FALSE(field->isSearchStatus());
    EXPECT_EQ(field->tableView(), nullptr);
}

TEST_F(KQZhaopinSearchTextViewTest, ReturnHandsTheTextToTheHostThenShowsWhatTheHostKept) {
    struct Case {
        const char* name;
        const char* typed;
        // No value means the host does not call setOrigSearchText, so the text from before the
        // edit returns. An empty string is a real choice and leaves the field empty.
        std::optional<std::string> hostKeeps;
        std::string expectedText;
    } cases[] = {
        {"empty field, host keeps nothing", "", std::nullopt, "钻戒"},
        {"empty field, host keeps it", "", "", ""},
        {"keyword kept by the host", "首饰", "首饰", "首饰"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        keywords.clear();
        // Replaces the fixture's block in each round because it depends on that round's case. The
        // host sets the text to keep from inside the block, before the field restores its text:
        // typing "首饰" over "钻戒" ends as "首饰" because the host kept it.
        field->searchKeyWordBlock = [&](const std::string& keyword) {
            keywords.push_back(keyword);
            if (c.hostKeeps) field->setOrigSearchText(*c.hostKeeps);
        };
        // An earlier round may have left another text in the field, so the starting state is laid
        // down again.
        showing("钻戒", "37");
        beginEditing();
        driver.clearText();
        driver.typeText(std::string(c.typed) + "\n");
        driver.settle();
        EXPECT_EQ(keywords, std::vector<std::string>{c.typed});
        EXPECT_FALSE(field->isSearchStatus());
        EXPECT_EQ(field->searchTextField()->text(), c.expectedText);
        EXPECT_EQ(field->postCountLabel()->text(), "37");
        EXPECT_EQ(host->navigationItem().rightBarButtonItem(), filter);
    }
}

TEST_F(KQZhaopinSearchTextViewTest, CancelPutsBackTextCountAndTheHostsButton) {
    showing("钻戒", "37");
    beginEditing();
    EXPECT_EQ(field->postCountLabel()->text(), "");
    // Holding the list here keeps it alive after the field lets go of it, so that its missing
    // superview can be checked at the end.
    auto list = field->tableView();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->superview(), host->view());
    EXPECT_EQ(list->frame(), host->view()->bounds());
    driver.clearText();
    driver.typeText("设计");
    // Beginning again while the list is up changes nothing.
    field->editBegin();
    EXPECT_EQ(field->tableView(), list);

    auto cancel = host->navigationItem().rightBarButtonItem();
    ASSERT_NE(cancel, nullptr);
    ASSERT_EQ(cancel->title, "取消");
    EXPECT_TRUE(driver.hasText("取消"));
    EXPECT_FALSE(driver.hasText("筛选"));
    cancel->press();
    driver.settle();
    EXPECT_TRUE(driver.hasText("筛选"));
    EXPECT_FALSE(driver.hasText("取消"));
    EXPECT_TRUE(keywords.empty());
    EXPECT_FALSE(field->isSearchStatus());
    EXPECT_EQ(field->searchTextField()->text(), "钻戒");
    EXPECT_EQ(field->postCountLabel()->text(), "37");
    EXPECT_EQ(host->navigationItem().rightBarButtonItem(), filter);
    EXPECT_EQ(list->superview(), nullptr);
    EXPECT_FALSE(field->searchTextField()->isEditing());
}

TEST_F(KQZhaopinSearchTextViewTest, AFailedLoadIsAskedAgainNextTimeAndASuccessNeverAgain) {
    struct Case {
        const char* name;
        bool transportFailure;
    } cases[] = {{"refused", false}, {"no network", true}};
    // The number of requests expected so far, carried across all the rounds: 1 after the refusal,
    // 2 after the lost one and 3 after the good one.
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.transportFailure) {
            failToAnswer("MemberContacts", kClassesAction);
        } else {
            refuse("MemberContacts", kClassesAction, "暂无职位分类");
        }
        beginEditing();
        ASSERT_TRUE(waitForRequest(kClassesAction, ++sent));
        driver.typeText("ring");
        driver.settle();
        EXPECT_TRUE(rows().empty());
        // Ends this edit so that the next beginEditing starts a new one, which is what asks for
        // the names again.
        field->cancel();
        driver.settle();
        EXPECT_FALSE(classesLoaded());
    }

    backend->handle("MemberContacts", kClassesAction, [](const sandbox::BackendRequest&) {
        nlohmann::json classes = {{{"name", "Ring"}, {"jobtype", {{{"name", "Ring Setter"}}}}}};
        nlohmann::json entry = {{"popularJob", {{{"name", "Ring"}}}}, {"jobtypeList", classes}};
        return sandbox::envelope("1", "", nlohmann::json::array({entry}));
    });
    beginEditing();
    ASSERT_TRUE(waitForRequest(kClassesAction, ++sent));
    // The request reaching the backend does not mean its answer was taken in, so the names are
    // waited for separately.
    ASSERT_TRUE(waitFor(classesLoaded));
    // The class comes first and its sub-class follows. "Ring" is listed once although popularJob
    // holds it too.
    EXPECT_EQ(*KQPositionClassificationsModel::shareInstance().allPosition(),
              (std::vector<std::string>{"Ring", "Ring Setter"}));
    field->cancel();

    // From now on the names are there at once, and nothing is asked again.
    refuse("MemberContacts", kClassesAction, "暂无职位分类");
    // "ring s" matches "Ring Setter" but not "Ring", which shows that the whole text is compared,
    // space included, and that case is ignored.
    beginEditing();
    driver.typeText("ring s");
    driver.settle();
    EXPECT_EQ(rows(), std::vector<std::string>{"Ring Setter"});
    field->cancel();
    driver.settle();
    // The count is still 3 after the driver has settled, so this last edit took its names from the
    // shared model.
    EXPECT_EQ(requestCount(kClassesAction), sent);
    EXPECT_TRUE(classesLoaded());
}

}  // namespace
