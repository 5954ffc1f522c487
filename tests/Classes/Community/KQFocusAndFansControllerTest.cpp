// The follow and fans lists against the loopback backend: paging as a table, the tabs, the rows'
// relation button with its follow and unfollow, and the demo seeker's own fans.
#include "Classes/Community/KQFocusAndFansController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Community/KQFocusAndFansCell.h"
#include "Classes/Community/KQPersonalHomePageController.h"
#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/request/KQServiceURL.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "sandbox/BackendServer.h"
#include "tests/Classes/Community/CommunityViewsTesting.h"

namespace {

using kqx::testing::CommunityAnswer;
using kqx::testing::kStatusListFailed;
using kqx::testing::statusRefusal;
using kqx::testing::statusRows;
using Footer = ui::RefreshState;

// These are the last parts of the request paths; handlers are installed and requests counted under
// them. Follow and unfollow share kFollowAction and differ in the AttentionType they send.
constexpr const char* kFollows = "GetMyAttentionUserInfo";
constexpr const char* kFans = "GetMyFansUserInfo";
constexpr const char* kFollowAction = "AddOrDelAttention";

// A follow list's rows (fans false: attentionId filled) or a fans list's (fansId filled), ids
// from firstId on, each followed ("2").
nlohmann::json focusRows(int rows, int firstId, bool fans = false) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < rows; ++i) {
        // One number serves as record id, user id and part of the name, so focusRows(3, 600)
        // yields the users 600, 601 and 602 and a failed check shows which row it met.
        const std::string id = std::to_string(firstId + i);
        list.push_back({{"id", firstId + i},
                        {"userName", "用户" + id},
                        {"signature", "签名" + id},
                        {"userHeadPath", ""},
                        {"levelName", "新手"},
                        {"isAttention", "2"},
                        {"attentionId", fans ? "" : id},
                        {"fansId", fans ? id : ""}});
    }
    return list;
}

// Tests install the backend's answer first, then open the list, since opening it already sends the
// first request. The helpers wrap that order: answerList() and answerFollow() set the answers,
// open() and openWith() push the list, and row(), stateTitle() and tapState() read and work its
// cells. The cells are looked up again after each change instead of being kept.
class KQFocusAndFansControllerTest : public kqx::testing::CommunityViewsTest {
  protected:
    // The lists are pushed above this plain screen, and a signed-in user is needed because the
    // default owner of a list is the seeker.
    void SetUp() override {
        CommunityViewsTest::SetUp();
        signInAsSeeker();
        show(std::make_shared<ui::ViewController>());
    }

    // The list as an opener makes it: the storyboard's initial scene, its owner, title and address.
    std::shared_ptr<KQFocusAndFansController> open(const std::string& action = kFollows,
                                                   const std::string& owner = kSeekerId) {
        auto board = ui::Storyboard::storyboardWithName(KQShowsFollowList::kStoryboard);
        auto list =
            std::dynamic_pointer_cast<KQFocusAndFansController>(board->instantiateInitialViewController());
        EXPECT_NE(list, nullptr);
        // Owner, title and address are set before the push, because the list asks for its first
        // page without further prompting once it is on screen.
        list->setDynamicOwnerUserId(owner);
        list->setTitleStr(action == kFans ? "粉丝" : "关注");
        // The address ends in the action's name, which ties the list to the handler installed for
        // that action.
        list->setUrlStr(KQCommunityServiceURL() + "/api/CommunityContacts/" + action);
        push(list);
        return list;
    }
    // Opens the list on one page of records and waits for it.
    std::shared_ptr<KQFocusAndFansController> openWith(const nlohmann::json& records,
                                                       const std::string& action = kFollows) {
        // The count is 20 above the rows given, so 3 records answer with a count of 23 and the
        // list does not take itself for complete.
        answerList(action, records, static_cast<int>(records.size()) + 20);
        auto list = open(action);
        EXPECT_TRUE(waitForRequest(action));
        EXPECT_TRUE(allAnswersLanded());
        return list;
    }
    void answerList(const std::string& action, const nlohmann::json& records, std::optional<int> count) {
        nlohmann::json answer = sandbox::envelope("1", "", records);
        answer["timeFlag"] = "2026-12-15 09:00:00";
        // Left out altogether when no count is given, which is a different answer from a count of
        // 0.
        if (count) answer["count"] = *count;
        // The answer is encoded once and captured by value, so the handler gives the same page to
        // each request, whatever page or tab it asks for. Tests that need answers to differ
        // install their own handler.
        backend->handleRaw(kCommunity, action,
                           [raw = sandbox::RawAnswer{200, backend->encodeAnswer(answer)}](
                               const sandbox::BackendRequest&) { return raw; });
    }
    // The follow action answers with status and, when given, isAttention.
    void answerFollow(const std::string& status, std::optional<std::string> isAttention) {
        // Status "1" is success; another status carries the refusal text, which the row's notice
        // is later compared with.
        nlohmann::json answer = sandbox::envelope(status, status == "1" ? "关注成功" : kRefusal);
        if (isAttention) answer["isAttention"] = *isAttention;
        backend->handleRaw(kCommunity, kFollowAction,
                           [raw = sandbox::RawAnswer{200, backend->encodeAnswer(answer)}](
                               const sandbox::BackendRequest&) { return raw; });
    }
    std::shared_ptr<KQFocusAndFansCell> row(const KQFocusAndFansController& list, int index) {
        // Gives null if the table has no such cell for the row, so callers check it or rely on the
        // row being on screen.
        return std::dynamic_pointer_cast<KQFocusAndFansCell>(
            list.tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(index, 0)));
    }
    static std::shared_ptr<const ui::Image> portrait(const KQFocusAndFansCell& cell) {
        return cell.icon.lock()->imageForState(ui::ControlStateNormal);
    }
    static std::string stateTitle(const KQFocusAndFansCell& cell) {
        // A button without a title reads as an empty string, which lets the case tables use "" for
        // it.
        return cell.stateBtn.lock()->titleForState(ui::ControlStateNormal).value_or("");
    }
    // Taps the row's state button and, for an unfollow, the sheet's button.
    bool tapState(const KQFocusAndFansController& list, int index, const char* sheetButton = nullptr) {
        // False means a step could not be done: no cell, a tap not taken, or no such button on the
        // sheet. The request may still be running on return, so callers wait for the answers
        // themselves.
        auto cell = row(list, index);
        if (!cell || !driver.tap(cell->stateBtn.lock())) return false;
        driver.settle();
        // The sheet must have settled before its button can be pressed. A follow asks no
        // confirmation and passes no sheetButton.
        if (sheetButton && !driver.pressAlertButton(sheetButton)) return false;
        driver.settle();
        return true;
    }

    // Describes this list to the shared paging run: a page of 20, the total under "count", and the
    // owner and user type that go with the request. userType is "0" because the list opens on the
    // persons tab.
    const kqx::testing::StatusListPaging paging{
        .action = kFollows,
        .pageSize = "20",
        .countKey = "count",
        .leading = {{"dynamicOwnerUserId", kSeekerId}, {"userType", "0"}},
        .records = [](int rows, int firstId) { return focusRows(rows, firstId); }};
};

}  // namespace

TEST_F(KQFocusAndFansControllerTest, PagesOnTheFirstAnchorUntilTheListHoldsItsCount) {
    const char* kNoMore = "没有更多数据了";
    // A step reads: whether it loads a further page, the answer, the page number and anchor
    // expected in the request, the rows held afterwards and the footer's state, then an optional
    // notice and whether the no-network view shows. In the last case page 2 fails, so 20 rows stay
    // and the footer is idle; the next load asks for page 2 on anchor T1 again, and 20 + 20 rows
    // reach the count of 40, which ends the list.
    const std::vector<kqx::testing::StatusListCase> cases = {
        {"pages go on from the first anchor until the rows reach count",
         {{false, statusRows(20, "T1", 1, 25), "1", "", 20, Footer::Idle},
          {true, statusRows(5, "T2", 21, 25), "2", "T1", 25, Footer::NoMoreData}}},
        {"a full first page that holds count ends",
         {{false, statusRows(20, "T1", 1, 20), "1", "", 20, Footer::NoMoreData}}},
        {"no count ends after any first page",
         {{false, statusRows(3, "T1"), "1", "", 3, Footer::NoMoreData}}},
        {"a refused first page leaves the list empty and ended",
         {{false, statusRefusal(), "1", "", 0, Footer::NoMoreData}}},
        {"a refused later page says there is no more",
         {{false, statusRows(20, "T1", 1, 40), "1", "", 20, Footer::Idle},
          {true, statusRefusal(), "2", "T1", 20, Footer::NoMoreData, kNoMore}}},
        {"an unreachable first page lays the no-network view over the list",
         {{false, kStatusListFailed, "1", "", 0, Footer::Idle, nullptr, true}}},
        {"an unreachable later page only stops the footer; the next asks the same page",
         {{false, statusRows(20, "T1", 1, 40), "1", "", 20, Footer::Idle},
          {true, kStatusListFailed, "2", "T1", 20, Footer::Idle},
          {true, statusRows(20, "T2", 21, 40), "2", "T1", 40, Footer::NoMoreData}}},
    };
    runStatusListCases<KQFocusAndFansController>(paging, cases, [this] { return open(); });
}

TEST_F(KQFocusAndFansControllerTest, TabsAskForTheirUserTypeAndTheShownTabSendsNothing) {
    // Persons: one ended page; companies: a first page of 20 of 25.
    backend->handleRaw(kCommunity, kFans, [this](const sandbox::BackendRequest& request) {
        // The handler answers by tab and page, so a request with the wrong user type or page shows
        // up as a wrong number of rows.
        const bool persons = request.valueOr("userType") == "0";
        const int page = std::stoi(request.valueOr("PageIndex", "1"));
        // Persons get 3 rows from id 100. Companies get ids 20 to 39 on page 1 and 40 to 44 on
        // page 2, so no id repeats within a tab.
        nlohmann::json answer = sandbox::envelope("1", "",
                                                  focusRows(persons     ? 3
                                                            : page == 1 ? 20
                                                                        : 5,
                                                            persons ? 100 : 20 * page, true));
        // The flags differ by tab and page, so the anchor sent later tells which answer it was
        // taken from.
        answer["timeFlag"] = persons ? "P1" : "C" + std::to_string(page);
        answer["count"] = persons ? 3 : 25;
        return sandbox::RawAnswer{200, backend->encodeAnswer(answer)};
    });
    auto list = open(kFans);
    ASSERT_TRUE(waitForRequest(kFans));
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(list->title(), "粉丝");
    EXPECT_TRUE(list->isPersonal());
    EXPECT_EQ(list->dataArr().size(), 3u);
    // 3 rows of a count of 3: the persons list is complete at once.
    EXPECT_EQ(list->tableView()->refreshFooter()->state(), Footer::NoMoreData);
    ASSERT_NE(row(*list, 0), nullptr);
    EXPECT_EQ(portrait(*row(*list, 0)), KQLoadeRemoteImage::defaultPortrait());

    ASSERT_TRUE(driver.tap(list->personTabBtn()));
    ASSERT_TRUE(allAnswersLanded());
    // Still the one request from opening; tapping the tab already shown does not load again.
    EXPECT_EQ(requestCount(kFans), 1u);

    // The companies tab: page 1 again on no anchor, and the footer free to load page 2.
    ASSERT_TRUE(driver.tap(list->companyTabBtn()));
    ASSERT_TRUE(waitForRequest(kFans, 2));
    ASSERT_TRUE(allAnswersLanded());
    auto sent = *backend->lastRequest(kFans);
    EXPECT_EQ(sent.valueOr("userType"), "1");
    EXPECT_EQ(sent.valueOr("dynamicOwnerUserId"), kSeekerId);
    EXPECT_EQ(sent.valueOr("PageIndex"), "1");
    // The fallback "(absent)" sets a field that was sent empty apart from one that was not sent;
    // the anchor must be sent, and be empty.
    EXPECT_EQ(sent.valueOr("CreateDateTime", "(absent)"), "");
    EXPECT_FALSE(list->isPersonal());
    EXPECT_TRUE(list->companyTabBtn()->isSelected());
    EXPECT_FALSE(list->personTabBtn()->isSelected());
    EXPECT_EQ(list->dataArr().size(), 20u);
    // The persons tab had ended its footer. That state must not carry over, or the remaining 5 of
    // 25 companies could not be loaded.
    EXPECT_EQ(list->tableView()->refreshFooter()->state(), Footer::Idle);
    // A company without a logo showed the person-shaped default portrait.
    ASSERT_NE(row(*list, 0), nullptr);
    EXPECT_EQ(portrait(*row(*list, 0)),
              KQLoadeRemoteImage::placeholderOf(KQLoadeRemoteImage::PictureOf::Company));
    // Page 2 goes out with the anchor C1 from the companies' first page, not P1 from the persons',
    // and 20 + 5 rows make up the count.
    list->loadMoreData();
    ASSERT_TRUE(waitForRequest(kFans, 3));
    ASSERT_TRUE(allAnswersLanded());
    sent = *backend->lastRequest(kFans);
    EXPECT_EQ(sent.valueOr("PageIndex"), "2");
    EXPECT_EQ(sent.valueOr("CreateDateTime"), "C1");
    EXPECT_EQ(sent.valueOr("userType"), "1");
    EXPECT_EQ(list->dataArr().size(), 25u);
}

TEST_F(KQFocusAndFansControllerTest, AnAnswerForTheTabLeftIsDropped) {
    // The persons' page waits until the companies' has come.
    backend->holdAnswers([](const sandbox::BackendRequest& request) {
        // Holds back the persons' page alone, so the answer to the first request arrives after the
        // answer to the second.
        return request.action == kFollows && request.valueOr("userType") == "0";
    });
    backend->handleRaw(kCommunity, kFollows, [this](const sandbox::BackendRequest& request) {
        const bool persons = request.valueOr("userType") == "0";
        // 7 persons from id 100 and 2 companies from id 500: both the number of rows and the first
        // id tell whose answer the list shows.
        nlohmann::json answer = sandbox::envelope("1", "", focusRows(persons ? 7 : 2, persons ? 100 : 500));
        answer["count"] = persons ? 7 : 2;
        return sandbox::RawAnswer{200, backend->encodeAnswer(answer)};
    });
    auto list = open();
    ASSERT_TRUE(waitForRequest(kFollows));
    ASSERT_TRUE(driver.tap(list->companyTabBtn()));
    ASSERT_TRUE(waitForRequest(kFollows, 2));
    // Waits for the rows rather than for all answers, since the persons' answer is still held at
    // this point.
    ASSERT_TRUE(waitFor([&] { return list->dataArr().size() == 2; }));
    backend->releaseHeld();
    ASSERT_TRUE(allAnswersLanded());
    // Without the drop the late answer would replace the 2 companies with 7 persons or add to
    // them.
    ASSERT_EQ(list->dataArr().size(), 2u);
    EXPECT_EQ(list->dataArr()[0]->attentionId, "500");
}

TEST_F(KQFocusAndFansControllerTest, ARowShowsTheRelationWhateverItsCellShowedBefore) {
    // One cell runs through all the cases, as a table reuses it, so anything a case fails to clear
    // shows up in the next.
    auto cell = KQFocusAndFansCell::make();
    struct Case {
        const char* isAttention;
        bool hidden;
        const char* title;
        const char* image;
    };
    // The order matters. "0" hides the state view after "2" had filled it, "1" must show it again,
    // and the unknown "7" must clear the title and picture that "3" left while the view stays
    // visible. The closing "2" checks that a cleared button fills again.
    const Case cases[] = {
        {"2", false, "删除", "fans_delete"}, {"0", true, "", nullptr},
        {"1", false, "添加", "fans_add"},    {"3", false, "互粉", "fans_xianghuguanzhu"},
        {"7", false, "", nullptr},           {"2", false, "删除", "fans_delete"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.isAttention);
        auto model = std::make_shared<KQFocusAndFansModel>(KQFocusAndFansModel{.id = 1,
                                                                               .userName = "王婷",
                                                                               .signature = "签名",
                                                                               .isAttention = c.isAttention,
                                                                               .levelName = "新手"});
        cell->setModel(model);
        EXPECT_EQ(cell->stateView.lock()->isHidden(), c.hidden);
        EXPECT_EQ(stateTitle(*cell), c.title);
        auto image = cell->stateBtn.lock()->imageForState(ui::ControlStateNormal);
        EXPECT_EQ(image, c.image ? ui::Image::named(c.image) : nullptr);
        // Without this check a picture missing from the resources would pass, as both sides of the
        // comparison above would be null.
        if (c.image) EXPECT_NE(image, nullptr);
        EXPECT_EQ(cell->name.lock()->text(), "王婷");
        EXPECT_EQ(cell->levelName.lock()->text(), "新手");
        EXPECT_EQ(cell->signature.lock()->text(), "签名");
    }
}

TEST_F(KQFocusAndFansControllerTest, FollowAndUnfollowShowTheRelationTheBackendNames) {
    struct Case {
        const char* name;
        const char* listAction;
        const char* before;
        const char* sheetButton;  // for an unfollow
        std::optional<std::string> answered;
        const char* type;  // AttentionType sent; nullptr: nothing sent
        const char* after;
    };
    // The title afterwards follows the relation in the answer, not the button pressed: the same
    // follow ends as "删除" when answered "2" and as "互粉" when answered "3". AttentionType is "1"
    // for a follow and "0" for an unfollow, and a cancelled sheet sends nothing.
    const Case cases[] = {
        {"a follow answered \"2\"", kFollows, "1", nullptr, "2", "1", "删除"},
        {"a follow answered \"3\"", kFollows, "1", nullptr, "3", "1", "互粉"},
        {"a fan followed back, by its fansId", kFans, "1", nullptr, "3", "1", "互粉"},
        {"an unfollow confirmed", kFollows, "2", KQFocusAndFansCell::kConfirmButtonTitle, "1", "0", "添加"},
        {"an unfollow of each other confirmed", kFans, "3", KQFocusAndFansCell::kConfirmButtonTitle, "1", "0",
         "添加"},
        {"an unfollow cancelled", kFollows, "2", KQFocusAndFansCell::kCancelTitle, "1", nullptr, "删除"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool fans = std::string(c.listAction) == kFans;
        // Rows 0 and 2 are one user listed twice.
        auto records = focusRows(3, 600, fans);
        for (auto& record : records) record["isAttention"] = c.before;
        // The rows are now the users 600, 601 and 600, so row 2 has to change along with row 0
        // while row 1 must not.
        records[2] = records[0];
        auto list = openWith(records, c.listAction);
        answerFollow("1", c.answered);
        // The requests of earlier cases are still counted, so each case measures from here.
        const size_t asked = requestCount(kFollowAction);
        ASSERT_TRUE(tapState(*list, 0, c.sheetButton));
        if (c.sheetButton) EXPECT_FALSE(driver.hasText(KQFocusAndFansCell::kConfirmTitle));
        ASSERT_TRUE(allAnswersLanded());
        ASSERT_EQ(requestCount(kFollowAction), asked + (c.type ? 1 : 0));
        if (c.type) {
            EXPECT_EQ(sentValue(kFollowAction, "AttentionType"), c.type);
            // In a fans list attentionId is empty, so there the 600 can only come from fansId.
            EXPECT_EQ(sentValue(kFollowAction, "AttentionId"), "600");
        }
        EXPECT_EQ(stateTitle(*row(*list, 0)), c.after);
        // The same user's other row takes the state when it shows again; another user's does not.
        const std::string state = c.type ? *c.answered : c.before;
        EXPECT_EQ(list->dataArr()[2]->isAttention, state);
        EXPECT_EQ(list->dataArr()[1]->isAttention, c.before);
        // The record of row 2 has already changed, but its cell is read again only on a reload.
        list->tableView()->reloadData();
        driver.settle();
        EXPECT_EQ(stateTitle(*row(*list, 2)), c.after);
        // Puts a fresh plain screen in place of the list, so that the next case opens its own.
        show(std::make_shared<ui::ViewController>());
    }
}

TEST_F(KQFocusAndFansControllerTest, AChangeTheBackendDoesNotTakeLeavesTheRowsAndSaysWhy) {
    struct Case {
        const char* name;
        CommunityAnswer answer;
        bool withRelation;
        const char* notice;
    };
    // The refusal names a new relation and the rows must still not take it. An accepted answer
    // that lacks the relation gives nothing to show, so it is reported with the same notice as a
    // lost connection.
    const Case cases[] = {
        {"refused", CommunityAnswer::Refused, true, kRefusal},
        {"accepted without the new relation", CommunityAnswer::Accepted, false,
         KQProgressHUD::kNotNetWorkText},
        {"no network", CommunityAnswer::NoNetwork, true, KQProgressHUD::kNotNetWorkText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto records = focusRows(2, 700);
        for (auto& record : records) record["isAttention"] = "1";
        // The same user twice, so the check at the end also covers the row that was not tapped.
        records[1] = records[0];
        auto list = openWith(records);
        // Clears a notice left from loading or from the case before, which waitForHud() could
        // otherwise take for this one's.
        KQProgressHUD::hideHUD();
        if (c.answer == CommunityAnswer::NoNetwork)
            failToAnswer(kCommunity, kFollowAction);
        else
            answerFollow(c.answer == CommunityAnswer::Accepted ? "1" : "0",
                         c.withRelation ? std::optional<std::string>("2") : std::nullopt);
        ASSERT_TRUE(tapState(*list, 0));
        ASSERT_TRUE(waitForHud(c.notice));
        EXPECT_EQ(stateTitle(*row(*list, 0)), "添加");
        // The records are checked as well as the title, since a changed record would show at the
        // next reload.
        for (const auto& record : list->dataArr()) EXPECT_EQ(record->isAttention, "1");
        show(std::make_shared<ui::ViewController>());
    }
}

TEST_F(KQFocusAndFansControllerTest, AStateButtonSendsNothingMoreWhileItsRequestRuns) {
    auto records = focusRows(1, 800);
    records[0]["isAttention"] = "1";
    auto list = openWith(records);
    answerFollow("1", "2");
    // Holding the answer keeps the follow running, which leaves time for a second click.
    backend->holdAnswers(
        [](const sandbox::BackendRequest& request) { return request.action == kFollowAction; });
    ASSERT_TRUE(tapState(*list, 0));
    ASSERT_TRUE(waitForRequest(kFollowAction));
    EXPECT_TRUE(driver.hasText(KQFocusAndFansCell::kFollowBusyText));
    // Straight to the action: the busy view may take the finger first.
    row(*list, 0)->stateBtnClick();
    backend->releaseHeld();
    ASSERT_TRUE(allAnswersLanded());
    // Counted after the release, so a second request sent in the meantime would be included.
    EXPECT_EQ(requestCount(kFollowAction), 1u);
    EXPECT_EQ(stateTitle(*row(*list, 0)), "删除");
}

TEST_F(KQFocusAndFansControllerTest, ARowOpensTheFansHomePageElseTheFollowedOnes) {
    struct Case {
        const char* name;
        const char* fansId;
        const char* attentionId;
        const char* opened;
    };
    // fansId goes first and attentionId is the fallback when it is empty; with both filled, 238603
    // is opened and 238604 ignored.
    const Case cases[] = {
        {"a fan", "238601", "", "238601"},
        {"a followed user", "", "238602", "238602"},
        {"both named: the fan", "238603", "238604", "238603"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto records = focusRows(1, 900);
        records[0]["fansId"] = c.fansId;
        records[0]["attentionId"] = c.attentionId;
        auto list = openWith(records);
        ASSERT_TRUE(driver.selectRow(list->tableView(), 0, 0));
        driver.settle();
        auto page = std::dynamic_pointer_cast<KQPersonalHomePageController>(
            driver.navigationController()->topViewController());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->homeID(), c.opened);
        // Lets outstanding answers arrive before the screen is replaced, so none of them reaches
        // into the next case.
        ASSERT_TRUE(allAnswersLanded());
        show(std::make_shared<ui::ViewController>());
    }
}

TEST_F(KQFocusAndFansControllerTest, AnAddressOutsideTheCommunityServiceListsNothing) {
    auto board = ui::Storyboard::storyboardWithName(KQShowsFollowList::kStoryboard);
    auto list =
        std::dynamic_pointer_cast<KQFocusAndFansController>(board->instantiateInitialViewController());
    list->setDynamicOwnerUserId(kSeekerId);
    list->setTitleStr("关注");
    // The path and the action are the usual ones and only the service differs, so it is the
    // service part of the address that stops the request.
    list->setUrlStr(KQCenterServiceURL() + "/api/CommunityContacts/" + kFollows);
    push(list);
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(requestCount(kFollows), 0u);
    EXPECT_TRUE(list->dataArr().empty());
    // The tab can still be tapped, but switching it must not get round the check, so the request
    // count stays at 0.
    EXPECT_TRUE(driver.tap(list->companyTabBtn()));
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(requestCount(kFollows), 0u);
}

TEST_F(KQFocusAndFansControllerTest, TheDemoSeekersFanListedTwiceIsFollowedBackInBothRows) {
    // No handler is installed here, so the list and the follow are answered from the demo
    // backend's own data.
    auto list = open(kFans);
    ASSERT_TRUE(waitForRequest(kFans));
    ASSERT_TRUE(allAnswersLanded());
    ASSERT_EQ(list->dataArr().size(), 20u);
    // Collects the two rows of fan 238611 by id instead of fixing their positions, which belong to
    // the demo data.
    std::vector<int> twice;
    for (int i = 0; i < 20; ++i)
        if (list->dataArr()[static_cast<size_t>(i)]->fansId == "238611") twice.push_back(i);
    ASSERT_EQ(twice.size(), 2u);
    ASSERT_EQ(stateTitle(*row(*list, twice[0])), "添加");
    ASSERT_TRUE(tapState(*list, twice[0]));
    ASSERT_TRUE(allAnswersLanded());
    // This user is a fan already, so following back makes the relation mutual and the title goes
    // from "添加" to "互粉", not to "删除".
    EXPECT_EQ(stateTitle(*row(*list, twice[0])), "互粉");
    list->tableView()->reloadData();
    driver.settle();
    EXPECT_EQ(stateTitle(*row(*list, twice[1])), "互粉");
    // The rest of the 23 rows, and the list holds its count.
    list->loadMoreData();
    ASSERT_TRUE(waitForRequest(kFans, 2));
    ASSERT_TRUE(allAnswersLanded());
    // 20 rows from the first page and 3 from the second; with the count reached the footer ends.
    EXPECT_EQ(list->dataArr().size(), 23u);
    EXPECT_EQ(list->tableView()->refreshFooter()->state(), Footer::NoMoreData);
}
