#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Classes/Jobs/KQZhaopinSearchTextView.h"
#include "Classes/Kit/models/KQSearchHistory.h"
#include "Classes/Kit/models/KQSearchPositonModel.h"
#include "Classes/Kit/models/KQShowsSearchResults.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "sandbox/BackendServer.h"
#include "tests/support/AccountScreensFixture.h"

namespace kqx::testing {

// The fixture of a search results screen (KQSearchResultsScreen): it opens the screen as a search
// screen does, scripts and reads the search's pages, and holds the checks both screens share.
// `Screen` names its storyboard and scene (kStoryboard, kScene) and lists its rows (dataArr).
template <class Screen>
class SearchResultsTest : public AccountScreensTest {
  protected:
    using Text = std::optional<std::string>;
    // A scripted answer of `items` rows numbered from `first`, with the count of all pages.
    using PageOf = std::function<nlohmann::json(int items, int count, int first)>;

    SearchResultsTest(const char* action, std::string (*historyPath)(), PageOf pageOf)
        : action_(action), historyPath_(historyPath), pageOf_(std::move(pageOf)) {}

    static std::shared_ptr<KQSearchPositonModel> criteria(Text keyWord, Text area = "不限",
                                                          Text publicTime = "不限", Text jobType = "不限") {
        auto model = std::make_shared<KQSearchPositonModel>();
        model->keyWord = std::move(keyWord);
        model->area = std::move(area);
        model->publicTime = std::move(publicTime);
        model->jobType = std::move(jobType);
        return model;
    }

    // What a search screen does: makes the scene by name, hands over the criteria through the
    // interface, pushes it.
    std::shared_ptr<Screen> open(std::shared_ptr<KQSearchPositonModel> model) {
        auto board = ui::Storyboard::storyboardWithName(Screen::kStoryboard);
        auto screen = board ? board->instantiateViewControllerWithIdentifier(Screen::kScene) : nullptr;
        auto* results = dynamic_cast<KQShowsSearchResults*>(screen.get());
        if (!results) return nullptr;
        results->setSearchModel(std::move(model));
        show(std::make_shared<ui::ViewController>());
        push(screen);
        return std::dynamic_pointer_cast<Screen>(screen);
    }

    // Opens the screen and waits for the answer to its first page.
    std::shared_ptr<Screen> openAnswered(std::shared_ptr<KQSearchPositonModel> model) {
        auto screen = open(std::move(model));
        if (!screen || !waitForAnswer(screen)) return nullptr;
        return screen;
    }

    // The first page of the current search was answered: the list has no pull-to-refresh.
    bool waitForAnswer(const std::shared_ptr<Screen>& screen) {
        return waitFor([&] { return screen->tableView()->refreshHeader() == nullptr; });
    }

    std::vector<sandbox::BackendRequest> searches() {
        std::vector<sandbox::BackendRequest> found;
        for (auto& request : backend->requests())
            if (request.action == action_) found.push_back(std::move(request));
        return found;
    }

    static std::string header(const sandbox::BackendRequest& request, const std::string& name) {
        return request.valueOr(name, "(absent)");
    }

    // Pulls the list up to its end, which starts the load-more footer.
    bool loadMore(const std::shared_ptr<Screen>& screen) {
        const size_t before = searches().size();
        auto table = screen->tableView();
        driver.scroll(table, table->maxContentOffset().y - table->contentOffset().y);
        return waitForRequest(action_, before + 1);
    }

    void scriptPages(std::function<nlohmann::json(const sandbox::BackendRequest&)> answer) {
        backend->handle("MemberContacts", action_, std::move(answer));
    }

    nlohmann::json page(int items, int count, int first = 1) const { return pageOf_(items, count, first); }

    static std::string countText(const std::shared_ptr<Screen>& screen) {
        return screen->searchTextView()->postCountLabel()->text();
    }

    static void searchFor(const std::shared_ptr<Screen>& screen, const std::string& keyword) {
        auto field = screen->searchTextView();
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(field->searchKeyWordBlock);
        field->searchKeyWordBlock(keyword);
    }

    // --- Checks both screens pass.

    // The footer ends once the list holds the answer's Count, which the keyword field shows.
    void expectTheFooterEndsAtTheCount() {
        struct Case {
            int items, count;
            bool noMore;
        } cases[] = {{20, 20, true}, {20, 21, false}, {7, 7, true}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.count);
            scriptPages([this, c](const sandbox::BackendRequest&) { return page(c.items, c.count); });
            auto screen = openAnswered(criteria("全部"));
            ASSERT_NE(screen, nullptr);
            EXPECT_EQ(screen->dataArr().size(), static_cast<size_t>(c.items));
            EXPECT_EQ(screen->tableView()->refreshFooter()->state() == ui::RefreshState::NoMoreData,
                      c.noMore);
            EXPECT_EQ(countText(screen), "共" + std::to_string(c.count) + "个职位");
        }
    }

    // A refused first page says why by its Count (`noneFoundText` for none at all) and the search
    // still goes on top of the history with that count.
    void expectARefusedFirstPageSaysWhyByCount(const char* noneFoundText) {
        struct Case {
            int count;
            const char* text;
            bool noMore;
        } cases[] = {{5, "暂时没有新数据哦，请稍后再试", false}, {0, noneFoundText, true}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.count);
            scriptPages([this, c](const sandbox::BackendRequest&) { return page(0, c.count); });
            auto screen = openAnswered(criteria("钻石" + std::to_string(c.count)));
            ASSERT_NE(screen, nullptr);
            EXPECT_TRUE(waitForHud(c.text));
            EXPECT_TRUE(screen->dataArr().empty());
            EXPECT_EQ(countText(screen), "共" + std::to_string(c.count) + "个职位");
            EXPECT_EQ(screen->tableView()->refreshFooter()->state() == ui::RefreshState::NoMoreData,
                      c.noMore);
            const auto history = KQSearchHistory::read(historyPath_());
            ASSERT_FALSE(history.empty());
            EXPECT_EQ(history.front().keyWord, "钻石" + std::to_string(c.count));
            EXPECT_EQ(history.front().positionNum, c.count);
        }
    }

    // A refused next page says there is no more, and the next load-more asks for it again.
    void expectARefusedNextPageSaysThereIsNoMore() {
        scriptPages([this](const sandbox::BackendRequest& request) {
            return request.valueOr("PageIndex") == "1" ? page(20, 40) : page(0, 40);
        });
        auto screen = openAnswered(criteria("全部"));
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(loadMore(screen));
        EXPECT_TRUE(waitForHud("没有更多数据了"));
        auto footer = screen->tableView()->refreshFooter();
        EXPECT_TRUE(waitFor([&] { return !footer->isRefreshing(); }));
        EXPECT_EQ(screen->dataArr().size(), 20u);
        EXPECT_EQ(screen->loadMorePage(), 2);
    }

    // A first page lost in transport lays the no-network placeholder and does not count as asked:
    // a good retry takes the placeholder away and the first load-more asks for page 2, never
    // skipping it.
    void expectAnOfflineFirstPageKeepsPageTwoForAfterARetry() {
        failToAnswer("MemberContacts", action_);
        auto screen = open(criteria("全部"));
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(waitFor([&] { return driver.findByClassName("NoNetWorkView", true) != nullptr; }));
        auto pull = screen->tableView()->refreshHeader();
        ASSERT_NE(pull, nullptr);
        EXPECT_TRUE(waitFor([&] { return !pull->isRefreshing(); }));
        EXPECT_EQ(screen->loadMorePage(), 1);

        scriptPages([this](const sandbox::BackendRequest& request) {
            const int index = std::stoi(request.valueOr("PageIndex", "1"));
            return page(20, 60, (index - 1) * 20 + 1);
        });
        pull->beginRefreshing();
        ASSERT_TRUE(waitForAnswer(screen));
        EXPECT_EQ(driver.findByClassName("NoNetWorkView"), nullptr);
        EXPECT_EQ(screen->dataArr().size(), 20u);
        EXPECT_EQ(header(searches().back(), "PageIndex"), "1");
        ASSERT_TRUE(loadMore(screen));
        EXPECT_EQ(header(searches().back(), "PageIndex"), "2");
        ASSERT_TRUE(waitFor([&] { return screen->dataArr().size() == 40; }));
    }

    const char* const action_;

  private:
    std::string (*historyPath_)();
    PageOf pageOf_;
};

}  // namespace kqx::testing
