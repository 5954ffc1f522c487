// The lottery's records against the loopback backend (paging as a table; a page that failed is
// asked for again), their rows and column header, the result screen's texts and the gradient.
#include "Classes/Community/LotteryDetailsTableViewController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Classes/Community/LotteryGradientView.h"
#include "Classes/Community/LotteryResultViewController.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Render.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "sandbox/BackendServer.h"
#include "tests/Classes/Community/CommunityViewsTesting.h"

namespace {

using kqx::testing::kStatusListFailed;
using kqx::testing::statusRefusal;
using kqx::testing::statusRows;
using Footer = ui::RefreshState;

// Wins with the codes "W<id>" from firstId on.
nlohmann::json wins(int rows, int firstId) {
    // The codes are consecutive, so a test can tell from them whether pages were joined without a
    // gap or a repeat: wins(10, 11) gives W11 to W20.
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < rows; ++i)
        list.push_back({{"WinningDateTime", "2026-12-01 10:00"},
                        {"PrizeName", "珍珠耳钉"},
                        {"WinningCode", "W" + std::to_string(firstId + i)},
                        {"Num", "1"},
                        {"Unit", "对"},
                        {"IsHandOut", "True"}});
    return list;
}

// Pushes the records list above a plain root for a signed-in seeker and describes its paging once,
// for the shared status list helpers to script answers and check requests.
class LotteryDetailsTableViewControllerTest : public kqx::testing::CommunityViewsTest {
  protected:
    void SetUp() override {
        CommunityViewsTest::SetUp();
        signInAsSeeker();
        show(std::make_shared<ui::ViewController>());
    }
    std::shared_ptr<LotteryDetailsTableViewController> open() {
        return push(std::make_shared<LotteryDetailsTableViewController>());
    }
    // "(none)" stands for a label that no longer exists, which keeps it apart from a label with an
    // empty text.
    static std::string text(const std::weak_ptr<ui::Label>& label) {
        auto shown = label.lock();
        return shown ? shown->text() : "(none)";
    }

    // Tells the shared helpers how this list asks and is answered: ten records a page, request
    // keys such as pageIndex in lower camel case, and the total under "count". The records are
    // made by wins() instead of the helpers' statuses.
    const kqx::testing::StatusListPaging paging{.action = "GetMyWinningDetails",
                                                .controller = "LotteryContacts",
                                                .lowerCamelKeys = true,
                                                .pageSize = "10",
                                                .countKey = "count",
                                                .records = wins};
};

TEST_F(LotteryDetailsTableViewControllerTest, PagesUntilTheListHoldsItsCountAndAskAgainForAPageThatFailed) {
    // With a total of 25 the list grows to 10, 20 and 25, and only the last page ends the footer.
    // In the third case the failed page 2 leaves the 10 records and an idle footer, and the next
    // request asks for page 2 again, not page 3.
    const std::vector<kqx::testing::StatusListCase> cases = {
        {"25 come in three pages",
         {{false, statusRows(10, "", 1, 25), "1", "", 10, Footer::Idle},
          {true, statusRows(10, "", 11, 25), "2", "", 20, Footer::Idle},
          {true, statusRows(5, "", 21, 25), "3", "", 25, Footer::NoMoreData}}},
        {"an answer without records or count ends the list",
         {{false, statusRefusal(), "1", "", 0, Footer::NoMoreData}}},
        {"page 2 offline, then arriving",
         {{false, statusRows(10, "", 1, 25), "1", "", 10, Footer::Idle},
          {true, kStatusListFailed, "2", "", 10, Footer::Idle},
          {true, statusRows(10, "", 11, 25), "2", "", 20, Footer::Idle}}},
    };
    const auto listed = [](const LotteryDetailsTableViewController& list) { return list.data().size(); };
    const auto opened = [this] { return open(); };
    // The complete list runs by itself because its screen is needed afterwards, for one more
    // request.
    auto full = runStatusListCases<LotteryDetailsTableViewController>(paging, {cases[0]}, opened, listed);
    ASSERT_NE(full, nullptr);
    // Everything is listed: asking again sends nothing.
    const auto asked = requestCount(paging.action);
    // Calling loadData() directly goes past the footer, so it is the screen itself that must
    // decline to ask once all 25 records are listed.
    full->loadData();
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(requestCount(paging.action), asked);
    EXPECT_EQ(full->tableView()->refreshFooter()->state(), Footer::NoMoreData);

    auto last =
        runStatusListCases<LotteryDetailsTableViewController>(paging, {cases[1], cases[2]}, opened, listed);
    ASSERT_NE(last, nullptr);
    ASSERT_EQ(last->data().size(), 20u);
    // The screen returned is that of the retried page. W1 to W20 in order prove that the failure
    // neither skipped records nor added some twice.
    for (std::size_t i = 0; i < last->data().size(); ++i)
        EXPECT_EQ(last->data()[i]->WinningCode, "W" + std::to_string(i + 1));
}

// A first page that did not come used to lay the placeholder of a pull the screen has not.
TEST_F(LotteryDetailsTableViewControllerTest, AnOfflineFirstPageOnlyStopsTheFooter) {
    // Scripted before opening, because the first page is requested as the screen appears.
    scriptStatusList(paging, kStatusListFailed);
    auto list = open();
    ASSERT_TRUE(waitForRequest(paging.action));
    ASSERT_TRUE(allAnswersLanded());
    // Neither a notice nor the no-network view may appear; the footer only returns to idle, so
    // that it can be used again.
    EXPECT_TRUE(driver.hudTexts().empty());
    EXPECT_EQ(driver.findByClassName("NoNetWorkView"), nullptr);
    EXPECT_EQ(list->tableView()->refreshFooter()->state(), Footer::Idle);

    // The footer asks for the page that did not come.
    scriptStatusList(paging, statusRows(10, "", 1, 25));
    list->tableView()->refreshFooter()->beginRefreshing();
    // The 2 waits for the second request, since the failed first one has already been counted.
    ASSERT_TRUE(waitForRequest(paging.action, 2));
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(backend->lastRequest(paging.action)->valueOr("pageIndex"), "1");
    EXPECT_EQ(list->data().size(), 10u);
}

// Only the exact text "True" counts as handed out: "true" and "1" show the same as "False".
TEST_F(LotteryDetailsTableViewControllerTest, RowsShowEachWinUnderTheColumnHeader) {
    struct Row {
        const char* isHandOut;
        const char* shown;
    };
    const std::vector<Row> rows = {
        {"True", "已发放"}, {"true", "未发放"}, {"1", "未发放"}, {"False", "未发放"}};
    nlohmann::json records = nlohmann::json::array();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // One record per row, with the codes W1 to W4, of which only the hand-out flag is
        // replaced.
        auto win = wins(1, int(i) + 1)[0];
        win["IsHandOut"] = rows[i].isHandOut;
        records.push_back(win);
    }
    nlohmann::json answer = sandbox::envelope("1", "", records);
    // The total equals the number of records, so this one page completes the list.
    answer["count"] = rows.size();
    // The answer is encoded once, here, and the handler returns those same bytes for each request.
    backend->handleRaw("LotteryContacts", "GetMyWinningDetails",
                       [raw = sandbox::RawAnswer{200, backend->encodeAnswer(answer)}](
                           const sandbox::BackendRequest&) { return raw; });
    auto list = open();
    ASSERT_TRUE(waitForRequest("GetMyWinningDetails"));
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(list->title(), "中奖历史记录");
    auto table = list->tableView();
    // The column header is a cell of the same class as the rows, with the column titles in its
    // labels.
    auto header = std::dynamic_pointer_cast<LotteryDetailsTableViewCell>(table->headerViewForSection(0));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(text(header->timeLab) + "|" + text(header->nameLab) + "|" + text(header->numLab) + "|" +
                  text(header->countLab) + "|" + text(header->handOutLab),
              "中奖时间|奖品名称|中奖编号|中奖数量|是否发放");
    EXPECT_EQ(header->backgroundColor(), ui::Color::rgb255(237, 238, 239));
    EXPECT_DOUBLE_EQ(table->rectForHeaderInSection(0).height(), 30);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].isHandOut);
        const auto path = ui::IndexPath::forRow(int(i), 0);
        auto cell =
            std::dynamic_pointer_cast<LotteryDetailsTableViewCell>(table->cellForRowAtIndexPath(path));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(text(cell->handOutLab), rows[i].shown);
        EXPECT_EQ(text(cell->countLab), "1对");
        EXPECT_EQ(text(cell->numLab), "W" + std::to_string(i + 1));
        // The rows are striped by index: 0 and 2 are white, 1 and 3 light grey.
        EXPECT_EQ(cell->backgroundColor(),
                  i % 2 == 1 ? ui::Color::rgb255(247, 248, 249) : ui::Color::white());
        EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath(path).height(), 50);
    }
}

// No backend is needed, as the record is handed over directly. Num comes as a number and still
// reads "1". With keys missing, the fixed parts of the texts stay, so the quantity becomes "( )"
// with its space. A record that is a plain string is treated like an empty one instead of
// throwing.
TEST(LotteryResultViewControllerRules, TheResultShowsItsRecordAndMissingKeysAsEmptyTexts) {
    struct Case {
        const char* name;
        nlohmann::json record;
        const char* prize;
        const char* quantity;
        const char* claim;
    };
    const Case cases[] = {
        {"whole",
         {{"PrizeName", "彩宝戒指"}, {"Num", 1}, {"Unit", "枚"}, {"ID", "880007"}, {"MeedURL", ""}},
         "彩宝戒指",
         "(1 枚)",
         "(领奖编号 : 880007)"},
        {"keys missing", nlohmann::json::object(), "", "( )", "(领奖编号 : )"},
        {"not a record", "彩宝戒指", "", "( )", "(领奖编号 : )"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = std::make_shared<LotteryResultViewController>();
        // The record is set before view() is called, as view() is what brings the labels read
        // below into being.
        result->setData(c.record);
        result->view();
        EXPECT_EQ(result->title(), "抽奖结果");
        EXPECT_EQ(result->titleLab.lock()->text(), "恭喜你");
        EXPECT_EQ(result->nameLab.lock()->text(), c.prize);
        EXPECT_EQ(result->numAndUnitLab.lock()->text(), c.quantity);
        EXPECT_EQ(result->IDLab.lock()->text(), c.claim);
    }
}

TEST(LotteryGradientViewRules, TheInnerColourSitsAtTheScreensMiddleWhereverTheViewIs) {
    // Smaller than the screen and placed off its origin: the gradient's centre is the screen's
    // middle in the view's own coordinates, not the view's middle.
    auto root = std::make_shared<ui::View>(ui::Screen::main().bounds());
    auto gradient = std::make_shared<LotteryGradientView>(ui::Rect::make(40, 90, 300, 400));
    root->addSubview(gradient);
    // At scale 1 a pixel of the image is a point of the view, so view coordinates can be used to
    // sample it.
    auto image = ui::renderToImage(*gradient, 1);
    ASSERT_NE(image, nullptr);
    const ui::Rect screen = ui::Screen::main().bounds();
    // The view's origin of 40, 90 is not subtracted: half the screen's size is used directly as a
    // point in the view. That point has to lie inside the 300 by 400 image, so the screen must be
    // less than 600 wide and 800 high.
    const auto middle = image->pixelColor(int(screen.width() / 2), int(screen.height() / 2));
    EXPECT_NEAR(middle.red, LotteryGradientView::innerColor().red, 0.02);
    EXPECT_NEAR(middle.green, LotteryGradientView::innerColor().green, 0.02);
    EXPECT_NEAR(middle.blue, LotteryGradientView::innerColor().blue, 0.02);
    // The view's own middle is 150 points out: a fifth of the way towards the rose.
    const auto own = image->pixelColor(150, 200);
    // If the gradient were centred on the view, this point would have the inner colour and its
    // green would not be lower than at the screen's middle.
    EXPECT_LT(own.green, middle.green - 0.05);
}

}  // namespace
