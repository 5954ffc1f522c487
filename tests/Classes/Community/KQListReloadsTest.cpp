// Reloading a community list that ended (its footer showing there is no more) frees the footer:
// the reloaded list loads its page 2. One row per reload a list screen offers.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

#include "Classes/Community/KQFocusAndFansController.h"
#include "Classes/Community/KQShieldUsersController.h"
#include "Classes/Kit/request/KQServiceURL.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "sandbox/BackendServer.h"
#include "tests/Classes/Community/CommunityViewsTesting.h"

namespace {

// A test starts signed in as the seeker with a blank controller on show. openFollowList pushes a
// follow list onto it, and answerPages scripts what the backend sends such a list, page by page.
class KQListReloadsTest : public kqx::testing::CommunityViewsTest {
  protected:
    void SetUp() override {
        CommunityViewsTest::SetUp();
        signInAsSeeker();
        show(std::make_shared<ui::ViewController>());
    }
    std::shared_ptr<KQFocusAndFansController> openFollowList(const std::string& action) {
        auto list = std::dynamic_pointer_cast<KQFocusAndFansController>(
            ui::Storyboard::storyboardWithName(KQShowsFollowList::kStoryboard)
                ->instantiateInitialViewController());
        // The owner and the address are set before the push, so they are in place when the screen
        // comes up and sends its first request.
        list->setDynamicOwnerUserId(kSeekerId);
        list->setUrlStr(KQCommunityServiceURL() + "/api/CommunityContacts/" + action);
        push(list);
        return list;
    }
    // The action answers a first page of `rows` records (the list's total 40), and page 2 with
    // 20 more.
    void answerPages(const std::string& action, int firstPageRows) {
        backend->handleRaw(
            kCommunity, action, [this, action, firstPageRows](const sandbox::BackendRequest& request) {
                // A request whose PageIndex is anything but "1" gets the twenty rows of the later
                // page.
                const bool first = request.valueOr("PageIndex") == "1";
                nlohmann::json rows = nlohmann::json::array();
                for (int i = 0; i < (first ? firstPageRows : 20); ++i) {
                    // The ids of the two pages never meet: a full first page has 100 to 119, the
                    // later one 200 to 219.
                    const std::string id = std::to_string((first ? 100 : 200) + i);
                    rows.push_back(
                        {{"id", std::stoi(id)}, {"userId", id}, {"attentionId", id}, {"isAttention", "2"}});
                }
                nlohmann::json answer = sandbox::envelope("1", "", std::move(rows));
                answer["timeFlag"] = "T1";
                // Three first rows give a count of 3, so the list is complete with its first page;
                // twenty give 40, so one more page of twenty is still to come.
                answer["count"] = firstPageRows < 20 ? firstPageRows : 40;
                return sandbox::RawAnswer{200, backend->encodeAnswer(answer)};
            });
    }
};

}  // namespace

TEST_F(KQListReloadsTest, AReloadAfterTheListEndedLoadsPageTwo) {
    struct Case {
        const char* name;
        std::string action;
        // Opens the screen; returns its table and the reload.
        std::function<std::pair<std::shared_ptr<ui::TableView>, std::function<void()>>()> open;
    };
    const Case cases[] = {
        {"follows: the companies tab", "GetMyAttentionUserInfo",
         [this] {
             auto list = openFollowList("GetMyAttentionUserInfo");
             // The reload holds list by value, which keeps the screen alive for the tap that comes
             // after open has returned.
             return std::pair{list->tableView(),
                              std::function<void()>([this, list] { driver.tap(list->companyTabBtn()); })};
         }},
        {"fans: the companies tab, then back to the persons", "GetMyFansUserInfo",
         [this] {
             auto list = openFollowList("GetMyFansUserInfo");
             // The taps follow each other without a wait for answers, so the persons' reload may
             // start while the companies' answer is still on its way.
             return std::pair{list->tableView(), std::function<void()>([this, list] {
                                  driver.tap(list->companyTabBtn());
                                  driver.tap(list->personTabBtn());
                              })};
         }},
        {"blocked users: 刷新", KQShieldUsersController::kAction,
         [this] {
             auto screen = std::dynamic_pointer_cast<KQShieldUsersController>(
                 ui::Storyboard::storyboardWithName(KQShieldUsersController::kStoryboard)
                     ->instantiateViewControllerWithIdentifier(KQShieldUsersController::kScene));
             push(screen);
             return std::pair{screen->tableView(), std::function<void()>([screen] {
                                  screen->navigationItem().rightBarButtonItem()->press();
                              })};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Three rows of three end the list; the assertion on NoMoreData below makes sure the
        // reload really starts from an ended footer.
        answerPages(c.action, 3);
        auto [table, reload] = c.open();
        ASSERT_TRUE(waitForRequest(c.action));
        ASSERT_TRUE(allAnswersLanded());
        ASSERT_EQ(table->refreshFooter()->state(), ui::RefreshState::NoMoreData);

        // The longer answer must be scripted before the reload, or the list would get its three
        // rows again and end once more.
        answerPages(c.action, 20);
        const size_t asked = requestCount(c.action);
        reload();
        // More than asked, not exactly one more: the fans case taps two tabs and can send two
        // requests.
        ASSERT_TRUE(waitFor([&] { return requestCount(c.action) > asked; }));
        ASSERT_TRUE(allAnswersLanded());
        EXPECT_EQ(backend->lastRequest(c.action)->valueOr("PageIndex"), "1");
        EXPECT_EQ(table->refreshFooter()->state(), ui::RefreshState::Idle);
        EXPECT_EQ(table->numberOfRowsInSection(0), 20);

        table->refreshFooter()->beginRefreshing();
        // Waiting for the page number instead of a count of requests works for each case, however
        // many requests its reload sent.
        ASSERT_TRUE(waitFor([&] { return backend->lastRequest(c.action)->valueOr("PageIndex") == "2"; }));
        ASSERT_TRUE(allAnswersLanded());
        EXPECT_EQ(table->numberOfRowsInSection(0), 40);
        backend->clearRequests();
        show(std::make_shared<ui::ViewController>());
    }
}
