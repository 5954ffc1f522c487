// The paged list over its policies, against the loopback backend: each paging style and end
// rule, refused and failed first and next pages, a stale answer and a refresh during a
// load-more, each as a row of steps; and the record data source that shows the rows.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <boost/describe/class.hpp>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/lists/KQPagedList.h"
#include "Classes/Kit/lists/KQRecordDataSource.h"
#include "Classes/Kit/lists/KQTakeRecords.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/net/HttpEngine.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "sandbox/BackendServer.h"
#include "tests/support/AccountScreensFixture.h"

// ID is optional, so a record without one is still a row; the screen then shows it with an empty
// text.
struct KQPagedListTestRow {
    std::optional<std::string> ID;
};
// Makes ID visible by name to generic code, which can't see a member missing from this list. The
// macro has to stand in the namespace of the struct it describes.
BOOST_DESCRIBE_STRUCT(KQPagedListTestRow, (), (ID))

// Named after this file: the test program is built in batches of files.
namespace kq_paged_list_test {

using Row = KQPagedListTestRow;
using Style = KQPagePolicy::Style;
using End = KQPagePolicy::End;
using FirstPage = KQPagePolicy::FirstPage;
using State = ui::RefreshState;
using Text = std::optional<std::string>;

// The action under which the requests are sent, scripted and counted, so that requests of other
// actions don't disturb the counts.
constexpr const char* kProbeAction = "PagedListProbe";
constexpr const char* kRefusalText = "服务器繁忙";
constexpr const char* kNoMoreText = "没有更多数据了";
constexpr double kProbeRowHeight = 100;

// A list screen as the app's screens make one: a table, the paged list and the record rows.
class PagedListScreen : public ui::ViewController,
                        public ui::TableViewDataSource,
                        public ui::TableViewDelegate {
  public:
    // The screen supplies hooks and leaves the paging to the list. One hook adds the request
    // fields, one files an answer's records into the rows, one reports how many rows there are,
    // and one counts the answers that were let through. The hooks capture this without owning it,
    // so they don't keep the screen alive; a test below relies on the screen really going away.
    explicit PagedListScreen(KQPagePolicy policy)
        : rows({.reuseIdentifier = "PagedListRow",
                .make =
                    [] {
                        return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default,
                                                                   "PagedListRow");
                    },
                .bind = [](ui::TableViewCell& cell, const std::shared_ptr<Row>& row,
                           const ui::IndexPath&) { cell.textLabel()->setText(row->ID.value_or("")); },
                .rowHeight = kProbeRowHeight,
                .select = [this](const std::shared_ptr<Row>& row,
                                 const ui::IndexPath&) { selected = row->ID; }}),
          pages(std::move(policy),
                {.fields =
                     [this] {
                         // Two separate groups of extra fields. Query is read anew each time this
                         // hook runs, so a changed search goes out with the next request, and run
                         // checks both groups on the requests it awaits.
                         return KQPagedList::ExtraFields{{{"Query", query}}, {{"Tail", "t"}}};
                     },
                 .take =
                     [this](const nlohmann::json& userInfo, KQPagedList::Placement placement) {
                         // The placement tells whether the answer's rows replace the list, go on
                         // top or go below; the records are the ones the table shows.
                         return KQTakeRecords(rows.records, userInfo, placement);
                     },
                 .rowCount = [this] { return rows.records.size(); },
                 .answered = [this](const nlohmann::json&, bool, bool) { ++answers; }}) {}

    std::string className() const override { return "PagedListScreen"; }

    void viewDidLoad() override {
        // Needs a screen owned by a shared pointer, so the tests create it with make_shared. The
        // data source and the delegate are given as the same object under its two other base
        // types.
        auto self = std::static_pointer_cast<PagedListScreen>(shared_from_this());
        auto made = std::make_shared<ui::TableView>(view()->bounds());
        made->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
        made->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
        view()->addSubview(made);
        table = made;
        // The table must be attached before the start, since the first request already uses its
        // header or footer.
        pages.attach(*this, made);
        pages.start();
    }

    int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return rows.numberOfRows(); }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override {
        return rows.cellForRow(tableView, indexPath);
    }
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
        return rows.heightForRow();
    }
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override {
        rows.didSelectRow(tableView, indexPath);
    }

    // Tests change this between requests to tell one search from another.
    std::string query = "first";
    Text selected;
    // Counts only the answers the list accepted for handling; one that was dropped as stale leaves
    // it unchanged.
    int answers = 0;
    std::shared_ptr<ui::TableView> table;
    // Declared before the paged list, whose hooks use these rows. Members are destroyed in reverse
    // order, so the list goes first and its hooks never outlive the rows.
    KQRecordDataSource<Row, ui::TableViewCell> rows;
    KQPagedList pages;
};

// What the backend answers to one step's request.
struct Answer {
    // Rows is an accepted answer with a list, Refused a readable answer with a refusing status,
    // and Failed an HTTP error without a readable body.
    enum Kind { Rows, Refused, Failed } kind = Rows;
    int rows = 0;
    // Ids run on from here: 5 rows from 21 are r21 to r25, which lets a step tell one page's rows
    // from another's.
    int firstId = 1;
    // Without a value the answer has no Count at all, which is different from a Count of 0.
    std::optional<int> count;
    std::string timeFlag;
};
Answer rows(int count, int firstId, std::optional<int> total = std::nullopt, std::string timeFlag = "") {
    return {Answer::Rows, count, firstId, total, std::move(timeFlag)};
}
const Answer kRefused{.kind = Answer::Refused};
const Answer kFailed{.kind = Answer::Failed};

enum class Act {
    Open,         // the screen shows: the list starts
    HoldOpen,     // the screen shows; its first page's answer waits
    More,         // the footer starts
    Refresh,      // the first page again (the header when there is one)
    Reset,        // forget everything, first page again
    HoldMore,     // the footer starts; its answer waits
    HoldRefresh,  // a refresh whose answer waits
};

// One step: what is done, what the backend answers, what was sent and what the list shows then.
struct Step {
    // Order matters in the tables below, since the steps are written as positional initialisers; a
    // new member belongs at the end, with a default.
    Act act;
    Answer answer;
    Text page;      // PageIndex sent; nullopt: nothing is sent
    Text operate;   // OperateType sent (nullopt: absent)
    Text create;    // CreateDateTime sent (nullopt: absent)
    size_t listed;  // rows listed once every answer landed
    State footer;   // the footer's state then
    // The last page that was taken, not the last one asked for: after a failed page 2 it is still
    // 1, and after a first page that failed it is 0.
    int32_t pageIndex;
    const char* hud = nullptr;  // a text the HUD shows then; "" for none at all
    bool placeholder = false;   // the no-network view lies over the list
    bool releaseHeld = false;   // held answers go once this step's request was sent
    const char* top = nullptr;  // the first row listed then
};

// The steps of one case share a screen, so each step starts from the state the one before left.
struct Case {
    const char* name;
    KQPagePolicy policy;
    std::vector<Step> steps;
};

// Sets what the cases have in common and leaves the rest at the policy's defaults; a case then
// alters single members through with.
KQPagePolicy policyOf(Style style, End end, FirstPage firstPage = FirstPage::BusyHud) {
    KQPagePolicy policy;
    policy.action = kProbeAction;
    policy.style = style;
    policy.end = end;
    policy.firstPage = firstPage;
    policy.busyText = "正在加载";
    return policy;
}

template <class Change>
KQPagePolicy with(KQPagePolicy policy, Change change) {
    // The policy came in by value, so the shared base policies of the test stay as they are for
    // the cases after.
    change(policy);
    return policy;
}

class KQPagedListTest : public kqx::testing::AccountScreensTest {
  protected:
    // The base set-up comes first, because signing in needs the backend and the screens it
    // prepares.
    void SetUp() override {
        AccountScreensTest::SetUp();
        signInAsSeeker();
    }

    // Sets what the backend gives from now on. It must run before the action that sends the
    // request, or that request would meet the previous step's script.
    void script(const Answer& answer) {
        // The answer of a failed step: status 503 with a body that is no envelope. The other kinds
        // replace it below.
        sandbox::RawAnswer raw{503, "unavailable"};
        if (answer.kind != Answer::Failed) {
            // Starts as a refusal with status "0" and a text; an accepted answer then replaces the
            // whole envelope with one of status "1".
            nlohmann::json envelope = sandbox::envelope("0", kRefusalText);
            if (answer.kind == Answer::Rows) {
                nlohmann::json list = nlohmann::json::array();
                for (int i = 0; i < answer.rows; ++i)
                    list.push_back({{"ID", "r" + std::to_string(answer.firstId + i)}});
                envelope = sandbox::envelope("1", "", list);
                // Count and timeFlag are written only when the step gives them, so that policies
                // can also be tried on answers without them.
                if (answer.count) envelope["Count"] = *answer.count;
                if (!answer.timeFlag.empty()) envelope["timeFlag"] = answer.timeFlag;
            }
            // Refusals travel with HTTP 200 and the normal encoding. Only the status inside the
            // envelope marks them, which is what keeps them apart from failures.
            raw = {200, backend->encodeAnswer(envelope)};
        }
        // The answer is captured by value, as the handler is called long after this function has
        // returned.
        backend->handleRaw("MemberContacts", kProbeAction,
                           [raw](const sandbox::BackendRequest&) { return raw; });
    }

    void act(const std::shared_ptr<PagedListScreen>& screen, Act act) {
        switch (act) {
            // Nothing to do: run creates and shows the screen for these two, and showing it starts
            // the list.
            case Act::Open:
            case Act::HoldOpen:
                break;
            case Act::More:
            case Act::HoldMore:
                // Goes through the footer as a scrolling user would, so a footer that has no more
                // data may decline, which some steps expect.
                if (auto footer = screen->table->refreshFooter()) footer->beginRefreshing();
                break;
            case Act::Refresh:
            case Act::HoldRefresh:
                // Uses the header where the policy puts one on the table, so that its refreshing
                // state is tested as well; otherwise the list is asked directly.
                if (auto header = screen->table->refreshHeader())
                    header->beginRefreshing();
                else
                    screen->pages.refresh();
                break;
            case Act::Reset:
                screen->pages.reset();
                break;
        }
    }

    // Plays one case. Each step prepares the answer, acts, checks the request that went out, lets
    // the answers land unless they are held, and then compares the rows, the footer, the page
    // index, the HUD and the placeholder with the step's values. Steps build on each other, so a
    // fatal failure ends the whole case.
    void run(const Case& c) {
        // Requests and HUD texts of the previous case would otherwise satisfy the waits of this
        // one.
        backend->clearRequests();
        KQProgressHUD::hideHUD();
        KQPagedList* list = nullptr;
        std::shared_ptr<PagedListScreen> screen;
        int number = 0;
        for (const auto& step : c.steps) {
            SCOPED_TRACE("step " + std::to_string(++number));
            const bool holds =
                step.act == Act::HoldOpen || step.act == Act::HoldMore || step.act == Act::HoldRefresh;
            // Must be in force before the action, or a quick answer could slip through.
            if (holds) backend->holdAnswers([](const sandbox::BackendRequest&) { return true; });
            script(step.answer);
            // Read before the action, so that the step's own request is exactly number asked + 1.
            const size_t asked = requestCount(kProbeAction);
            if (step.act == Act::Open || step.act == Act::HoldOpen) {
                // The pointer to the paged list stays good for the later steps because the screen
                // is kept in a variable outside the loop.
                screen = show(std::make_shared<PagedListScreen>(c.policy));
                list = &screen->pages;
            } else {
                act(screen, step.act);
            }
            if (step.page) {
                ASSERT_TRUE(waitForRequest(kProbeAction, asked + 1));
                // Copied out of the backend, so later requests can't change what is being checked.
                const auto sent = *backend->lastRequest(kProbeAction);
                EXPECT_EQ(sent.valueOr("PageIndex"), *step.page);
                EXPECT_EQ(sent.valueOr("PageSize"), std::to_string(c.policy.pageSize));
                // Presence is checked apart from the value, since leaving the header out and
                // sending it are different cases: the plain page-index style sends no OperateType.
                EXPECT_EQ(rawHeader(sent, "OperateType").has_value(), step.operate.has_value());
                EXPECT_EQ(sent.valueOr("OperateType", "(absent)"), step.operate.value_or("(absent)"));
                EXPECT_EQ(sent.valueOr("CreateDateTime", "(absent)"), step.create.value_or("(absent)"));
                EXPECT_EQ(sent.valueOr("Query"), screen->query);
                EXPECT_EQ(sent.valueOr("Tail"), "t");
            }
            if (holds) {
                // A held step is checked while its answer is still on the way. That is how a
                // footer in the Refreshing state and the unchanged rows can be seen.
                if (step.page) ASSERT_TRUE(waitFor([&] { return backend->heldCount() >= 1; }));
            } else {
                // The older answer is let go only after this step's request was sent, so it
                // arrives when it is already out of date.
                if (step.releaseHeld) backend->releaseHeld();
                ASSERT_TRUE(allAnswersLanded());
                // Catches requests nobody expected as well: with page nullopt the count may not
                // have grown at all.
                EXPECT_EQ(requestCount(kProbeAction), asked + (step.page ? 1 : 0));
            }
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(screen->rows.records.size(), step.listed);
            // The records and the table are compared separately, because records changed without a
            // reload would leave the table with the old number.
            EXPECT_EQ(screen->table->numberOfRowsInSection(0), static_cast<int>(step.listed));
            if (auto footer = screen->table->refreshFooter()) EXPECT_EQ(footer->state(), step.footer);
            // A header is still refreshing while its answer is held, so this is asked only of
            // steps whose answers have landed.
            if (auto header = screen->table->refreshHeader(); header && !holds)
                EXPECT_FALSE(header->isRefreshing());
            EXPECT_EQ(list->pageIndex(), step.pageIndex);
            // An expected text is waited for, as it may show a little later; its absence is
            // checked at once, the answers having landed.
            if (step.hud && *step.hud)
                EXPECT_TRUE(waitForHud(step.hud));
            else if (step.hud)
                EXPECT_TRUE(driver.hudTexts().empty());
            EXPECT_EQ(driver.findByClassName("NoNetWorkView") != nullptr, step.placeholder);
            if (step.top) {
                ASSERT_FALSE(screen->rows.records.empty());
                EXPECT_EQ(screen->rows.records.front()->ID, step.top);
            }
        }
        // Leaves no answer held and no transfer running for the next case.
        backend->releaseHeld();
        allAnswersLanded();
    }
};

const std::string kMore = "more";
const std::string kNone;

TEST_F(KQPagedListTest, EveryPolicyPagesByItsRules) {
    // Ends by length: a page of 20 rows keeps the footer idle, one of 5 rows ends the list.
    const auto indexMore = policyOf(Style::PageIndexMore, End::ShortPage);
    // Ends by total: with a Count of 45 the list is open at 20 and 40 rows and ends at 45.
    const auto anchored = policyOf(Style::AnchorTime, End::ReachesCount, FirstPage::PullHeaderUntilAnswered);
    // In the first case page 1 brings 20 rows, page 2 brings 5 and ends the list at 25, and a
    // third try sends nothing, so the rows scripted for it never appear. In the anchored case page
    // 2 sends back T1, the timeFlag of page 1, and page 3 sends T2; when the anchor is kept from
    // the first page, both send T1. A page that is refused or failed leaves the index alone, so
    // the next try asks for the same page again, unless the list was ended.
    const Case cases[] = {
        {"page index the more way: a short page ends the list",
         indexMore,
         {{Act::Open, rows(20, 1), "1", kMore, kNone, 20, State::Idle, 1, ""},
          {Act::More, rows(5, 21), "2", kMore, kNone, 25, State::NoMoreData, 2, ""},
          {Act::More, rows(5, 26), std::nullopt, {}, {}, 25, State::NoMoreData, 2}}},
        {"page index alone, twenty a page while they are full",
         with(policyOf(Style::PageIndex, End::ShortPage), [](auto& p) { p.passwordHeader = "LoginPwd"; }),
         {{Act::Open, rows(20, 1), "1", std::nullopt, std::nullopt, 20, State::Idle, 1},
          {Act::More, rows(20, 21), "2", std::nullopt, std::nullopt, 40, State::Idle, 2},
          {Act::More, rows(0, 41), "3", std::nullopt, std::nullopt, 40, State::NoMoreData, 3}}},
        {"an anchor: each accepted page moves it, Count ends the list",
         anchored,
         {{Act::Open, rows(20, 1, 45, "T1"), "1", kMore, kNone, 20, State::Idle, 1},
          {Act::More, rows(20, 21, 45, "T2"), "2", kMore, "T1", 40, State::Idle, 2},
          {Act::More, rows(5, 41, 45, "T3"), "3", kMore, "T2", 45, State::NoMoreData, 3}}},
        {"an anchor kept from the first page",
         with(anchored, [](auto& p) { p.anchorFromFirstPageOnly = true; }),
         {{Act::Open, rows(20, 1, 60, "T1"), "1", kMore, kNone, 20, State::Idle, 1},
          {Act::More, rows(20, 21, 60, "T2"), "2", kMore, "T1", 40, State::Idle, 2},
          {Act::More, rows(20, 41, 60, "T3"), "3", kMore, "T1", 60, State::NoMoreData, 3}}},
        {"an anchored first page asked again is new rows on top",
         with(anchored, [](auto& p) { p.firstPage = FirstPage::PullHeader; }),
         {{Act::Open, rows(20, 1, 50, "T1"), "1", kMore, kNone, 20, State::Idle, 1},
          {Act::Refresh, rows(2, 100, 50, "T2"), "2", "new", "T1", 22, State::Idle, 1},
          {Act::More, rows(20, 21, 50, "T3"), "2", kMore, "T2", 42, State::Idle, 2}}},
        {"new rows on an anchor of their own: page 1 on top, the footer left as it was, further "
         "pages on the first page's anchor",
         with(policyOf(Style::AnchorTime, End::ShortPage, FirstPage::PullHeader),
              [](auto& p) {
                  // New rows and further pages each follow their own anchor. The refreshes send
                  // T1, then T2 until an accepted one moves it to T4, while further pages send T1
                  // throughout. Without this, as in the case before, a refresh moves the one
                  // anchor and page 2 goes out with T2.
                  p.newRowsOwnAnchor = true;
                  // The policy's own text is shown here, not the message of the backend. Although
                  // endsList is set, a refused refresh for new rows leaves the footer idle; only
                  // the refused first page after the reset ends the list, with its 50 rows still
                  // there.
                  p.refusedFirst = {.notice = KQRefusalNotice::Text, .endsList = true, .text = "没有新的"};
              }),
         {{Act::Open, rows(20, 1, std::nullopt, "T1"), "1", kMore, kNone, 20, State::Idle, 1},
          {Act::Refresh, rows(3, 100, std::nullopt, "T2"), "1", "new", "T1", 23, State::Idle, 1, nullptr,
           false, false, "r100"},
          {Act::Refresh, kRefused, "1", "new", "T2", 23, State::Idle, 1, "没有新的"},
          {Act::Refresh, kFailed, "1", "new", "T2", 23, State::Idle, 1, nullptr, false},
          {Act::More, rows(20, 21, std::nullopt, "T3"), "2", kMore, "T1", 43, State::Idle, 2},
          {Act::Refresh, rows(1, 200, std::nullopt, "T4"), "1", "new", "T2", 44, State::Idle, 2},
          {Act::More, rows(4, 41, std::nullopt, "T5"), "3", kMore, "T1", 48, State::NoMoreData, 3},
          {Act::Refresh, rows(2, 300, std::nullopt, "T6"), "1", "new", "T4", 50, State::NoMoreData, 3},
          {Act::Reset, kRefused, "1", kMore, kNone, 50, State::NoMoreData, 0, "没有新的"}}},
        {"a refused first page without a count: a count of 0 ends the empty list",
         anchored,
         {{Act::Open, kRefused, "1", kMore, kNone, 0, State::NoMoreData, 0}}},
        {"a refused first page says why and the list stays open",
         with(indexMore, [](auto& p) { p.refusedFirst.notice = KQRefusalNotice::Message; }),
         {{Act::Open, kRefused, "1", kMore, kNone, 0, State::Idle, 0, kRefusalText},
          {Act::Refresh, rows(20, 1), "1", kMore, kNone, 20, State::Idle, 1}}},
        {"a refused refresh empties the list and ends it",
         with(policyOf(Style::PageIndex, End::ShortPage, FirstPage::PullHeader),
              [](auto& p) { p.refusedFirst = {.emptiesList = true, .endsList = true}; }),
         {{Act::Open, rows(20, 1), "1", std::nullopt, std::nullopt, 20, State::Idle, 1},
          {Act::Refresh, kRefused, "1", std::nullopt, std::nullopt, 0, State::NoMoreData, 0, ""}}},
        {"a failed first page lays the placeholder, the next good one lifts it",
         with(indexMore, [](auto& p) { p.firstPage = FirstPage::PullHeader; }),
         {{Act::Open, kFailed, "1", kMore, kNone, 0, State::Idle, 0, nullptr, true},
          {Act::Refresh, kRefused, "1", kMore, kNone, 0, State::Idle, 0, nullptr, true},
          {Act::Refresh, rows(20, 1), "1", kMore, kNone, 20, State::Idle, 1, nullptr, false}}},
        {"a failed first page may say so instead, the footer asking for it",
         with(indexMore,
              [](auto& p) {
                  // No busy view and no header, so after the failure the footer is what asks
                  // again. It sends page 1, since the index is still 0.
                  p.firstPage = FirstPage::Quietly;
                  // A notice in the HUD takes the place of the no-network view, which the step
                  // therefore expects to be absent.
                  p.failedFirst = KQPagePolicy::FailedFirst::Notice;
              }),
         {{Act::Open, kFailed, "1", kMore, kNone, 0, State::Idle, 0, KQProgressHUD::kNotNetWorkText, false},
          {Act::More, rows(20, 1), "1", kMore, kNone, 20, State::Idle, 1, nullptr, false}}},
        {"a failed first page may show nothing at all",
         with(indexMore, [](auto& p) { p.failedFirst = KQPagePolicy::FailedFirst::Nothing; }),
         {{Act::Open, kFailed, "1", kMore, kNone, 0, State::Idle, 0, "", false},
          {Act::More, rows(5, 1), "1", kMore, kNone, 5, State::NoMoreData, 1, "", false}}},
        {"a refused next page says why and is asked for again",
         with(indexMore, [](auto& p) { p.refusedNext.notice = KQRefusalNotice::Message; }),
         {{Act::Open, rows(20, 1), "1", kMore, kNone, 20, State::Idle, 1},
          {Act::More, kRefused, "2", kMore, kNone, 20, State::Idle, 1, kRefusalText},
          {Act::More, rows(5, 21), "2", kMore, kNone, 25, State::NoMoreData, 2}}},
        {"a refused next page says there is no more and Count ends it",
         with(anchored, [](auto& p) { p.refusedNext.notice = KQRefusalNotice::NoMoreData; }),
         {{Act::Open, rows(20, 1, 45, "T1"), "1", kMore, kNone, 20, State::Idle, 1},
          {Act::More, kRefused, "2", kMore, "T1", 20, State::NoMoreData, 1, kNoMoreText}}},
        {"a refused next page ends the list quietly",
         with(indexMore, [](auto& p) { p.refusedNext.endsList = true; }),
         {{Act::Open, rows(20, 1), "1", kMore, kNone, 20, State::Idle, 1, ""},
          {Act::More, kRefused, "2", kMore, kNone, 20, State::NoMoreData, 1, ""}}},
        {"a failed next page says so and is asked for again",
         indexMore,
         {{Act::Open, rows(20, 1), "1", kMore, kNone, 20, State::Idle, 1},
          {Act::More, kFailed, "2", kMore, kNone, 20, State::Idle, 1, KQProgressHUD::kNotNetWorkText},
          {Act::More, rows(20, 21), "2", kMore, kNone, 40, State::Idle, 2}}},
        {"a failed next page, quietly",
         with(indexMore, [](auto& p) { p.failedNextShowsNotice = false; }),
         {{Act::Open, rows(20, 1), "1", kMore, kNone, 20, State::Idle, 1, ""},
          {Act::More, kFailed, "2", kMore, kNone, 20, State::Idle, 1, ""},
          {Act::More, rows(3, 21), "2", kMore, kNone, 23, State::NoMoreData, 2}}},
        {"any answer carries a page where the status is not looked at",
         with(indexMore, [](auto& p) { p.onlyAcceptedCarryPage = false; }),
         {{Act::Open, kRefused, "1", kMore, kNone, 0, State::NoMoreData, 1}}},
        {"a stale first page: the answer to a search a reset replaced is dropped",
         anchored,
         {{Act::HoldOpen, rows(20, 500, 45, "OLD"), "1", kMore, kNone, 0, State::Idle, 0},
          {Act::Reset, rows(20, 1, 45, "T1"), "1", kMore, kNone, 20, State::Idle, 1, nullptr, false, true,
           "r1"},
          {Act::More, rows(20, 21, 45, "T2"), "2", kMore, "T1", 40, State::Idle, 2}}},
        {"a refresh during a load-more drops its page and frees the footer",
         with(policyOf(Style::PageIndex, End::ShortPage, FirstPage::PullHeader), [](auto&) {}),
         {{Act::Open, rows(20, 1), "1", std::nullopt, std::nullopt, 20, State::Idle, 1},
          {Act::HoldMore, rows(20, 21), "2", std::nullopt, std::nullopt, 20, State::Refreshing, 1},
          {Act::Refresh, rows(20, 901), "1", std::nullopt, std::nullopt, 20, State::Idle, 1, nullptr, false,
           true, "r901"},
          {Act::More, rows(20, 921), "2", std::nullopt, std::nullopt, 40, State::Idle, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run(c);
        // A fatal assertion only returns from run, so without this check the remaining cases would
        // go on from a broken state.
        if (HasFatalFailure()) return;
    }
}

// The busy view of a first page used to stay on the window when its answer came after its screen
// went, or after the list moved on to a list that asks nothing.
TEST_F(KQPagedListTest, AnAnswerAfterItsScreenWentIsDroppedAndItsBusyViewEnds) {
    // Counts the busy views on show, so that one left behind by an earlier case would be noticed
    // too.
    const auto busyViews = [&] { return driver.findAllByClassName("LoadingView").size(); };
    // The screen is passed to leave by reference, because some cases must give up the test's own
    // pointer to it.
    struct Case {
        const char* name;
        Answer answer;
        // What ends the list's first page before its answer comes.
        std::function<void(std::shared_ptr<PagedListScreen>&)> leave;
    } cases[] = {
        {"the screen goes, the page comes", rows(20, 1),
         [&](std::shared_ptr<PagedListScreen>& screen) {
             // Watches the screen without owning it. Once the test's pointer is dropped and
             // another controller is shown, the weak pointer has to expire, which proves that the
             // request still on its way doesn't keep the screen alive.
             std::weak_ptr<PagedListScreen> gone = screen;
             screen.reset();
             show(std::make_shared<ui::ViewController>());
             ASSERT_TRUE(waitFor([&] { return gone.expired(); }));
         }},
        {"the screen goes, the page fails", kFailed,
         [&](std::shared_ptr<PagedListScreen>& screen) {
             std::weak_ptr<PagedListScreen> gone = screen;
             screen.reset();
             show(std::make_shared<ui::ViewController>());
             ASSERT_TRUE(waitFor([&] { return gone.expired(); }));
         }},
        {"the list moves to another kept aside", rows(20, 1),
         [](std::shared_ptr<PagedListScreen>& screen) { screen->pages.moveTo({}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KQProgressHUD::hideHUD();
        backend->clearRequests();
        // Held before the screen is shown, so the first page is surely still under way when the
        // case leaves.
        backend->holdAnswers([](const sandbox::BackendRequest&) { return true; });
        script(c.answer);
        auto screen = show(std::make_shared<PagedListScreen>(policyOf(Style::PageIndexMore, End::ShortPage)));
        ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
        // Shows that there is a busy view to end; otherwise the check for 0 below would prove
        // nothing.
        EXPECT_EQ(busyViews(), 1u);
        c.leave(screen);
        // Only now does the answer come, after its screen has gone or its list has moved on.
        backend->releaseHeld();
        ASSERT_TRUE(allAnswersLanded());
        EXPECT_EQ(busyViews(), 0u);
        // Only the case that moves the list still has a screen; the late rows must not appear in
        // it.
        if (screen) EXPECT_TRUE(screen->rows.records.empty());
    }
    // A first page that replaced one still on its way keeps its busy view until its own answer.
    backend->clearRequests();
    backend->holdAnswers([](const sandbox::BackendRequest&) { return true; });
    script(rows(20, 1));
    auto screen = show(std::make_shared<PagedListScreen>(policyOf(Style::PageIndexMore, End::ShortPage)));
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    // Gives the second request another Query, which is how the two held answers are told apart
    // below.
    screen->query = "second";
    screen->pages.refresh();
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 2; }));
    // Lets only the replaced request's answer go; the newer one stays held.
    backend->releaseHeld([](const sandbox::BackendRequest& request) { return request.valueOr("Query") == "first"; });
    // One transfer left means that the old answer has come in, so the checks below look at a list
    // that has really been through it.
    ASSERT_TRUE(waitFor([] { return net::HttpEngine::shared().transfersUnderWay() == 1; }));
    // Gives the old answer's handling the time to run before the test claims that it did nothing.
    driver.settle();
    EXPECT_EQ(screen->answers, 0);
    // The old answer must not take the busy view away, as the newer first page is still awaited.
    EXPECT_NE(busyViews(), 0u);
    backend->releaseHeld();
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(busyViews(), 0u);
    // One in all: the dropped answer was not counted, the second request's was.
    EXPECT_EQ(screen->answers, 1);
}

TEST_F(KQPagedListTest, EachRowShowsItsOwnRecordAndSelectingOneGivesThatRecord) {
    script(rows(20, 1));
    auto screen = show(std::make_shared<PagedListScreen>(policyOf(Style::PageIndexMore, End::ShortPage)));
    ASSERT_TRUE(allAnswersLanded());
    ASSERT_EQ(screen->rows.records.size(), 20u);
    auto table = screen->table;
    // Scrolling to the end makes the rows that come into view out of cells that showed others.
    for (int row : {0, 19, 2}) {
        SCOPED_TRACE(row);
        // Row 19 needs a scroll to the end and row 2 one back up, so cells get used again; a cell
        // bound to the wrong record would show another text.
        table->scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::Middle, false);
        driver.settle();
        auto cell = table->cellForRowAtIndexPath({0, row});
        ASSERT_NE(cell, nullptr);
        // Rows count from 0 and ids from 1, so row 19 shows r20.
        EXPECT_EQ(cell->textLabel()->text(), "r" + std::to_string(row + 1));
        EXPECT_EQ(table->rectForRowAtIndexPath({0, row}).height(), kProbeRowHeight);
    }
    ASSERT_TRUE(driver.selectRow(table, 0, 3));
    EXPECT_EQ(screen->selected, "r4");
    // The scroll to the end may have asked for the next page: past whatever rows there are now.
    ASSERT_TRUE(allAnswersLanded());
    // The index equal to the size is the first one past the end. Like a section other than 0, it
    // gives null and not a failure.
    EXPECT_EQ(screen->rows.recordAt({0, static_cast<int>(screen->rows.records.size())}), nullptr);
    EXPECT_EQ(screen->rows.recordAt({1, 0}), nullptr);
}

// Removed rows whose removal the backend did not take come back between the neighbours they had,
// whatever order the answers come in; two refused removals used to come back swapped.
TEST_F(KQPagedListTest, RefusedRemovalsComeBackWhereTheyStoodInAnyOrder) {
    // Remove takes a row out at once; Restore is what follows a refusal and Forget what follows an
    // accepted removal. Append stands for a page that arrives in between.
    enum Op { Remove, Restore, Forget, Append };
    struct Step {
        Op op;
        const char* id;
    };
    // Remembering an index would not do. In the first case r1 goes from index 0, and then r2,
    // having moved up, goes from index 0 as well; put back by index in that order they would read
    // r2, r1. With r6 appended meanwhile, r5 has to land before r6 and r4 before r5.
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> shown;
    } cases[] = {
        {"two neighbours refused in the order removed",
         {{Remove, "r1"}, {Remove, "r2"}, {Restore, "r1"}, {Restore, "r2"}},
         {"r1", "r2", "r3", "r4", "r5"}},
        {"two neighbours refused in the other order",
         {{Remove, "r1"}, {Remove, "r2"}, {Restore, "r2"}, {Restore, "r1"}},
         {"r1", "r2", "r3", "r4", "r5"}},
        {"the first taken, its neighbour refused",
         {{Remove, "r2"}, {Remove, "r3"}, {Forget, "r2"}, {Restore, "r3"}},
         {"r1", "r3", "r4", "r5"}},
        {"both sides of a removed row removed too",
         {{Remove, "r3"}, {Remove, "r2"}, {Remove, "r4"}, {Restore, "r3"}, {Restore, "r4"}, {Restore, "r2"}},
         {"r1", "r2", "r3", "r4", "r5"}},
        {"the last rows, with a page added below them meanwhile",
         {{Remove, "r5"}, {Remove, "r4"}, {Append, "r6"}, {Restore, "r5"}, {Restore, "r4"}},
         {"r1", "r2", "r3", "r4", "r5", "r6"}},
        {"every row, refused in a scrambled order",
         {{Remove, "r2"},
          {Remove, "r5"},
          {Remove, "r1"},
          {Remove, "r4"},
          {Remove, "r3"},
          {Restore, "r4"},
          {Restore, "r1"},
          {Restore, "r5"},
          {Restore, "r3"},
          {Restore, "r2"}},
         {"r1", "r2", "r3", "r4", "r5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Five rows are a short page, so the list ends there and no further page can mix with the
        // steps.
        script(rows(5, 1));
        auto screen = show(std::make_shared<PagedListScreen>(policyOf(Style::PageIndexMore, End::ShortPage)));
        ASSERT_TRUE(allAnswersLanded());
        ASSERT_EQ(screen->rows.records.size(), 5u);
        auto& table = *screen->table;
        // Keeps the row that each removal returned, since restoring and forgetting take that very
        // object; at would throw for an id no earlier step removed.
        std::map<std::string, std::shared_ptr<Row>> removed;
        for (const auto& step : c.steps) {
            const std::string id = step.id;
            switch (step.op) {
                case Remove: {
                    const auto& records = screen->rows.records;
                    // Looked up by id each time, because every removal and restoring shifts the
                    // indexes of the rows after it.
                    const auto at = std::find_if(records.begin(), records.end(),
                                                 [&](const auto& row) { return row->ID == id; });
                    ASSERT_NE(at, records.end()) << id;
                    removed[id] = screen->rows.removeRow(table, {0, static_cast<int>(at - records.begin())});
                    break;
                }
                case Restore:
                    screen->rows.restoreRow(table, removed.at(id));
                    break;
                case Forget:
                    // An accepted removal is dropped from the bookkeeping, and its neighbour must
                    // still find its place without it: r3 comes back between r1 and r4.
                    screen->rows.forgetRemoval(removed.at(id));
                    break;
                case Append:
                    // Goes into the records directly, without the data source's help, so the table
                    // has to be reloaded to know of it.
                    screen->rows.records.push_back(std::make_shared<Row>(Row{id}));
                    table.reloadData();
                    break;
            }
        }
        std::vector<std::string> shown;
        for (const auto& row : screen->rows.records) shown.push_back(row->ID.value_or(""));
        EXPECT_EQ(shown, c.shown);
        // The table was never reloaded here for removed or restored rows, so this shows that those
        // calls kept it in step with the records.
        EXPECT_EQ(table.numberOfRowsInSection(0), static_cast<int>(c.shown.size()));
    }
}

}  // namespace kq_paged_list_test
