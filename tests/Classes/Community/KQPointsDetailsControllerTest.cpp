// The gold-coin and experience histories against the loopback backend: paging as a table for both
// screens (the page that failed is asked for again and its rows show once, in order), the head
// filled from an answer, the rows' colours and the experience bar.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Community/ExperienceDetailsViewController.h"
#include "Classes/Community/WealthDetailsViewController.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/ui/Label.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "sandbox/BackendServer.h"
#include "tests/Classes/Community/CommunityViewsTesting.h"

namespace {

using kqx::testing::kStatusListFailed;
using kqx::testing::statusRefusal;
using kqx::testing::statusRows;
using Footer = ui::RefreshState;

// The two histories: the storyboard that makes each, its action and the key of its kind.
struct History {
    const char* name;
    const char* storyboard;
    const char* action;
    // The two services name the kind of a movement and the points total differently: kindKey
    // stands in each record, pointsKey at the answer's top level.
    const char* kindKey;
    const char* pointsKey;
};
// Both screens derive from KQPointsDetailsController, so the paging and head tests loop over this
// table with the same checks.
const History kHistories[] = {
    {"gold coins", WealthDetailsViewController::kStoryboard, "GetMyGoldInfo", "GoldType", "goldNums"},
    {"experience", ExperienceDetailsViewController::kStoryboard, "GetMyExperienceInfo", "OperateType",
     "expNums"},
};

// Movements with the times "T<id>" from firstId on; amounts alternate "+1" and "-1".
nlohmann::json movements(const char* kindKey, int rows, int firstId) {
    // The number in the time tells where a row belongs: movements(key, 3, 51) gives T51, T52, T53
    // with +1, -1, +1, so a skipped or repeated page shows as a gap or a repeat.
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < rows; ++i)
        list.push_back({{"CreateDateTime", "T" + std::to_string(firstId + i)},
                        {kindKey, "签到"},
                        {"InOrOut", i % 2 == 0 ? "+1" : "-1"}});
    return list;
}

class KQPointsDetailsControllerTest : public kqx::testing::CommunityViewsTest {
  protected:
    void SetUp() override {
        CommunityViewsTest::SetUp();
        signInAsSeeker();
        show(std::make_shared<ui::ViewController>());
    }

    std::shared_ptr<KQPointsDetailsController> open(const History& history) {
        auto screen = std::dynamic_pointer_cast<KQPointsDetailsController>(
            ui::Storyboard::storyboardWithName(history.storyboard)->instantiateInitialViewController());
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so
        // do not compile in a function that returns one.
        EXPECT_NE(screen, nullptr);
        return push(screen);
    }
    kqx::testing::StatusListPaging paging(const History& history) const {
        // records takes the place of the default status rows: the steps still use statusRows for
        // the row count, first ID and total, while the records sent are movements with this
        // history's key.
        return {.action = history.action,
                .controller = "MemberContacts",
                .lowerCamelKeys = true,
                .pageSize = "50",
                .countKey = "count",
                .records = [kind = history.kindKey](int rows, int firstId) {
                    return movements(kind, rows, firstId);
                }};
    }
    // Scripts one accepted page with the head fields of extra.
    void answerPage(const History& history, int rows, int count,
                    const nlohmann::json& extra = nlohmann::json::object()) {
        // The times start at T1, and extra is merged last, so its fields win over those of the
        // same name. The encoded answer is built once and returned to every request for the
        // action, whatever page it asks for.
        nlohmann::json answer = sandbox::envelope("1", "", movements(history.kindKey, rows, 1));
        answer["count"] = count;
        answer.update(extra);
        backend->handleRaw("MemberContacts", history.action,
                           [raw = sandbox::RawAnswer{200, backend->encodeAnswer(answer)}](
                               const sandbox::BackendRequest&) { return raw; });
    }
    static std::string text(const std::weak_ptr<ui::Label>& label) {
        // A missing label gives "(none)", so a check fails with a readable difference rather than
        // a null dereference.
        auto shown = label.lock();
        return shown ? shown->text() : "(none)";
    }
};

TEST_F(KQPointsDetailsControllerTest, PagesMoveOnOnlyWithAnAnswerUntilAShortPage) {
    // The cases keep only the c_str() pointer, so this string has to outlive them.
    const std::string notice = KQProgressHUD::kNotNetWorkText;
    // The page size is 50. Of 120 movements the list holds 50, 100 and then 120, and the third
    // page, with 20 rows, ends it. The anchor stays empty throughout, as these histories page by
    // index alone. A refusal ends the footer, whereas a missing answer leaves it idle and the same
    // index is asked for again.
    const std::vector<kqx::testing::StatusListCase> cases = {
        {"30 of 30 end with the first page",
         {{false, statusRows(30, "", 1, 30), "1", "", 30, Footer::NoMoreData}}},
        {"120 come in three pages",
         {{false, statusRows(50, "", 1, 120), "1", "", 50, Footer::Idle},
          {true, statusRows(50, "", 51, 120), "2", "", 100, Footer::Idle},
          {true, statusRows(20, "", 101, 120), "3", "", 120, Footer::NoMoreData}}},
        {"a refused first page says why and ends",
         {{false, statusRefusal(), "1", "", 0, Footer::NoMoreData, kRefusal}}},
        {"a refused later page keeps the rows and ends",
         {{false, statusRows(50, "", 1, 120), "1", "", 50, Footer::Idle},
          {true, statusRefusal(), "2", "", 50, Footer::NoMoreData, kRefusal}}},
        // A first page that did not come used to lay the placeholder of a pull the screen has
        // not; the notice says it and the footer asks for the page again.
        {"an offline first page says so and the footer asks for it",
         {{false, kStatusListFailed, "1", "", 0, Footer::Idle, notice.c_str(), false},
          {true, statusRows(30, "", 1, 30), "1", "", 30, Footer::NoMoreData}}},
        // The fault: a page that did not come is asked for again, not skipped.
        {"page 2 offline, then arriving",
         {{false, statusRows(50, "", 1, 120), "1", "", 50, Footer::Idle},
          {true, kStatusListFailed, "2", "", 50, Footer::Idle, notice.c_str()},
          {true, statusRows(50, "", 51, 120), "2", "", 100, Footer::Idle}}},
    };
    for (const auto& history : kHistories) {
        SCOPED_TRACE(history.name);
        // The screen handed back is the last case's, so "page 2 offline, then arriving" has to
        // stay at the end: its two accepted pages of 50 must read T1 to T100 without a gap or a
        // repeat.
        auto last = runStatusListCases<KQPointsDetailsController>(
            paging(history), cases, [&] { return open(history); },
            [](const KQPointsDetailsController& screen) { return screen.data().size(); });
        ASSERT_NE(last, nullptr);
        ASSERT_EQ(last->data().size(), 100u);
        for (std::size_t i = 0; i < last->data().size(); ++i)
            ASSERT_EQ(last->data()[i]->CreateDateTime, "T" + std::to_string(i + 1)) << i;
    }
}

TEST_F(KQPointsDetailsControllerTest, AFullListSaysNoMoreAndSendsNothing) {
    for (const auto& history : kHistories) {
        SCOPED_TRACE(history.name);
        answerPage(history, 50, 50);
        const auto asked = requestCount(history.action);
        auto screen = open(history);
        ASSERT_TRUE(waitForRequest(history.action, asked + 1));
        ASSERT_TRUE(allAnswersLanded());
        // A page of 50 is full, so the footer stays idle though the list already holds all 50. The
        // pull after it finds that out from the count, shows the notice and stops without a
        // request.
        EXPECT_EQ(screen->tableView()->refreshFooter()->state(), Footer::Idle);
        EXPECT_EQ(screen->loadMorePage(), 1);
        screen->tableView()->refreshFooter()->beginRefreshing();
        EXPECT_TRUE(waitForHud(KQPointsDetailsController::kNoMoreText));
        ASSERT_TRUE(allAnswersLanded());
        EXPECT_EQ(requestCount(history.action), asked + 1);
        EXPECT_FALSE(screen->tableView()->refreshFooter()->isRefreshing());
        show(std::make_shared<ui::ViewController>());
    }
}

TEST_F(KQPointsDetailsControllerTest, TheHeadShowsTheAnswersFieldsAndTheRowsTheirAmounts) {
    struct Case {
        const char* levelId;
        const char* level;
    };
    const Case levels[] = {{"7", " LV:07 "}, {"12", " LV:12 "}};
    for (const auto& history : kHistories) {
        for (const auto& level : levels) {
            SCOPED_TRACE(std::string(history.name) + " level " + level.levelId);
            answerPage(history, 3, 3,
                       {{"userName", "林晓雨"},
                        {"levelId", level.levelId},
                        {"levelName", "银匠学徒"},
                        {"headPortraitPath", ""},
                        {history.pointsKey, "320"},
                        {"nextExpNums", "600"}});
            auto screen = open(history);
            // Waits on a label rather than on the request, because the head is filled only once
            // the answer has been handled.
            ASSERT_TRUE(waitFor([&] { return text(screen->nameLab) == "林晓雨"; }));
            EXPECT_EQ(text(screen->lvLab), level.level);
            EXPECT_EQ(text(screen->rankLab), "当前头衔 : 银匠学徒");
            EXPECT_EQ(text(screen->numLab), "320");
            // The cast gives null for the gold-coin screen, so the bar and its label are checked
            // on the experience screen alone.
            if (auto experience = std::dynamic_pointer_cast<ExperienceDetailsViewController>(screen)) {
                EXPECT_EQ(text(experience->expLab), "320/600");
                auto bar = experience->expView.lock();
                ASSERT_NE(bar, nullptr);
                // Over a track 300 points wide, 320 of 600 would give a bar of 160; the tolerance
                // covers rounding in the layout.
                EXPECT_NEAR(bar->frame().width(), bar->superview()->bounds().width() * 320 / 600, 0.01);
            }

            auto table = screen->tableView();
            auto header =
                std::dynamic_pointer_cast<WealthDetailsTableViewCell>(table->headerViewForSection(0));
            ASSERT_NE(header, nullptr);
            EXPECT_EQ(text(header->timeLab) + "|" + text(header->typeLab) + "|" + text(header->numLab),
                      "时间|类别|收入/支出");
            EXPECT_EQ(header->backgroundColor(), ui::Color::rgb255(237, 238, 239));
            // Odd rows carry both a "-1" amount and the grey stripe, since the amounts alternate
            // from row 0: rows 0 and 2 are teal on white, row 1 is black on grey.
            for (int row = 0; row < 3; ++row) {
                auto cell = std::dynamic_pointer_cast<WealthDetailsTableViewCell>(
                    table->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
                ASSERT_NE(cell, nullptr);
                EXPECT_EQ(text(cell->typeLab), "签到");
                const bool gain = row % 2 == 0;
                EXPECT_EQ(cell->numLab.lock()->textColor(),
                          gain ? ui::Color::rgb255(19, 181, 177) : ui::Color::black());
                EXPECT_EQ(cell->backgroundColor(),
                          row % 2 == 1 ? ui::Color::rgb255(247, 248, 249) : ui::Color::white());
            }
            show(std::make_shared<ui::ViewController>());
        }
    }
}

TEST(KQPointsDetailsRules, AmountsLevelsAndTheBar) {
    struct Amount {
        const char* text;
        bool coloured;
    };
    // Only a leading plus is coloured: an unsigned "5" and an empty amount stay black like "-5".
    for (const Amount& amount :
         {Amount{"+5", true}, Amount{"-5", false}, Amount{"5", false}, Amount{"", false}}) {
        SCOPED_TRACE(amount.text);
        auto cell = std::make_shared<WealthDetailsTableViewCell>();
        cell->showMovement("t", "k", amount.text, 0);
        EXPECT_EQ(cell->numLab.lock()->textColor(),
                  amount.coloured ? ui::Color::rgb255(19, 181, 177) : ui::Color::black());
    }
    // Two digits are a minimum, not a limit: 7 is padded and 123 stays whole.
    EXPECT_EQ(KQPointsDetailsController::levelText(7), " LV:07 ");
    EXPECT_EQ(KQPointsDetailsController::levelText(123), " LV:123 ");
    struct Bar {
        double points;
        double next;
        double factor;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The factor is points over next, held between 0 and 1: 300 of 600 is 0.5, 900 of 600 stops at
    // 1 and -5 gives 0. A next of 0 and NaN points also give 0, so the division cannot hand an
    // invalid width to the bar.
    for (const Bar& bar : {Bar{600, 600, 1}, Bar{0, 600, 0}, Bar{300, 600, 0.5}, Bar{900, 600, 1},
                           Bar{-5, 600, 0}, Bar{320, 0, 0}, Bar{0, 0, 0}, Bar{nan, 600, 0}}) {
        SCOPED_TRACE(std::to_string(bar.points) + "/" + std::to_string(bar.next));
        EXPECT_DOUBLE_EQ(ExperienceDetailsViewController::progressFactor(bar.points, bar.next), bar.factor);
    }
}

}  // namespace
