/*
 * Checks the numbers that place the parts of a status, with no cell or window involved.
 * setStatus() turns a model into rectangles in one call, so a test completes the model first and
 * then compares the rectangles with values built from the same text measuring, fixed gaps and the
 * lower edge of the part above. KQStatusFrame and KQStatusDetailFrame lay out the same model, and
 * the tests that use both pin where they differ.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Community/KQStatusDetailFrame.h"
#include "Classes/Community/KQStatusFrame.h"
#include "Classes/Community/KQStatusModel.h"
#include "Classes/Community/KQStatusPhotoGrid.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextLayout.h"
#include "tests/Classes/Community/CommunityTextTesting.h"

using kqx::testing::expectRect;

namespace {

// A status as a list builds it: counts first, then the lists whose lines name them.
std::shared_ptr<KQStatusModel> statusForLayout(const std::string& text, size_t photos = 0,
                                               const std::string& reposted = "", size_t repostedPhotos = 0) {
    // Texts go through setters because these also prepare the attributed text that is measured.
    // The photo lists are filled with one repeated address, as the grid's size depends on their
    // count.
    auto status = std::make_shared<KQStatusModel>();
    status->setDynamicConyent(text);
    status->DynamicPic.assign(photos, "http://127.0.0.1/p.jpg");
    status->setForwardingDynamicConyent(reposted);
    status->ForwardingDynamicPic.assign(repostedPhotos, "http://127.0.0.1/r.jpg");
    return status;
}

// With the height practically unbounded, the width alone decides where the text wraps.
ui::Size measuredAt(const ui::AttributedString& text, double width) {
    return ui::boundingSize(text, {width, FLT_MAX});
}

class KQStatusFrameTest : public ::testing::Test {
  protected:
    // The layout depends on the screen width, so it is fixed before each test; the constants below
    // hold for 375 points only.
    void SetUp() override { ui::Screen::main().setBounds(ui::Rect::make(0, 0, 375, 667)); }
    // W is the full width, E (306) the width texts are measured at and A (271) the width of a
    // photo grid.
    static constexpr double W = 375, E = 375 - 69, A = 375 - 104;
};

}  // namespace

TEST_F(KQStatusFrameTest, PhotoGridAt375Points) {
    struct Case {
        size_t count;
        double tile;
        double width, height;
        size_t columns;
    };
    // Tiles are 6 points apart: with five photos a tile is (271 - 12) / 3, about 86.3. The grid's
    // height is a fraction of A, not a sum of tiles: 2 * 271 / 3 is about 180.7, while two tiles
    // and a gap take about 178.7. Four photos are the case with two columns.
    const Case cases[] = {
        {0, 0, 0, 0, 3},
        {1, A, A, A, 3},
        {2, (A - 6) / 2, A, A / 2, 3},
        {3, (A - 12) / 3, A, A / 3, 3},
        {4, (A - 6) / 2, A, A, 2},
        {5, (A - 12) / 3, A, 2 * A / 3, 3},
        {6, (A - 12) / 3, A, 2 * A / 3, 3},
        {7, (A - 12) / 3, A, A, 3},
        {9, (A - 12) / 3, A, A, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_DOUBLE_EQ(KQStatusPhotoGrid::statusPhotoWHWithCount(c.count), c.tile);
        EXPECT_DOUBLE_EQ(KQStatusPhotoGrid::sizeWithCount(c.count).width, c.width);
        EXPECT_DOUBLE_EQ(KQStatusPhotoGrid::sizeWithCount(c.count).height, c.height);
        EXPECT_EQ(KQStatusPhotoGrid::columnsWithCount(c.count), c.columns);
    }
    // Four photos: the fourth tile starts the second row of two; five: the fourth of three.
    expectRect(KQStatusPhotoGrid::tileFrame(3, 4), (A - 6) / 2 + 6, (A - 6) / 2 + 6, (A - 6) / 2,
               (A - 6) / 2);
    // The index counts from 0, so 3 is the fourth tile. In three columns it starts the second row,
    // at x 0 and y 86.3 + 6, about 92.3.
    expectRect(KQStatusPhotoGrid::tileFrame(3, 5), 0, (A - 12) / 3 + 6, (A - 12) / 3, (A - 12) / 3);
}

TEST_F(KQStatusFrameTest, TextOnlyStatusEndsWithTheGap) {
    auto status = statusForLayout("新款手镯上架");
    KQStatusFrame frame;
    frame.setStatus(status);
    const ui::Size text = measuredAt(status->attributedText, E);
    expectRect(frame.headerViewF, 0, 0, W, 48);
    // The text starts 5 below the 48-point header, hence 53, and the box around it ends another 5
    // below the text.
    expectRect(frame.contentTextViewF, 57, 53, text.width, text.height);
    expectRect(frame.originalViewF, 0, 0, W, 53 + text.height + 5);
    expectRect(frame.toolbarF, 0, frame.originalViewF.maxY(), W, 35);
    // No lines: the strip has no height and the comment icon sits 8 below the tool bar.
    expectRect(frame.zhuanZanF, 0, frame.toolbarF.maxY() + 8, W, 0);
    expectRect(frame.commentIconF, 0, frame.toolbarF.maxY() + 8, 0, 0);
    // 13 is the 8-point gap above the strip plus 5 more above the table.
    expectRect(frame.commentTableViewF, 0, frame.toolbarF.maxY() + 13, 0, 0);
    // Without enough comments the button loses its height but keeps its place and width, so the
    // separator moves up against the table.
    expectRect(frame.showAllBtnF, 57, frame.commentTableViewF.maxY(), 200, 0);
    expectRect(frame.seperateF, 0, frame.commentTableViewF.maxY(), W, 10);
    EXPECT_DOUBLE_EQ(frame.cellHeight, frame.seperateF.maxY());
}

TEST_F(KQStatusFrameTest, PhotosRepostAndRepostedPhotos) {
    auto status = statusForLayout("看图", 5, "@金辉珠宝(561207):周末有活动", 2);
    KQStatusFrame frame;
    frame.setStatus(status);
    expectRect(frame.photosViewF, 57, frame.contentTextViewF.maxY() + 5, A, 2 * A / 3);
    EXPECT_DOUBLE_EQ(frame.originalViewF.height(), frame.photosViewF.maxY() + 5);
    const ui::Size reposted = measuredAt(status->retweetedAttributedText, E);
    // The text and photos of a repost are placed relative to the repost box, not to the cell.
    expectRect(frame.retweetContentTextViewF, 5, 5, reposted.width, reposted.height);
    expectRect(frame.retweetPhotosViewF, 5, 5 + reposted.height + 5, A, A / 2);
    expectRect(frame.retweetViewF, 57, frame.originalViewF.maxY(), E + 2,
               frame.retweetPhotosViewF.maxY() + 7);
    EXPECT_DOUBLE_EQ(frame.toolbarF.y(), frame.retweetViewF.maxY());
}

// The reposted text decides whether there is a box. Three photos without text leave it empty, and
// the tool bar follows the original status directly.
TEST_F(KQStatusFrameTest, RepostedPhotosWithoutRepostedTextGiveNoBox) {
    KQStatusFrame frame;
    frame.setStatus(statusForLayout("看图", 0, "", 3));
    expectRect(frame.retweetViewF, 0, 0, 0, 0);
    EXPECT_DOUBLE_EQ(frame.toolbarF.y(), frame.originalViewF.maxY());
}

TEST_F(KQStatusFrameTest, ShowAllRowFromSixComments) {
    for (int64_t count : {5, 6}) {
        SCOPED_TRACE(count);
        auto status = statusForLayout("评论");
        // The total decides, not the list: two comments are listed in both rounds, yet the
        // 25-point row appears only at six.
        status->ReviewCount = count;
        status->setTOPReviewList({{1, "@甲(1):好", ""}, {2, "@乙(2):不错", ""}});
        KQStatusFrame frame;
        frame.setStatus(status);
        EXPECT_DOUBLE_EQ(frame.showAllBtnF.height(), count == 6 ? 25 : 0);
        EXPECT_DOUBLE_EQ(frame.seperateF.y(), frame.commentTableViewF.maxY() + (count == 6 ? 25 : 0));
    }
}

TEST_F(KQStatusFrameTest, CommentRowsMeasuredAtTheirWidths) {
    auto status = statusForLayout("评论");
    // The second comment is long enough to wrap, so the two widths below, 306 in the list and 276
    // in the detail, are put to use.
    status->setTOPReviewList({{1, "@甲(1):好", ""}, {2, std::string(60, 'x') + " 换行了吗", ""}});
    KQStatusFrame feed;
    feed.setStatus(status);
    KQStatusDetailFrame detail;
    detail.setStatus(status);
    ASSERT_EQ(feed.commentCellHeighArr.size(), 2u);
    ASSERT_EQ(detail.commentCellHeighArr.size(), 2u);
    double feedSum = 0, detailSum = 0;
    for (size_t row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        const double atFeed = measuredAt(status->commentReply[row], E).height + 5;
        const double atDetail = measuredAt(status->commentReply[row], E - 30).height + 5;
        // Row heights are stored as text with six decimals, so they match the measured ones only
        // within a small tolerance.
        EXPECT_NEAR(feed.commentRowHeight(row), atFeed, 1e-4);
        EXPECT_NEAR(detail.commentRowHeight(row), atDetail, 1e-4);
        // The point plus six digits are seven characters: in "22.500000" the point is at index 2,
        // and 2 + 7 is the length, 9.
        EXPECT_EQ(feed.commentCellHeighArr[row].find('.') + 7, feed.commentCellHeighArr[row].size());
        feedSum += atFeed;
        detailSum += atDetail;
    }
    expectRect(feed.commentIconF, 0, feed.zhuanZanF.maxY(), 52, 25);
    expectRect(feed.commentTableViewF, 60, feed.zhuanZanF.maxY() + 5, E, feedSum);
    expectRect(detail.commentTableViewF, 57, detail.zhuanZanF.maxY() + 5, E, detailSum);
    // The detail layout ends 10 below its table, with no show-all row counted in between.
    EXPECT_DOUBLE_EQ(detail.cellHeight, detail.commentTableViewF.maxY() + 10);
}

TEST_F(KQStatusFrameTest, LinesAreAtLeast25AndTheDetailAdds20ToTallerOnes) {
    std::vector<std::string> many;
    for (int i = 0; i < 40; ++i)
        many.push_back("@用户名字" + std::to_string(i) + "(" + std::to_string(100 + i) + ")");
    auto status = statusForLayout("赞");
    // The counts and the flag are set before the lists they belong to, because the list setters
    // build the lines that name them.
    status->TopCount = 40;
    status->ForwardingCount = 1;
    status->setCollectDynamiclist({"@甲(1)"});
    status->isCheckDetailStatus = true;
    status->setWatchTopDynamiclist(many);

    const ui::Size shortLine = measuredAt(*status->zhuanfaAttributedText, W);
    const ui::Size tallLine = measuredAt(*status->zanAttributedText, W);
    // These two checks make sure that one line falls under the 25-point minimum and the other
    // exceeds it, so both branches are covered.
    ASSERT_LT(shortLine.height, 25);
    ASSERT_GT(tallLine.height, 25);

    KQStatusFrame feed;
    feed.setStatus(status);
    expectRect(feed.zhuanfaF, 0, 0, W, 25);
    // Positions are relative to the strip: the likers start at 25, where the raised reposters line
    // ends, and the strip's height is the sum of both.
    expectRect(feed.zanF, 0, 25, W, tallLine.height);
    expectRect(feed.zhuanZanF, 0, feed.toolbarF.maxY() + 8, W, 25 + tallLine.height);

    KQStatusDetailFrame detail;
    detail.setStatus(status);
    expectRect(detail.zhuanfaF, 0, 0, W, 25);
    // The extra 20 goes to the tall line alone; the short one stays at 25 in the detail as well.
    expectRect(detail.zanF, 0, 25, W, tallLine.height + 20);
}

TEST_F(KQStatusFrameTest, ASecondStatusKeepsTheRectanglesOnlyTheFirstNeeded) {
    KQStatusFrame frame;
    frame.tag = 4;
    frame.setStatus(statusForLayout("有图", 3, "转发", 1));
    // Copies, so the later setStatus() calls on the same frame can't change what they are compared
    // with.
    const ui::Rect photos = frame.photosViewF, retweet = frame.retweetViewF;
    auto withComment = statusForLayout("有评论");
    withComment->setTOPReviewList({{1, "@甲(1):好", ""}});
    frame.setStatus(withComment);
    ASSERT_FALSE(frame.commentCellHeighArr.empty());
    frame.setStatus(statusForLayout("只有字"));
    // A rectangle with a size is therefore no proof that the current status has photos or a
    // repost.
    EXPECT_EQ(frame.photosViewF, photos);
    EXPECT_EQ(frame.retweetViewF, retweet);
    // This one height is left from the second status, as the third has no comments. The icon and
    // the tool bar below are computed anew.
    EXPECT_EQ(frame.commentCellHeighArr.size(), 1u);
    EXPECT_DOUBLE_EQ(frame.commentIconF.width(), 0);
    EXPECT_EQ(frame.tag, 4);
    EXPECT_DOUBLE_EQ(frame.toolbarF.y(), frame.originalViewF.maxY());
}
