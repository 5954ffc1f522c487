// The search bar and the search display that lays its results over a screen while searching,
// driven through the window's touch path and keystrokes.

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/TableViewController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

using namespace ui;
using ui::testing::Driver;

namespace {

// Everything a bar and a display tell, in order.
struct Recorder : SearchBarDelegate, SearchDisplayDelegate {
    // One list shared by both delegate interfaces, so the order in which bar calls and display
    // calls interleave can be compared in one check. Tests clear it before a step whose calls they
    // want to see alone.
    std::vector<std::string> events;
    // False refuses the edit; the question is recorded before the answer is given, so a refused
    // tap still leaves "should-begin" behind.
    bool allowBegin = true;
    bool reload = true;

    bool searchBarShouldBeginEditing(SearchBar&) override {
        events.push_back("should-begin");
        return allowBegin;
    }
    void searchBarTextDidBeginEditing(SearchBar&) override { events.push_back("begin"); }
    void searchBarTextDidEndEditing(SearchBar&) override { events.push_back("end"); }
    void searchBarTextDidChange(SearchBar&, const std::string& text) override {
        // The whole text after the change, not the typed character. An emptied field therefore
        // reads "text " with a trailing space.
        events.push_back("text " + text);
    }
    void searchBarSearchButtonClicked(SearchBar&) override { events.push_back("search"); }
    void searchBarCancelButtonClicked(SearchBar&) override { events.push_back("cancel"); }
    void searchDisplayControllerWillBeginSearch(SearchDisplayController&) override {
        events.push_back("will-begin-search");
    }
    void searchDisplayControllerDidBeginSearch(SearchDisplayController&) override {
        events.push_back("did-begin-search");
    }
    void searchDisplayControllerWillEndSearch(SearchDisplayController&) override {
        events.push_back("will-end-search");
    }
    void searchDisplayControllerDidEndSearch(SearchDisplayController&) override {
        events.push_back("did-end-search");
    }
    bool searchDisplayControllerShouldReloadTableForSearchString(SearchDisplayController&,
                                                                 const std::string&) override {
        // This question is not recorded, so the expected event lists have no entry for it.
        return reload;
    }
};

// A screen of three rows with the bar as its table's header; the results come from `Results`.
struct Contents : TableViewController {
    // Row titles run from 行0 to 行2; the test looks for 行2 to tell whether the screen's own rows
    // can be seen.
    int tableViewNumberOfRowsInSection(TableView&, int) override { return 3; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table,
                                                                  const IndexPath& path) override {
        auto cell = table.dequeueReusableCellWithIdentifier("row", path);
        cell->textLabel()->setText("行" + std::to_string(path.row));
        return cell;
    }
};

// The results: one row per character typed so far, counting how often it was asked.
struct Results : TableViewDataSource, TableViewDelegate {
    // Set by hand before each keystroke, since nothing here reads the bar's text. The row count is
    // its size in bytes, so only ASCII keys give one row per character: "ab" gives 结果0 and 结果1.
    std::string key;
    int reloads = 0;
    std::vector<int> picked;
    int numberOfSectionsInTableView(TableView&) override {
        // The section question stands in for a reload. The test checks only that the count grew or
        // stayed equal, so it does not depend on how often one reload asks.
        ++reloads;
        return 1;
    }
    int tableViewNumberOfRowsInSection(TableView&, int) override { return static_cast<int>(key.size()); }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table,
                                                                  const IndexPath& path) override {
        auto cell = table.dequeueReusableCellWithIdentifier("result", path);
        cell->textLabel()->setText("结果" + std::to_string(path.row));
        return cell;
    }
    void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath& path) override {
        picked.push_back(path.row);
    }
};

struct SearchBarTest : ::testing::Test {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    Driver driver;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();

    void TearDown() override {
        // Detach the screen and settle while the window and driver still exist; gtest destroys the
        // fixture's members only after this returns.
        window->setRootViewController(nullptr);
        driver.settle();
    }
};

// Runs one bar without a display through a refused tap and then a full edit, comparing the
// complete event list at the end, so a missing, extra or misplaced call fails the test.
TEST_F(SearchBarTest, TypingTheSearchKeyAndLeavingReachTheDelegateInOrder) {
    auto screen = std::make_shared<ViewController>();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    auto bar = std::make_shared<SearchBar>(Rect::make(0, 100, 375, 0));
    // The bar is made with zero height; this fills in kHeight and leaves the origin and width
    // alone, as the next check shows.
    bar->sizeToFit();
    EXPECT_EQ(bar->frame(), Rect::make(0, 100, 375, SearchBar::kHeight));
    bar->setPlaceholder(std::string("搜索"));
    bar->setDelegate(recorder);
    screen->view()->addSubview(bar);
    driver.settle();

    // A refusal keeps the keyboard down.
    recorder->allowBegin = false;
    // The tap itself succeeds even though editing is refused; the refusal shows in isEditing and
    // in the missing "begin".
    EXPECT_TRUE(driver.tap(bar->searchField()));
    EXPECT_FALSE(bar->isEditing());
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"should-begin"}));

    recorder->allowBegin = true;
    recorder->events.clear();
    // Finds the field by its placeholder, which is on show because the field is still empty.
    ASSERT_TRUE(driver.tapText("搜索"));
    EXPECT_TRUE(bar->isEditing());
    ASSERT_TRUE(driver.typeText("金a"));
    // A newline reports "search" and no text change. Editing goes on afterwards, so the clearing
    // below still reaches the delegate.
    ASSERT_TRUE(driver.typeText("\n"));
    // Clearing goes back one character at a time: 金a becomes 金 and then empty, which gives two
    // text events. The multi-byte 金 goes in a single step.
    ASSERT_TRUE(driver.clearText());
    // Setting the text in code tells nobody.
    bar->setText("钻石");
    EXPECT_EQ(bar->text(), "钻石");
    // Ending is asked of the screen's view, an ancestor of the bar, and still reaches the field
    // inside it.
    screen->view()->endEditing(true);
    EXPECT_FALSE(bar->isEditing());
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"should-begin", "begin", "text 金", "text 金a",
                                                          "search", "text 金", "text ", "end"}));
    // Without a display the cancel button stays hidden unless asked for.
    EXPECT_FALSE(Driver::isVisible(*bar->cancelButton()));
    bar->setShowsCancelButton(true);
    // Apply the new layout now, because the frames compared below depend on the button being
    // shown.
    bar->layoutIfNeeded();
    EXPECT_TRUE(Driver::isVisible(*bar->cancelButton()));
    // The one point of slack lets the field touch the button or overlap it by less than a point.
    EXPECT_LT(bar->searchField()->frame().maxX(), bar->cancelButton()->frame().minX() + 1);
}

// Follows one search from idle through typing, picking a row and losing the keyboard to
// cancelling. Each stage starts from the state the previous one left, so the order of the steps
// matters.
TEST_F(SearchBarTest, TheDisplayLaysItsOwnResultsOverTheScreenWhileSearchingAndCancelEndsIt) {
    auto contents = std::make_shared<Contents>();
    auto results = std::make_shared<Results>();
    auto navigation = NavigationController::withRootViewController(contents);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    auto bar = std::make_shared<SearchBar>(Rect::make(0, 0, 375, 0));
    bar->sizeToFit();
    bar->setDelegate(recorder);
    contents->tableView()->setTableHeaderView(bar);
    auto display = SearchDisplayController::make(bar, contents);
    display->setDelegate(recorder);
    display->setSearchResultsDataSource(results);
    display->setSearchResultsDelegate(results);
    driver.settle();
    // Taken before the search starts and held to the end, so the same table can be checked while
    // hidden, shown and removed again.
    auto table = display->searchResultsTableView();
    EXPECT_EQ(display->searchBar(), bar);
    EXPECT_EQ(display->searchContentsController(), contents);
    EXPECT_FALSE(display->isActive());
    EXPECT_FALSE(Driver::isVisible(*table));
    EXPECT_TRUE(driver.hasText("行2"));

    // Beginning to edit: the results lie over the screen from the bar's bottom down.
    ASSERT_TRUE(driver.tap(bar->searchField()));
    driver.settle();
    EXPECT_TRUE(display->isActive());
    EXPECT_TRUE(Driver::isVisible(*table));
    EXPECT_TRUE(Driver::isVisible(*bar->cancelButton()));
    // The bar, the results table and the contents view each have their own coordinates, so their
    // edges are brought into the window's, meant by the null view, before being compared.
    const Rect barInWindow = bar->convertRectToView(bar->bounds(), nullptr);
    const Rect tableInWindow = table->convertRectToView(table->bounds(), nullptr);
    const Rect screenInWindow = contents->view()->convertRectToView(contents->view()->bounds(), nullptr);
    EXPECT_DOUBLE_EQ(tableInWindow.minY(), barInWindow.maxY());
    EXPECT_DOUBLE_EQ(tableInWindow.maxY(), screenInWindow.maxY());
    // Even before it has rows, the screen's own are hidden under it.
    EXPECT_FALSE(driver.hasText("行2"));
    // The display's pair of calls falls between the bar's question and its "begin".
    EXPECT_EQ(recorder->events,
              (std::vector<std::string>{"should-begin", "will-begin-search", "did-begin-search", "begin"}));

    // Each keystroke reloads the results, which ask their own source and delegate.
    results->key = "a";
    int reloads = results->reloads;
    ASSERT_TRUE(driver.typeText("a"));
    EXPECT_GT(results->reloads, reloads);
    results->key = "ab";
    ASSERT_TRUE(driver.typeText("b"));
    driver.settle();
    // Row 1 exists only once the second keystroke has reloaded with a key of two characters.
    EXPECT_TRUE(driver.hasText("结果1"));
    ASSERT_TRUE(driver.selectRow(table, 0, 1));
    EXPECT_EQ(results->picked, (std::vector<int>{1}));
    // The display's delegate may keep the table as it is.
    recorder->reload = false;
    // Take a fresh baseline, since the second keystroke and settling may have raised the count.
    reloads = results->reloads;
    ASSERT_TRUE(driver.typeText("c"));
    EXPECT_EQ(results->reloads, reloads);

    // The keyboard going away leaves the results up.
    window->endEditing(true);
    EXPECT_TRUE(display->isActive());
    EXPECT_TRUE(Driver::isVisible(*table));

    // Drops what typing and ending the edit recorded, so the list below holds only what cancelling
    // causes. It has no "text " entry although the bar's text is emptied.
    recorder->events.clear();
    ASSERT_TRUE(driver.tap(bar->cancelButton()));
    driver.settle();
    EXPECT_FALSE(display->isActive());
    // Ending takes the table out of the view tree rather than just hiding it.
    EXPECT_EQ(table->superview(), nullptr);
    EXPECT_EQ(bar->text(), "");
    EXPECT_FALSE(Driver::isVisible(*bar->cancelButton()));
    EXPECT_TRUE(driver.hasText("行2"));
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"cancel", "will-end-search", "did-end-search"}));

    // Activated in code, and ended the same way.
    display->setActive(true);
    // Checked without settling, so the table has to be up as soon as setActive returns.
    EXPECT_TRUE(Driver::isVisible(*table));
    display->setActive(false);
    EXPECT_EQ(table->superview(), nullptr);
}

}  // namespace
