// The feed tab against the demo backend on loopback: paging by tag as a table of steps, a tag
// change while the old tag's answer is on its way, the banner per tag, the unread poll and its
// timer, the tag-save handler, and rows found by their status when the list moved meanwhile.
#include "Classes/Community/KQStatuesTableViewController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Community/KQNavTagsCollectionViewController.h"
#include "Classes/Community/KQReplyView.h"
#include "Classes/Community/KQStatusDetailController.h"
#include "Classes/Community/KQStatusFrame.h"
#include "Classes/Community/KQStatusModel.h"
#include "Classes/Community/KQTagsManageViewController.h"
#include "Classes/Foundation/KQCustormTabBarController.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQUnreadMessagesCount.h"
#include "Classes/Kit/widgets/KQADView.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/base/Clock.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"
#include "sandbox/BackendServer.h"
#include "tests/Classes/Community/CommunityViewsTesting.h"

namespace {

using Feed = KQStatuesTableViewController;
using State = ui::RefreshState;
using Text = std::optional<std::string>;

constexpr const char* kFeedPoll = Feed::kPollAction;
constexpr const char* kFeedPage = Feed::kPageAction;
// Limit for the waits that expect nothing to come. Such a check passes by letting the whole limit
// run out, so a larger value slows each passing run.
constexpr double kFeedQuietLimit = 1;

// What the backend answers to one page request: statuses "s<firstId>" on, or a refusal.
struct FeedAnswer {
    int rows = 0;
    int firstId = 1;
    // The anchor that comes with a page; the feed sends it back as CreateDateTime in later
    // requests.
    std::string timeFlag;
    bool refused = false;
};
// Makes an accepted answer: 3 rows from id 100 on stand for s100, s101 and s102.
FeedAnswer feedRows(int rows, int firstId, std::string timeFlag) {
    return {rows, firstId, std::move(timeFlag), false};
}
// The rows, first id and time flag go unread here, as answerPages builds a refusal without them.
const FeedAnswer kFeedRefused{0, 0, "", true};

// Runs the feed for a signed-in seeker, with the page answers scripted by each test. Several
// checks compare a request count with one taken just before the action, because showing a feed
// already sends a page request and a poll.
class KQStatuesTableViewControllerTest : public kqx::testing::CommunityViewsTest {
  protected:
    void SetUp() override {
        CommunityViewsTest::SetUp();
        signInAsSeeker();
    }

    // Every page request of the feed gets this answer from now on.
    void answerPages(const FeedAnswer& answer) {
        // Starts as the refusal and is replaced as a whole when the answer is an accepted one.
        nlohmann::json envelope = sandbox::envelope("0", "没有了");
        if (!answer.refused) {
            nlohmann::json list = nlohmann::json::array();
            for (int i = 0; i < answer.rows; ++i) {
                const std::string id = "s" + std::to_string(answer.firstId + i);
                list.push_back(
                    statusRecord({{"ID", id}, {"SourceDynamicId", id}, {"DynamicConyent", "动态" + id}}));
            }
            envelope = sandbox::envelope("1", "", list);
            envelope["timeFlag"] = answer.timeFlag;
        }
        // The handler keeps its own copy of the envelope, so it can answer after this function has
        // returned. Calling answerPages again puts a new answer in its place.
        backend->handle(kCommunity, kFeedPage,
                        [envelope](const sandbox::BackendRequest&) { return envelope; });
    }

    // The feed as the tab bar makes it, shown; its strip has chosen the first tag and its first
    // page (answered as first says) has landed.
    std::shared_ptr<Feed> openFeed(const FeedAnswer& first) {
        // The answer must stand before the feed is shown, because showing it sends the first page
        // request. The checks below are EXPECT and not ASSERT, since a gtest ASSERT cannot be used
        // in a function that returns a value.
        answerPages(first);
        auto feed = show(std::make_shared<Feed>());
        EXPECT_TRUE(waitFor([&] { return requestCount(kFeedPage) >= 1; }));
        EXPECT_TRUE(allAnswersLanded());
        driver.settle(0);
        return feed;
    }

    // Reads the ids from the feed's own list of frames, not from the table's cells; the table's
    // row count is compared separately where it matters.
    std::vector<std::string> rowIds(Feed& feed) {
        std::vector<std::string> ids;
        for (const auto& frame : feed.statuses().statusFrames()) ids.push_back(frame->status()->ID);
        return ids;
    }

    std::string sent(const std::string& header) { return sentValue(kFeedPage, header); }

    // A touch on the navigation bar's left or right item, where the bar shows it.
    bool tapBarItem(bool left) {
        // The touch goes to the middle of the first item view, converted out of that view's own
        // coordinates, instead of calling the button's action. With no item on that side the
        // result is false and nothing is touched.
        auto bar = driver.navigationController()->navigationBar();
        const auto views = left ? bar->leftItemViews() : bar->rightItemViews();
        if (views.empty()) return false;
        const auto& view = views.front();
        return driver.tapAt(
            view->convertPointToView({view->bounds().width() / 2, view->bounds().height() / 2}, nullptr));
    }

    static std::string leftIcon(Feed& feed) {
        // Each link may be missing: no item, a custom view that is not a Button, or a button
        // without an image all give an empty name, so the caller's comparison fails instead of the
        // test crashing.
        auto item = feed.navigationItem().leftBarButtonItem();
        auto button = item ? std::dynamic_pointer_cast<ui::Button>(item->customView) : nullptr;
        auto image = button ? button->currentImage() : nullptr;
        return image ? image->name() : "";
    }
};

}  // namespace

TEST_F(KQStatuesTableViewControllerTest, PagesTheChosenTagNewOnTopOlderOnTheFirstAnchor) {
    // Open builds the feed, Refresh and More start the table's header and footer, and SameTag and
    // OtherTag go through the tag strip.
    enum class Act { Open, Refresh, More, SameTag, OtherTag };
    struct Step {
        const char* name;
        Act act;
        FeedAnswer answer;
        Text operate;  // nullopt: nothing is sent
        std::string create;
        std::string page;
        std::string tag;
        std::vector<std::string> firstRows;  // the list's first rows then
        size_t listed;
        State footer;
        std::string anchor;     // load-more's
        std::string newAnchor;  // the refresh's
        // Left null, the HUD is not checked in that step; it does not mean that none is shown.
        const char* hud = nullptr;
    };
    // The steps build on one another and cannot be reordered. The rows add up as 10, 10 + 3 = 13,
    // still 13 after the refusal, 13 + 10 = 23 and 23 + 1 = 24, until another tag starts again
    // with 7. Full pages of 10 leave the footer idle, 7 rows end it, and a refresh with 3 or 1
    // does not touch it. Load-more stays on T1 while the refresh's anchor moves from T1 to T2 and
    // T4; T3, which comes with page 2, becomes neither.
    const Step steps[] = {
        {"first page of the first tag",
         Act::Open,
         feedRows(10, 1, "T1"),
         "more",
         "",
         "1",
         "1",
         {"s1"},
         10,
         State::Idle,
         "T1",
         "T1"},
        {"a refresh puts 3 new on top and leaves the footer open",
         Act::Refresh,
         feedRows(3, 100, "T2"),
         "new",
         "T1",
         "1",
         "1",
         {"s100", "s101", "s102", "s1"},
         13,
         State::Idle,
         "T1",
         "T2"},
        {"a refused refresh says so and keeps the footer open",
         Act::Refresh,
         kFeedRefused,
         "new",
         "T2",
         "1",
         "1",
         {"s100"},
         13,
         State::Idle,
         "T1",
         "T2",
         Feed::kRefusedNewText},
        {"load-more asks for page 2 on the first anchor",
         Act::More,
         feedRows(10, 11, "T3"),
         "more",
         "T1",
         "2",
         "1",
         {"s100"},
         23,
         State::Idle,
         "T1",
         "T2"},
        {"another refresh between",
         Act::Refresh,
         feedRows(1, 200, "T4"),
         "new",
         "T2",
         "1",
         "1",
         {"s200"},
         24,
         State::Idle,
         "T1",
         "T4"},
        {"page 3, still on the first anchor; a refusal ends the list",
         Act::More,
         kFeedRefused,
         "more",
         "T1",
         "3",
         "1",
         {"s200"},
         24,
         State::NoMoreData,
         "T1",
         "T4",
         Feed::kRefusedMoreText},
        {"the tag shown again does nothing",
         Act::SameTag,
         kFeedRefused,
         std::nullopt,
         "",
         "",
         "",
         {"s200"},
         24,
         State::NoMoreData,
         "T1",
         "T4"},
        {"another tag empties the list, frees the footer and starts again; 7 end it",
         Act::OtherTag,
         feedRows(7, 300, "T9"),
         "more",
         "",
         "1",
         "2",
         {"s300"},
         7,
         State::NoMoreData,
         "T9",
         "T9"},
    };
    std::shared_ptr<Feed> feed;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // Clears the notice of an earlier step, so that waitForHud below cannot be met by a
        // leftover text.
        KQProgressHUD::hideHUD();
        const size_t before = requestCount(kFeedPage);
        if (step.act == Act::Open) {
            feed = openFeed(step.answer);
        } else {
            // Replaced before the act, because the request that the act causes must find the new
            // answer.
            answerPages(step.answer);
            auto table = feed->tableView();
            switch (step.act) {
                case Act::Refresh:
                    table->refreshHeader()->beginRefreshing();
                    break;
                case Act::More:
                    table->refreshFooter()->beginRefreshing();
                    break;
                case Act::SameTag:
                    // Tag "1" has been shown since the feed opened; the strip's callback is called
                    // directly with the same tag again.
                    feed->navTagsCollectionViewController()->selectedTagBlock("1");
                    break;
                default:
                    // Item 1 of the strip is tag "2", which the step expects in the request. Open
                    // was handled above, so OtherTag is what remains for this branch.
                    ASSERT_TRUE(
                        driver.selectItem(feed->navTagsCollectionViewController()->collectionView(), 0, 1));
                    break;
            }
            // With no request expected there is nothing to wait for; the exact count below then
            // shows that none was sent.
            if (step.operate) {
                ASSERT_TRUE(waitForRequest(kFeedPage, before + 1));
            }
            ASSERT_TRUE(allAnswersLanded());
            driver.settle(0);
        }
        ASSERT_TRUE(feed);
        EXPECT_EQ(requestCount(kFeedPage), before + (step.operate ? 1 : 0));
        if (step.operate) {
            EXPECT_EQ(sent("OperateType"), *step.operate);
            EXPECT_EQ(sent("CreateDateTime"), step.create);
            EXPECT_EQ(sent("PageIndex"), step.page);
            EXPECT_EQ(sent("PageSize"), "10");
            EXPECT_EQ(sent("DynamicTagId"), step.tag);
        }
        const auto ids = rowIds(*feed);
        // Keeps the range below inside the list: a shorter list ends the test here instead of
        // reading past its end.
        ASSERT_GE(ids.size(), step.firstRows.size());
        EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + long(step.firstRows.size())),
                  step.firstRows);
        EXPECT_EQ(ids.size(), step.listed);
        // The table has to agree with the list behind it; a missed reload would leave the two
        // counts apart.
        EXPECT_EQ(feed->tableView()->numberOfRowsInSection(0), int(step.listed));
        EXPECT_EQ(feed->tableView()->refreshFooter()->state(), step.footer);
        EXPECT_EQ(feed->pages().anchor(), step.anchor);
        EXPECT_EQ(feed->pages().newRowsAnchor(), step.newAnchor);
        if (step.hud) EXPECT_TRUE(waitForHud(step.hud));
    }
}

// A tag's answer that comes after another tag was chosen belongs to no list.
TEST_F(KQStatuesTableViewControllerTest, AnAnswerForTheTagBeforeIsDropped) {
    auto feed = openFeed(feedRows(10, 1, "T1"));
    // Holds back page answers, so that the refresh of the first tag is still unanswered when the
    // tag changes.
    backend->holdAnswers([](const sandbox::BackendRequest& request) { return request.action == kFeedPage; });
    answerPages(feedRows(10, 500, "OLD"));
    feed->tableView()->refreshHeader()->beginRefreshing();
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    // Later answers pass again, while the one already held waits for releaseHeld.
    backend->holdAnswers(nullptr);
    answerPages(feedRows(4, 700, "B1"));
    ASSERT_TRUE(driver.selectItem(feed->navTagsCollectionViewController()->collectionView(), 0, 2));
    // The opening page, the held refresh and the new tag's first page make 3.
    ASSERT_TRUE(waitForRequest(kFeedPage, 3));
    // The new tag's answer must have landed before the old one is released; otherwise the old one
    // would not be the late arrival this test is about.
    ASSERT_TRUE(waitFor([&] { return feed->pages().anchor() == "B1"; }));
    backend->releaseHeld();
    ASSERT_TRUE(allAnswersLanded());
    driver.settle(0);
    // A refresh puts its rows on top, so taking in the late answer would show here as something
    // other than these four rows.
    EXPECT_EQ(rowIds(*feed), (std::vector<std::string>{"s700", "s701", "s702", "s703"}));
    EXPECT_EQ(feed->pages().anchor(), "B1");
}

// The demo has ads for every tag but "招聘求职" (4).
TEST_F(KQStatuesTableViewControllerTest, EachTagHasItsBannerOrNone) {
    struct Case {
        const char* name;
        // Position in the tag strip; -1 stays on the tag the feed opened with.
        int item;
        const char* tag;
        bool banner;
    } cases[] = {
        {"the first tag", -1, "1", true},
        {"another tag with its ads", 1, "2", true},
        {"a tag without ads", 2, "4", false},
        {"ads again", 3, "8", true},
    };
    auto feed = openFeed(feedRows(3, 1, "T1"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.item >= 0)
            ASSERT_TRUE(
                driver.selectItem(feed->navTagsCollectionViewController()->collectionView(), 0, c.item));
        // The ad view is asked for anew on each try, as it may not exist yet, and the header is
        // judged once its loading has ended.
        ASSERT_TRUE(waitFor([&] { return feed->adView() && !feed->adView()->isLoading(); }));
        driver.settle(0);
        EXPECT_EQ(feed->adView()->type(), "2");
        EXPECT_EQ(feed->adView()->orderID(), c.tag);
        auto header = feed->tableView()->tableHeaderView();
        // Without ads the feed still has its ad view, with the tag as order id, but the table gets
        // no header.
        EXPECT_EQ(header != nullptr, c.banner);
        if (header) {
            EXPECT_EQ(header, feed->adView());
            EXPECT_DOUBLE_EQ(header->frame().height(), KQADView::heightWithWidth(375));
        }
    }
    ASSERT_TRUE(allAnswersLanded());
    // The last case ends on a tag with ads, so there is a picture to wait for, and the snapshot is
    // taken once it is there.
    ASSERT_TRUE(waitFor([&] { return feed->adView()->adImg() && feed->adView()->adImg()->image(); }));
    driver.settle();
    (void)driver.snapshot("feed-tag-with-banner");
}

TEST_F(KQStatuesTableViewControllerTest, ThePollCountsSinceTheLastVisitAndSetsTheIconAndTheBadge) {
    // The time of the last visit is kept per account, in the defaults suite named by the seeker's
    // id.
    auto suite = base::UserDefaults::suite(kSeekerId);
    // However many new statuses there are, they add one to the count, while messages add their
    // number: 0 messages and 5 statuses give 1, and 2 messages and 4 statuses give 2 + 1 = 3. The
    // icon changes for messages, not for statuses alone.
    struct Case {
        const char* name;
        int messages;
        int statuses;
        const char* count;
        const char* icon;
    } cases[] = {
        {"new statuses only", 0, 5, "1", Feed::kMessageIcon},
        {"new messages only", 3, 0, "3", Feed::kNewMessageIcon},
        {"both", 2, 4, "3", Feed::kNewMessageIcon},
    };
    // The view is loaded but not shown, since showing the feed would write a visit time and send a
    // poll from it.
    auto feed = std::make_shared<Feed>();
    (void)feed->view();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend->handle(kCommunity, kFeedPoll, [c](const sandbox::BackendRequest&) {
            return sandbox::envelope("1", "",
                                     nlohmann::json::array({{{"newTotalCount", c.messages},
                                                             {"NewDynamicTotalCount", c.statuses}}}));
        });
        // With no stored visit, the poll has to send kNeverVisited in place of a time.
        suite->removeObjectForKey(Feed::kLastOperateTimeKey);
        const size_t before = requestCount(kFeedPoll);
        feed->setupUnreadCount();
        ASSERT_TRUE(waitForRequest(kFeedPoll, before + 1));
        EXPECT_EQ(sentValue(kFeedPoll, "lastOperateTime"), Feed::kNeverVisited);
        ASSERT_TRUE(
            waitFor([&] { return KQUnreadMessagesCount::shareInstance().dynamicCount() == c.count; }));
        EXPECT_EQ(leftIcon(*feed), c.icon);
    }

    // Showing the tab writes the time of the visit and asks from it.
    const size_t before = requestCount(kFeedPoll);
    show(feed);
    ASSERT_TRUE(waitForRequest(kFeedPoll, before + 1));
    // The test does not know the time itself, so it reads back what was stored and expects the
    // same text in the request.
    const auto visited = suite->stringForKey(Feed::kLastOperateTimeKey);
    ASSERT_TRUE(visited.has_value());
    EXPECT_EQ(sentValue(kFeedPoll, "lastOperateTime"), *visited);
}

// Only an accepted answer sets them: a refusal carries no counts.
TEST_F(KQStatuesTableViewControllerTest, ARefusedOrFailedPollKeepsTheBadgeAndTheIcon) {
    backend->handle(kCommunity, kFeedPoll, [](const sandbox::BackendRequest&) {
        return sandbox::envelope(
            "1", "", nlohmann::json::array({{{"newTotalCount", 2}, {"NewDynamicTotalCount", 0}}}));
    });
    auto feed = std::make_shared<Feed>();
    (void)feed->view();
    feed->setupUnreadCount();
    // An accepted poll comes first, so the failing ones have something to lose: the count "2" and
    // the new-message icon.
    ASSERT_TRUE(waitFor([] { return KQUnreadMessagesCount::shareInstance().dynamicCount() == "2"; }));
    for (auto answer : {kqx::testing::CommunityAnswer::Refused, kqx::testing::CommunityAnswer::NoNetwork}) {
        SCOPED_TRACE(answer == kqx::testing::CommunityAnswer::Refused ? "refused" : "no network");
        script(kCommunity, kFeedPoll, answer);
        const size_t before = requestCount(kFeedPoll);
        feed->setupUnreadCount();
        ASSERT_TRUE(waitForRequest(kFeedPoll, before + 1));
        ASSERT_TRUE(allAnswersLanded());
        EXPECT_EQ(KQUnreadMessagesCount::shareInstance().dynamicCount(), "2");
        // The badge value is "." and not the number, although the count behind it is "2".
        EXPECT_EQ(KQUnreadMessagesCount::shareInstance().dynamicBadgeValue(), ".");
        EXPECT_EQ(leftIcon(*feed), Feed::kNewMessageIcon);
    }
}

TEST_F(KQStatuesTableViewControllerTest, ThePollAsksAtOnceThenEvery120Seconds) {
    auto feed = std::make_shared<Feed>();
    (void)feed->view();
    feed->checkNews();
    ASSERT_TRUE(waitForRequest(kFeedPoll, 1));
    // 119 seconds pass without a request and one more second brings it, so both sides of the
    // interval are checked.
    base::Clock::advance(119);
    EXPECT_FALSE(waitFor([&] { return requestCount(kFeedPoll) > 1; }, kFeedQuietLimit));
    base::Clock::advance(1);
    ASSERT_TRUE(waitForRequest(kFeedPoll, 2));
    base::Clock::advance(120);
    ASSERT_TRUE(waitForRequest(kFeedPoll, 3));

    // Without an account a tick asks nothing.
    KQAccountTool::removeAccount();
    // A whole interval passes again, and the count has to stay at the 3 reached before.
    base::Clock::advance(120);
    EXPECT_FALSE(waitFor([&] { return requestCount(kFeedPoll) > 3; }, kFeedQuietLimit));
}

// Each sign-in builds a tab bar whose feed starts a poll; the tab bars replaced take their polls
// with them.
TEST_F(KQStatuesTableViewControllerTest, ThreeSignInsPollOnce) {
    // Held weakly, so that the test itself does not keep the first tab bar alive and expired() can
    // tell whether something else does.
    std::weak_ptr<ui::ViewController> firstBar;
    for (int signIn = 0; signIn < 3; ++signIn) {
        signInAsSeeker();
        auto tabs = std::make_shared<KQCustormTabBarController>();
        if (signIn == 0) firstBar = tabs;
        // The new root replaces the tab bar of the sign-in before, and the local pointer to that
        // one ended with its round.
        window->setRootViewController(tabs);
        driver.settle();
    }
    ASSERT_TRUE(allAnswersLanded());
    ASSERT_TRUE(waitFor([&] { return firstBar.expired(); }));
    const size_t before = requestCount(kFeedPoll);
    // One interval with a single live poll gives one request; three polls still running would give
    // 3.
    base::Clock::advance(Feed::kPollInterval);
    ASSERT_TRUE(waitForRequest(kFeedPoll, before + 1));
    // The wait above is met by the first request, so this one gives further requests the time to
    // show up.
    EXPECT_FALSE(waitFor([&] { return requestCount(kFeedPoll) > before + 1; }, kFeedQuietLimit));
}

// Tag management hands back the user's tags and the mask of those not forced.
TEST_F(KQStatuesTableViewControllerTest, SavedTagsSwitchTheFeedOnlyWhenTheShownTagIsNoLongerOwn) {
    // Tag ids serve as bits of the mask. Shown "4" is found in 4 | 8 = 12 and stays. In 2 | 8 = 10
    // it is missing, so the feed goes to tag "1" with one page request. Shown "1" is not in mask 2
    // either, yet it stays, without a request.
    struct Case {
        const char* name;
        const char* shown;
        int64_t mask;
        bool empty;
        const char* after;
        size_t pageRequests;
    } cases[] = {
        {"the shown tag kept: the strip refreshes", "4", 4 | 8, false, "4", 0},
        {"the shown tag dropped: the first tag", "4", 2 | 8, false, "1", 1},
        {"a forced tag shown is not an own tag", "1", 2, false, "1", 0},
        {"an empty list chooses nothing", "4", 0, true, "4", 0},
    };
    auto feed = openFeed(feedRows(3, 1, "T1"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the case's tag in place first; a page request caused by this is answered before the
        // count below is taken.
        feed->selectTag(c.shown);
        ASSERT_TRUE(allAnswersLanded());
        // The list is what the case before left in the strip, so the case with the empty list has
        // to come last.
        auto tags = c.empty ? std::vector<KQStatusTagModel>{} : feed->navTagsCollectionViewController()->data;
        // The first tag stays in front and the others change their order, so falling back to the
        // first tag still means "1". An empty list has no second position to start from, hence the
        // offset of 0.
        std::reverse(tags.begin() + (tags.empty() ? 0 : 1), tags.end());
        const size_t before = requestCount(kFeedPage);
        feed->tagsSaved(tags, c.mask);
        ASSERT_TRUE(allAnswersLanded());
        EXPECT_EQ(feed->selectedTagId(), c.after);
        EXPECT_EQ(requestCount(kFeedPage), before + c.pageRequests);
        // The strip takes over the saved list in each case, also when the chosen tag stays and
        // when the list is empty.
        EXPECT_EQ(feed->navTagsCollectionViewController()->data.size(), tags.size());
        EXPECT_EQ(feed->navTagsCollectionViewController()->collectionView()->numberOfItemsInSection(0),
                  int(tags.size()));
    }
}

// The list moves while a detail page is open: what comes back lands on its status's row.
TEST_F(KQStatuesTableViewControllerTest, ADetailUpdatesItsStatusRowAfterARefreshMovedIt) {
    auto feed = openFeed(feedRows(10, 1, "T1"));
    // Row 1 is "s2", the second of the ten statuses.
    ASSERT_TRUE(driver.selectRow(feed->tableView(), 0, 1));
    driver.settle();
    auto detail = std::dynamic_pointer_cast<KQStatusDetailController>(
        driver.navigationController()->topViewController());
    ASSERT_TRUE(detail);
    // The detail shows "s2" with seven comments.
    std::vector<nlohmann::json> comments;
    for (int i = 0; i < 7; ++i)
        comments.push_back({{"ID", 50 + i}, {"Content", "@李四(300101):第" + std::to_string(i) + "条"}});
    backend->handle(
        kCommunity, KQStatusDetailController::kLoadAction, [comments](const sandbox::BackendRequest&) {
            return sandbox::envelope("1", "",
                                     nlohmann::json::array({statusRecord({{"ID", "s2"},
                                                                          {"SourceDynamicId", "s2"},
                                                                          {"ReviewCount", 7},
                                                                          {"TOPReviewList", comments}})}));
        });
    detail->getData();
    ASSERT_TRUE(waitFor([&] { return detail->status() && detail->status()->ID == "s2"; }));

    // Meanwhile a refresh puts two statuses on top of the list.
    answerPages(feedRows(2, 100, "T2"));
    feed->pages().refresh();
    // The opening page and this refresh make 2.
    ASSERT_TRUE(waitForRequest(kFeedPage, 2));
    ASSERT_TRUE(allAnswersLanded());
    // Two rows on top move "s2" from row 1 to row 3.
    ASSERT_EQ(rowIds(*feed)[3], "s2");

    driver.navigationController()->popViewControllerAnimated(false);
    driver.settle();
    auto moved = feed->statuses().statusAt(3);
    EXPECT_EQ(moved->ID, "s2");
    // The row takes the full count of 7 but keeps 5 of the seven comments, and commentReply has
    // the same 5 entries.
    EXPECT_EQ(moved->ReviewCount, 7);
    EXPECT_EQ(moved->TOPReviewList.size(), 5u);
    EXPECT_EQ(moved->commentReply.size(), 5u);
    // The row that now stands where "s2" was is untouched.
    EXPECT_EQ(feed->statuses().statusAt(1)->ID, "s101");
    // An update by the old row number would have put the 7 here.
    EXPECT_EQ(feed->statuses().statusAt(1)->ReviewCount, 2);
    // The detail's own status keeps every comment.
    EXPECT_EQ(detail->status()->TOPReviewList.size(), 7u);
}

// The reply bar names the status it answers: a row taken out meanwhile moves the status, and
// the comment lands on it, not on whatever row took its place. The bar rides the keyboard.
TEST_F(KQStatuesTableViewControllerTest, AReplyLandsOnItsStatusAfterTheRowsMovedAndTheBarRidesTheKeyboard) {
    auto feed = openFeed(feedRows(10, 1, "T1"));
    auto asked = feed->statuses().statusAt(2);
    ASSERT_EQ(asked->ID, "s3");
    // Row 2 is the place of "s3" at this moment. After the deletion below, that number belongs to
    // "s4", so a comment stored by row number would land on the wrong status.
    asked->replyBlock(asked, 2, KQStatusModel::kCommentOnStatus);
    driver.settle();
    auto bar = feed->statuses().replyView();
    ASSERT_TRUE(bar);
    auto window = feed->view()->window();
    ASSERT_TRUE(window && window->isKeyboardVisible());
    // The bar's lower edge has to meet the keyboard's upper edge, so the bar's bounds are first
    // converted out of its own coordinates.
    EXPECT_DOUBLE_EQ(bar->convertRectToView(bar->bounds(), nullptr).maxY(), window->keyboardFrame().y());
    EXPECT_EQ(bar->textView.lock()->placeholder(), KQReplyView::kCommentPlaceholder);

    // The first row goes (its status deleted from its head).
    auto first = feed->statuses().statusAt(0);
    // Taking out "s1" moves "s3" from row 2 to row 1 while the bar is still open.
    first->deleteStatusBlock("s1");
    driver.settle();
    ASSERT_EQ(rowIds(*feed)[1], "s3");

    // The answer carries the new comment as a record; its ID 77 is how the check below tells it
    // from the comments the row already had.
    backend->handle(kCommunity, KQReplyView::kCommentAction, [](const sandbox::BackendRequest&) {
        return sandbox::envelope(
            "1", "", nlohmann::json::array({{{"ID", 77}, {"Content", "@林晓雨(238514):新评论"}}}));
    });
    driver.typeText("新评论");
    bar->send();
    ASSERT_TRUE(waitForRequest(KQReplyView::kCommentAction));
    ASSERT_TRUE(allAnswersLanded());
    driver.settle();
    // The request names the status by its id, which the move of the rows does not change.
    EXPECT_EQ(sentValue(KQReplyView::kCommentAction, "DynamicId"), "s3");
    const auto ids = rowIds(*feed);
    EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + 3),
              (std::vector<std::string>{"s2", "s3", "s4"}));
    // The new comment stands first and the count of "s3" goes from 2 to 3, while "s4", now in row
    // 2, keeps its 2.
    EXPECT_EQ(feed->statuses().statusAt(1)->TOPReviewList.front().ID, 77);
    EXPECT_EQ(feed->statuses().statusAt(1)->ReviewCount, 3);
    EXPECT_EQ(feed->statuses().statusAt(2)->ReviewCount, 2);
    // The keyboard went down with the send: the bar rests below the list again.
    EXPECT_FALSE(window->isKeyboardVisible());
    // Resting means that the bar's upper edge is at or under the lower edge of the feed's view.
    EXPECT_GE(bar->convertRectToView(bar->bounds(), nullptr).y(),
              feed->view()->convertRectToView(feed->view()->bounds(), nullptr).maxY());

    // Dragging the list puts the keyboard down as well.
    asked->replyBlock(asked, 1, KQStatusModel::kCommentOnStatus);
    driver.settle();
    ASSERT_TRUE(window->isKeyboardVisible());
    // A drag of the list has to end the typing by itself; nothing is sent this time.
    ASSERT_TRUE(driver.scroll(feed->tableView(), 120));
    driver.settle();
    EXPECT_FALSE(window->isKeyboardVisible());
}

TEST_F(KQStatuesTableViewControllerTest, AVisitorReadsTheFeedButItsButtonsAskForALogin) {
    // Takes the place of the seeker whom SetUp signed in.
    signInAsVisitor();
    struct Case {
        const char* name;
        // A failed ASSERT inside one of these functions ends that function, and the check of the
        // top screen still runs after it.
        std::function<void(Feed&)> tap;
    } cases[] = {
        {"compose", [this](Feed& feed) { ASSERT_TRUE(driver.tap(feed.sendStatusButton())); }},
        {"messages", [this](Feed&) { ASSERT_TRUE(tapBarItem(true)); }},
        {"tags", [this](Feed&) { ASSERT_TRUE(tapBarItem(false)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round shows a new feed, because the tap of the round before left the login screen
        // on top.
        auto feed = openFeed(feedRows(3, 1, "T1"));
        EXPECT_EQ(feed->statuses().numberOfRows(), 3);
        // The poll's answer may have swapped the messages button: the bar shows the new one.
        ASSERT_TRUE(allAnswersLanded());
        c.tap(*feed);
        driver.settle();
        EXPECT_EQ(driver.navigationController()->topViewController()->className(), "KQLoginViewController");
    }
}

// Tag management opened from the feed hands its saved tags to the strip.
TEST_F(KQStatuesTableViewControllerTest, TagManagementSavesIntoTheStrip) {
    auto feed = openFeed(feedRows(3, 1, "T1"));
    ASSERT_TRUE(tapBarItem(false));
    driver.settle();
    auto manage = std::dynamic_pointer_cast<KQTagsManageViewController>(
        driver.navigationController()->topViewController());
    ASSERT_TRUE(manage);
    ASSERT_TRUE(allAnswersLanded());
    // The first section holds the user's own tags, the second the others; the index of the tap
    // below relies on that order.
    ASSERT_EQ(manage->data().size(), 2u);
    // The seeker's last own tag goes to the others.
    ASSERT_TRUE(driver.selectItem(manage->tagsCollectionView(), 0, int(manage->data()[0].size()) - 1));
    driver.settle();
    // Counted after the tap, so the tag just moved is no longer in it.
    const size_t kept = manage->data()[0].size();
    manage->navigationItem().rightBarButtonItem()->press();
    ASSERT_TRUE(waitForRequest(KQTagsManageViewController::kSaveAction));
    ASSERT_TRUE(allAnswersLanded());
    driver.settle();
    // Saving closes tag management and brings back the same feed, whose strip now has the kept
    // tags. The tag moved away was the last one and not the shown "1", so the choice stays.
    EXPECT_EQ(driver.navigationController()->topViewController(), feed);
    EXPECT_EQ(feed->navTagsCollectionViewController()->data.size(), kept);
    EXPECT_EQ(feed->selectedTagId(), "1");
}
