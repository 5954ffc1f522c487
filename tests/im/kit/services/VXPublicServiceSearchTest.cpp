// The public-service search: the bar, the search row, the results over the screen and the
// profile a result opens, against the sandbox's "schMp" as the signed-in demo seeker.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "im/client/VXPublicServiceProfile.h"
#include "im/kit/core/VXKitUtility.h"
#include "im/kit/services/VXPublicServiceListViewCell.h"
#include "im/kit/services/VXPublicServiceProfileViewController.h"
#include "im/kit/services/VXPublicServiceSearchHintCell.h"
#include "im/kit/services/VXPublicServiceSearchViewController.h"
#include "im/kit/services/VXSearchItemView.h"
#include "platform/base/Text.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "tests/im/kit/services/PublicServiceScreensFixture.h"

namespace {

using Search = VXPublicServiceSearchViewController;
using ui::testing::Driver;

class PublicServiceSearchTest : public publicservicetest::PublicServiceScreensFixture {
  protected:
    // The search screen on screen, signed in following the services.
    std::shared_ptr<Search> showSearch(const std::vector<std::string>& followed) {
        signInFollowing(followed);
        auto search = std::make_shared<Search>();
        showInNavigation(search);
        return search;
    }
    // What the results area shows now.
    struct Shown {
        bool active = false;
        int sections = 0;
        std::vector<std::string> rows;  // "name|introduction" of result rows, "hint" for the placeholder
        double headerHeight = 0;
        bool searchRow = false;  // the search row visible
        std::string key;         // the search row's key
        std::vector<std::string> huds;
    };
    Shown shown(Search& search) {
        Shown out;
        auto display = search.mySearchDisplayController();
        out.active = display->isActive() && Driver::isVisible(*display->searchResultsTableView());
        auto table = display->searchResultsTableView();
        table->layoutIfNeeded();
        out.sections = table->numberOfSections();
        for (int row = 0; out.sections > 0 && row < table->numberOfRowsInSection(0); ++row) {
            auto cell = search.tableViewCellForRowAtIndexPath(*table, ui::IndexPath::forRow(row, 0));
            if (auto result = std::dynamic_pointer_cast<VXPublicServiceListViewCell>(cell))
                out.rows.push_back(result->nameLabel()->text() + "|" + result->describeLabel()->text());
            else if (std::dynamic_pointer_cast<VXPublicServiceSearchHintCell>(cell))
                out.rows.push_back("hint");
        }
        if (out.sections > 0) out.headerHeight = table->rectForHeaderInSection(0).height();
        if (auto item = search.searchItem()) {
            out.searchRow = Driver::isVisible(*item);
            out.key = item->keyLabel()->text();
        }
        out.huds = driver_.hudTexts();
        return out;
    }
};

// One walk through the screen's states, each step checked against what the area should show.
TEST_F(PublicServiceSearchTest, TheResultsAreaFollowsTheStateTable) {
    auto search = showSearch({"ps01"});
    ASSERT_TRUE(search);
    EXPECT_EQ(search->title(), VXKitLocalizedString("SearchPublicService"));
    const std::string searching = VXKitLocalizedString("Searching");
    const std::string intro01 = "中华珠宝的介绍", intro06 = "#珠宝话题的介绍";

    struct Step {
        const char* state;
        std::function<void()> act;
        bool active;
        int sections;
        std::vector<std::string> rows;
        double headerHeight;
        bool searchRow;
        std::string key;
    };
    auto type = [&](const std::string& text) {
        return [this, text] { ASSERT_TRUE(driver_.typeText(text)); };
    };
    auto tapBar = [&] {
        return [this, search] { ASSERT_TRUE(driver_.tap(search->mySearchBar()->searchField())); };
    };
    const std::vector<Step> steps = {
        {"idle", [] {}, false, 0, {}, 0, false, ""},
        {"editing, nothing typed", tapBar(), true, 0, {}, 0, false, ""},
        {"key entered", type("珠宝"), true, 1, {"hint"}, 50, true, "珠宝"},
        {"results",
         [&] {
             ASSERT_TRUE(driver_.tap(search->searchItem()));
             ASSERT_NO_FATAL_FAILURE(waitForHudGone());
         },
         true,
         1,
         {"中华珠宝|" + intro01, "#珠宝话题|" + intro06, "珠宝行业资讯|"},
         0,
         false,
         "珠宝"},
        {"key entered again", tapBar(), true, 1, {"hint"}, 50, true, "珠宝"},
        {"nothing found",
         [&] {
             ASSERT_TRUE(driver_.clearText());
             ASSERT_TRUE(driver_.typeText("翡翠\n"));
             ASSERT_NO_FATAL_FAILURE(waitForHudGone());
         },
         true,
         1,
         {"hint"},
         50,
         false,
         "翡翠"},
        {"editing again, key emptied",
         [&] {
             ASSERT_TRUE(driver_.tap(search->mySearchBar()->searchField()));
             ASSERT_TRUE(driver_.clearText());
         },
         true,
         1,
         {"hint"},
         50,
         true,
         ""},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.state);
        ASSERT_NO_FATAL_FAILURE(step.act());
        driver_.settle();
        const Shown now = shown(*search);
        EXPECT_EQ(now.active, step.active);
        EXPECT_EQ(now.sections, step.sections);
        EXPECT_EQ(now.rows, step.rows);
        EXPECT_DOUBLE_EQ(now.headerHeight, step.headerHeight);
        EXPECT_EQ(now.searchRow, step.searchRow);
        if (step.searchRow) EXPECT_EQ(now.key, step.key);
        EXPECT_TRUE(now.huds.empty());
    }
    // An emptied bar keeps an empty key, not none; "搜索: " stays alone.
    EXPECT_EQ(search->searchKey(), std::optional<std::string>(""));
    EXPECT_TRUE(driver_.hasText(VXSearchItemView::kTitle));
    EXPECT_EQ(search->searchItem()->keyLabel()->textColor(), VXSearchItemView::keyColor());

    // While the library is asked: the HUD, and the search row hidden.
    ASSERT_TRUE(driver_.typeText("金"));
    search->startSearch();
    EXPECT_EQ(driver_.hudTexts(), (std::vector<std::string>{searching}));
    // Over the results, which hide the screen's own table: there a person sees it.
    auto hud = driver_.findByClassName("ProgressHUD");
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->superview(), search->mySearchDisplayController()->searchResultsTableView());
    EXPECT_FALSE(Driver::isVisible(*search->searchItem()));
    ASSERT_NO_FATAL_FAILURE(waitForHudGone());
}

TEST_F(PublicServiceSearchTest, ResultsMarkTheKeyFitTheirRowsAndOpenTheirProfiles) {
    auto search = showSearch({"ps01"});
    ASSERT_TRUE(driver_.tap(search->mySearchBar()->searchField()));
    ASSERT_TRUE(driver_.typeText("珠宝\n"));
    ASSERT_NO_FATAL_FAILURE(waitForHudGone());
    auto table = search->mySearchDisplayController()->searchResultsTableView();
    ASSERT_EQ(table->numberOfRowsInSection(0), 3);
    table->layoutIfNeeded();
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        auto cell = std::dynamic_pointer_cast<VXPublicServiceListViewCell>(
            table->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
        ASSERT_NE(cell, nullptr);
        cell->layoutIfNeeded();
        // The row holds its portrait and both texts, with no more than a margin below them.
        const double height = table->rectForRowAtIndexPath(ui::IndexPath::forRow(row, 0)).height();
        const double bottom =
            std::max({cell->headerImageView()->frame().maxY(), cell->nameLabel()->frame().maxY(),
                      cell->describeLabel()->frame().maxY()});
        EXPECT_GE(height, bottom);
        EXPECT_LE(height, bottom + Search::kResultRowPadding + 10);
        // Every occurrence of the key is green, in the name.
        const auto& name = cell->nameLabel()->attributedText();
        ASSERT_TRUE(name.has_value());
        const auto at = base::text::toUtf16(name->string()).find(u"珠宝");
        ASSERT_NE(at, std::u16string::npos);
        ASSERT_NE(name->attributesAt(at), nullptr);
        EXPECT_EQ(name->attributesAt(at)->foregroundColor, VXPublicServiceListViewCell::searchKeyColor());
    }

    // The followed one opens as followed, the others can be followed.
    struct Case {
        int row;
        const char* id;
        bool followed;
        unsigned type;
    };
    for (const Case& c : {Case{0, "ps01", true, 8u}, Case{2, "ps11", false, 7u}}) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(driver_.selectRow(table, 0, c.row));
        driver_.settle();
        auto profile =
            std::dynamic_pointer_cast<VXPublicServiceProfileViewController>(nav_->topViewController());
        ASSERT_NE(profile, nullptr);
        EXPECT_EQ(profile->serviceProfile()->publicServiceId, c.id);
        EXPECT_EQ(profile->serviceProfile()->isFollowed(), c.followed);
        EXPECT_EQ(profile->serviceProfile()->publicServiceType, c.type);
        EXPECT_FALSE(profile->fromConversation);
        nav_->popViewControllerAnimated(false);
        driver_.settle();
    }

    // A row reused for a result without an introduction shows none of the former's.
    ASSERT_TRUE(driver_.tap(search->mySearchBar()->searchField()));
    ASSERT_TRUE(driver_.clearText());
    ASSERT_TRUE(driver_.typeText("首饰\n"));
    ASSERT_NO_FATAL_FAILURE(waitForHudGone());
    table->layoutIfNeeded();
    auto reused = std::dynamic_pointer_cast<VXPublicServiceListViewCell>(
        table->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    ASSERT_NE(reused, nullptr);
    EXPECT_EQ(reused->nameLabel()->text(), "乐园首饰");
    EXPECT_EQ(reused->describeLabel()->text(), "");

    // The placeholder row opens nothing.
    ASSERT_TRUE(driver_.tap(search->mySearchBar()->searchField()));
    search->tableViewDidSelectRowAtIndexPath(*table, ui::IndexPath::forRow(0, 0));
    driver_.settle();
    EXPECT_EQ(nav_->topViewController(), search);

    // Cancelled: the results go and the bar stands above the screen's own table again.
    ASSERT_TRUE(driver_.tap(search->mySearchBar()->cancelButton()));
    driver_.settle();
    EXPECT_FALSE(search->mySearchDisplayController()->isActive());
    EXPECT_EQ(table->superview(), nullptr);
    EXPECT_EQ(search->mySearchBar()->superview(), search->tableView());
    EXPECT_EQ(search->tableView()->subviews().back(), search->mySearchBar());
    EXPECT_TRUE(Driver::isVisible(*search->mySearchBar()));
}

// A failure hides the HUD and changes nothing else: the results shown stay.
TEST_F(PublicServiceSearchTest, AFailedSearchOnlyHidesTheHud) {
    auto search = showSearch({});
    // Nothing typed yet: the library refuses at once.
    search->startSearch();
    ASSERT_NO_FATAL_FAILURE(waitForHudGone());
    EXPECT_FALSE(search->searchResults().has_value());

    ASSERT_TRUE(driver_.tap(search->mySearchBar()->searchField()));
    ASSERT_TRUE(driver_.typeText("坊\n"));
    ASSERT_NO_FATAL_FAILURE(waitForHudGone());
    ASSERT_EQ(search->searchResults()->size(), 2u);

    // The same key again, refused by the server.
    accounts_.refuse("schMp");
    search->startSearch();
    EXPECT_FALSE(driver_.hudTexts().empty());
    ASSERT_NO_FATAL_FAILURE(waitForHudGone());
    EXPECT_EQ(search->searchResults()->size(), 2u);
    EXPECT_EQ(search->mySearchDisplayController()->searchResultsTableView()->numberOfRowsInSection(0), 2);
    EXPECT_TRUE(driver_.hasText("3D打印坊"));
}

}  // namespace
