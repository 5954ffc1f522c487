/*
 * Builds statuses from JSON, lays each out with a frame object and gives that frame to a list or
 * detail cell, then checks which subviews show, where they sit and what a tap on a comment row
 * reports. The order is fixed: the status goes into the frame first, because the cell's height is
 * read from the frame before the cell is hosted and filled. The cells expose their subviews as
 * weak pointers, so the tests lock one before reading it.
 */
#include "Classes/Community/KQStatusCell.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Community/KQCommentCell.h"
#include "Classes/Community/KQDetailCommentCell.h"
#include "Classes/Community/KQStatusDetailCell.h"
#include "Classes/Community/KQStatusDetailFrame.h"
#include "Classes/Community/KQStatusFrame.h"
#include "Classes/Community/KQStatusHeadView.h"
#include "Classes/Community/KQStatusPhotoView.h"
#include "Classes/Community/KQStatusTextView.h"
#include "Classes/Community/KQStatusToolBar.h"
#include "Classes/Community/KQZhuanfaZanView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "tests/Classes/Community/CommunityViewsTesting.h"

namespace {

// Everything a status can show: photos, a repost with photos, reposters, likers, six comments.
nlohmann::json fullStatus() {
    // IDs run from 1 to 5 and times from 10:40 to 10:44. Row 1 therefore holds ID 2, the text
    // ending in 第2条 and the time 10:41, which the detail test reads back.
    nlohmann::json comments = nlohmann::json::array();
    for (int i = 0; i < 5; ++i)
        comments.push_back({{"ID", i + 1},
                            {"Content", "@李四(300101):第" + std::to_string(i + 1) + "条"},
                            {"CreateDateTime", "10:4" + std::to_string(i)}});
    // A braced list becomes a JSON object only when each element is a pair that starts with a
    // string, so the outer braces give an object and the lists of plain strings give arrays.
    // ReviewCount says 6 while the list holds five comments: the total and the list are separate
    // inputs.
    return {
        {"DynamicPic", {"http://127.0.0.1:9/a.jpg", "http://127.0.0.1:9/b.jpg", "http://127.0.0.1:9/c.jpg"}},
        {"ForwardingDynamicConyent", "@金辉珠宝(561207):周末有活动"},
        {"ForwardingDynamicPic", {"http://127.0.0.1:9/d.jpg"}},
        {"ForwardingCount", 1},
        {"CollectDynamiclist", {"@王五(300102)"}},
        {"TopCount", 2},
        {"WatchTopDynamiclist", {"@李四(300101)", "@王五(300102)"}},
        {"ReviewCount", 6},
        {"TOPReviewList", comments}};
}

// Leaves out the photo, repost and liker keys altogether, so the layout and the cell must cope
// with their absence, not just with empty values.
nlohmann::json textOnlyStatus() {
    return {{"TOPReviewList", nlohmann::json::array()}, {"ReviewCount", 0}};
}

class KQStatusCellTest : public kqx::testing::CommunityViewsTest {
  protected:
    // Takes the height from a layout already computed and returns the same cell, so creating and
    // hosting fit in one expression. A cell taller than 667 runs past the bottom of its parent.
    template <class Cell>
    std::shared_ptr<Cell> hosted(std::shared_ptr<Cell> cell, double height) {
        cell->setFrame(ui::Rect::make(0, 0, 375, height));
        auto scroller = std::make_shared<ui::View>(ui::Rect::make(0, 0, 375, 667));
        scroller->addSubview(cell);
        host(scroller);
        return cell;
    }
    // An expired pointer counts as not shown, just like a hidden view. Only the view itself is
    // asked, not its parents.
    template <class T>
    static bool shows(const std::weak_ptr<T>& view) {
        return view.lock() && !view.lock()->isHidden();
    }
};

}  // namespace

// One cell gets a full status and then a bare one, as a reused row does. The first round of checks
// proves the views were up, so the second round shows that the new frame took them down.
TEST_F(KQStatusCellTest, AReusedCellHidesWhatTheNewStatusLacks) {
    auto cell = std::make_shared<KQStatusCell>();
    auto frame = std::make_shared<KQStatusFrame>();
    frame->setStatus(status(fullStatus()));
    hosted(cell, frame->cellHeight);
    cell->setStatusFrame(frame);
    EXPECT_TRUE(shows(cell->photosView));
    EXPECT_TRUE(shows(cell->retweetView));
    EXPECT_TRUE(shows(cell->retweetPhotosView));
    EXPECT_TRUE(shows(cell->zhuanZanView));
    EXPECT_TRUE(shows(cell->zhuanfaView));
    EXPECT_TRUE(shows(cell->zanView));
    EXPECT_TRUE(shows(cell->commentIcon));
    EXPECT_TRUE(shows(cell->tableView));
    EXPECT_TRUE(shows(cell->showAllBtn));
    EXPECT_EQ(cell->showAllBtn.lock()->currentTitle(), "查看全部6条评论");
    // The rows come from the list of five, while the button's title above takes its 6 from
    // ReviewCount.
    EXPECT_EQ(cell->tableView.lock()->numberOfRowsInSection(0), 5);
    EXPECT_EQ(cell->photosView.lock()->frame(), frame->photosViewF);
    EXPECT_EQ(cell->zanView.lock()->frame(), frame->zanF);

    // A fresh frame is used because a KQStatusFrame given a second status keeps rectangles that
    // the new status doesn't need.
    auto plain = std::make_shared<KQStatusFrame>();
    plain->setStatus(status(textOnlyStatus()));
    cell->setStatusFrame(plain);
    EXPECT_FALSE(shows(cell->photosView));
    EXPECT_FALSE(shows(cell->retweetView));
    EXPECT_FALSE(shows(cell->zhuanZanView));
    EXPECT_FALSE(shows(cell->commentIcon));
    EXPECT_FALSE(shows(cell->tableView));
    EXPECT_FALSE(shows(cell->showAllBtn));
    EXPECT_TRUE(shows(cell->toolbar));
    // The button is moved to the new layout's rectangle even though it is hidden.
    EXPECT_EQ(cell->showAllBtn.lock()->frame(), plain->showAllBtnF);
    EXPECT_EQ(cell->seperateLabel.lock()->frame(), plain->seperateF);
}

// Five is the largest total without the button; six brings it. The repost's text alone keeps its
// box up while the emptied photo list hides the grid inside.
TEST_F(KQStatusCellTest, FiveCommentsShowNoShowAllButtonAndARepostWithoutPhotosHidesItsGrid) {
    auto json = fullStatus();
    json["ReviewCount"] = 5;
    json["ForwardingDynamicPic"] = nlohmann::json::array();
    auto frame = std::make_shared<KQStatusFrame>();
    frame->setStatus(status(json));
    auto cell = hosted(std::make_shared<KQStatusCell>(), frame->cellHeight);
    cell->setStatusFrame(frame);
    EXPECT_FALSE(shows(cell->showAllBtn));
    EXPECT_TRUE(shows(cell->retweetView));
    EXPECT_FALSE(shows(cell->retweetPhotosView));
}

// Runs the same tap on both kinds of cell through their shared base, KQStatusCellParts, which is
// where the table is reached.
TEST_F(KQStatusCellTest, TappingACommentRowAsksForAReplyToThatComment) {
    struct Case {
        const char* cell;
        std::function<std::shared_ptr<KQStatusCellParts>(const std::shared_ptr<KQStatusModel>&)> make;
    };
    const std::vector<Case> cases = {
        {"list",
         [this](const std::shared_ptr<KQStatusModel>& model) {
             auto frame = std::make_shared<KQStatusFrame>();
             frame->setStatus(model);
             // The tag comes back as the first argument of the reply block. Being 7, it can't be
             // mistaken for the tapped row, 2.
             frame->tag = 7;
             auto cell = hosted(std::make_shared<KQStatusCell>(), frame->cellHeight);
             // The frame pointer is local to this lambda, so whatever the later tap needs from the
             // frame must have been kept by the cell.
             cell->setStatusFrame(frame);
             return std::static_pointer_cast<KQStatusCellParts>(cell);
         }},
        {"detail",
         [this](const std::shared_ptr<KQStatusModel>& model) {
             auto frame = std::make_shared<KQStatusDetailFrame>();
             frame->setStatus(model);
             frame->tag = 7;
             auto cell = hosted(std::make_shared<KQStatusDetailCell>(), frame->cellHeight);
             cell->setStatusFrame(frame);
             return std::static_pointer_cast<KQStatusCellParts>(cell);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        auto model = status(fullStatus());
        std::vector<std::pair<int64_t, int64_t>> replies;
        // Captures by reference, so the block stored in the model holds no owning pointer back to
        // that model.
        model->replyBlock = [&](const std::shared_ptr<KQStatusModel>& asked, int64_t row, int64_t comment) {
            EXPECT_EQ(asked, model);
            replies.push_back({row, comment});
        };
        auto cell = c.make(model);
        driver.settle();
        ASSERT_TRUE(driver.selectRow(cell->tableView.lock(), 0, 2));
        // The second number is the row index, not the comment's ID: row 2 holds the comment with
        // ID 3.
        EXPECT_EQ(replies, (std::vector<std::pair<int64_t, int64_t>>{{7, 2}}));
        model->replyBlock = nullptr;
        EXPECT_TRUE(driver.selectRow(cell->tableView.lock(), 0, 1));  // no owner: nothing happens
    }
}

TEST_F(KQStatusCellTest, DetailRowsShowCommentAndTimeAndALikersOnlyStripHidesTheRepostersLine) {
    auto json = fullStatus();
    json["CollectDynamiclist"] = nlohmann::json::array();
    json["ForwardingCount"] = 0;
    auto frame = std::make_shared<KQStatusDetailFrame>();
    frame->setStatus(status(json));
    auto cell = hosted(std::make_shared<KQStatusDetailCell>(), frame->cellHeight);
    cell->setStatusFrame(frame);
    driver.settle();
    EXPECT_TRUE(shows(cell->zhuanZanView));
    EXPECT_FALSE(shows(cell->zhuanfaView));
    EXPECT_TRUE(shows(cell->zanView));
    EXPECT_EQ(cell->zanView.lock()->frame(), frame->zanF);
    auto table = cell->tableView.lock();
    ASSERT_EQ(table->numberOfRowsInSection(0), 5);
    auto row = std::dynamic_pointer_cast<KQDetailCommentCell>(
        table->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0)));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->timeLabel()->text(), "10:41");
    // The raw text is "@李四(300101):第2条". The "@" and the bracketed number are gone and the colon
    // has become full-width.
    EXPECT_EQ(row->aStr()->string(), "李四：第2条");
    EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath(ui::IndexPath::forRow(1, 0)).height(),
                     frame->commentRowHeight(1));
}

// A likers line keeps the height the layout measured: its text wraps where it was measured to.
TEST_F(KQStatusCellTest, ALikersLineWrapsWhereTheLayoutMeasuredIt) {
    auto json = fullStatus();
    json["TopCount"] = 6;
    json["WatchTopDynamiclist"] = {"@广州番禺铂雅首饰厂(562310)",
                                   "@上海瑞玉翡翠工作室(563418)",
                                   "@李四(880101)",
                                   "@王芳(880103)",
                                   "@陈一鸣(880104)",
                                   "@深圳金辉珠宝(561207)"};
    auto model = status(json);
    // The flag goes on before the likers are handed in again, so that their line is built with it
    // set.
    model->isCheckDetailStatus = true;
    model->setWatchTopDynamiclist(model->WatchTopDynamiclist);
    // The list's layout keeps a tall line's measured height exactly.
    auto frame = std::make_shared<KQStatusFrame>();
    frame->setStatus(model);
    // 25 is the least height a line gets, so a larger value can only come from measured text.
    // Without this the checks below would say nothing about wrapping.
    ASSERT_GT(frame->zanF.height(), 25);  // two lines
    auto cell = hosted(std::make_shared<KQStatusCell>(), frame->cellHeight);
    cell->setStatusFrame(frame);
    auto text = cell->zanView.lock()->textView.lock();
    EXPECT_EQ(text->frame().height(), frame->zanF.height() - 2);
    // The width it was measured at: the text view's bounds and its 5-point insets either side.
    EXPECT_DOUBLE_EQ(text->frame().width() + 10, frame->zanF.width());
    // The height limit is practically unlimited, so only the width decides the wrapping. Text that
    // wrapped earlier than measured would need another line and exceed this height.
    EXPECT_LE(text->sizeThatFits({text->frame().width(), 1e6}).height, std::ceil(frame->zanF.height()));
}
