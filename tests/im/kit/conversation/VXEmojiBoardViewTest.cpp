/*
 * Shows an emoji board in a window and checks its grid, its keys, its paging, its delegate calls
 * and its place on the screen. Each test gets a board from show(), which wires it to a recording
 * delegate, adds it to the root view and lets the screen settle; keys() then reads the buttons
 * back out of the board's paging area. Tests that need a list of their own create an
 * EmojiListOverride before the board and keep it alive until the board is gone. Tables of cases
 * drive most of the checks, so state shared between iterations, such as the recorded reports and
 * the shown board, is cleared each time round.
 */
#include "im/kit/conversation/VXEmojiBoardView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "im/kit/conversation/VXEmojiPageControl.h"
#include "platform/base/Bundle.h"
#include "platform/base/Files.h"
#include "platform/ui/Button.h"
#include "tests/im/kit/conversation/KeyWindowTest.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

// The app's resources with another "Emoji.plist" (or none) for the object's lifetime: a folder
// in the test's sandbox linking every other resource of the real folder.
class EmojiListOverride {
  public:
    explicit EmojiListOverride(const std::optional<std::string>& plist) {
        const fs::path real = base::Bundle::main().resourcePath();
        // The value is copied into a string because the pointer from getenv may not survive the
        // setenv below.
        if (const char* outer = std::getenv("KQX_RESOURCES")) previous_ = outer;
        // The counter gives each override in the process a fresh folder; create_symlink throws if
        // a link of that name is already there.
        static int made = 0;
        const fs::path folder =
            fs::path(kqx::testing::sandboxHome()) / ("resources-" + std::to_string(++made));
        fs::create_directories(folder);
        // The link targets are made absolute because a relative one would be resolved from the new
        // folder, not from the working directory.
        for (const auto& entry : fs::directory_iterator(real))
            if (entry.path().filename() != "Emoji.plist")
                fs::create_symlink(fs::absolute(entry.path()), folder / entry.path().filename());
        if (plist) EXPECT_TRUE(base::files::writeAtomically((folder / "Emoji.plist").string(), *plist));
        setenv("KQX_RESOURCES", folder.c_str(), 1);
    }
    // A variable that was unset before is removed again rather than set to an empty string, which
    // getenv would report as present.
    ~EmojiListOverride() {
        if (previous_)
            setenv("KQX_RESOURCES", previous_->c_str(), 1);
        else
            unsetenv("KQX_RESOURCES");
    }
    // A copy would put the old folder back when it died, while the original was still meant to be
    // in force.
    EmojiListOverride(const EmojiListOverride&) = delete;
    EmojiListOverride& operator=(const EmojiListOverride&) = delete;

  private:
    std::optional<std::string> previous_;
};

// A list of n emoji texts "e0" ... as a property list.
std::string emojiList(int n) {
    // With n = 0 this is still a well-formed list with no entries, a different case from having no
    // file at all.
    std::string plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<array>\n";
    for (int i = 0; i < n; ++i) plist += "<string>e" + std::to_string(i) + "</string>\n";
    return plist + "</array>\n</plist>\n";
}

// Keeps the reports in the order they arrive; nullopt in touched stands for a delete key.
struct Reports : VXEmojiViewDelegate {
    std::vector<std::optional<std::string>> touched;
    int sends = 0;
    void didTouchEmojiView(VXEmojiBoardView&, const std::optional<std::string>& emoji) override {
        touched.push_back(emoji);
    }
    void didSendButtonEvent(VXEmojiBoardView&, ui::Button&) override { ++sends; }
};

class EmojiBoardTest : public KeyWindowTest {
  protected:
    // Made as the conversation screen makes it: 220 high along the bottom, then shown.
    std::shared_ptr<VXEmojiBoardView> show(double width) {
        // The board starts just below a screen 667 points high; setHidden(false) is what moves it
        // up into view.
        auto board = VXEmojiBoardView::make(ui::Rect::make(0, 667, width, 220));
        board->delegate = reports_;
        root_->view()->addSubview(board);
        board->setHidden(false);
        driver_.settle();
        return board;
    }

    // The keys made so far: emoji keys carry their emoji, delete keys no title.
    static std::vector<std::shared_ptr<ui::Button>> keys(const VXEmojiBoardView& board, bool deleteKeys) {
        // The title test picks the kind: a titled button passes when deleteKeys is false, an
        // untitled one when it is true. Subviews that are not buttons are skipped. The result
        // keeps subview order, and the tests index into it by page and row.
        std::vector<std::shared_ptr<ui::Button>> found;
        for (const auto& view : board.emojiBackgroundView()->subviews())
            if (auto key = std::dynamic_pointer_cast<ui::Button>(view);
                key && key->currentTitle().has_value() != deleteKeys)
                found.push_back(key);
        return found;
    }

    std::shared_ptr<Reports> reports_ = std::make_shared<Reports>();
};

TEST_F(EmojiBoardTest, TheGridFollowsTheWidthAndABoardNarrowerThanOneColumnMakesNoKeys) {
    struct Case {
        double width;
        int columns;
        double margin;
        int perPage;
        int pages;  // of the hundred emoji of our list
    };
    // The expected values fit cells of 44 points with at least 6 points free on each side. For
    // 375: (375 - 12) / 44 gives 8 columns, and half of the remaining 375 - 352 = 23 rounds down
    // to a margin of 11. Three rows of 8 less one place for the delete key hold 23 emoji, so a
    // hundred need 5 pages. At 55 points, 43 are left after the margins, too few for a column.
    const Case cases[] = {
        {320, 7, 6, 20, 5}, {352, 7, 22, 20, 5}, {375, 8, 11, 23, 5}, {414, 9, 9, 26, 4},
        {56, 1, 6, 2, 50},  // one column, 12 points left over
        {55, 0, 6, 0, 0},   {30, 0, 6, 0, 0},    {0, 0, 6, 0, 0},     {-20, 0, 6, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("width " + std::to_string(c.width));
        auto board = show(c.width);
        ASSERT_TRUE(board->faceEmojiArray());
        EXPECT_EQ(board->emojiTotal(), 100);
        EXPECT_EQ(board->emojiColumn(), c.columns);
        EXPECT_EQ(board->emojiRow(), 3);
        EXPECT_DOUBLE_EQ(board->emojiMariginHorizontalMin(), c.margin);
        EXPECT_EQ(board->emojiMaxCountPerPage(), c.perPage);
        EXPECT_EQ(board->emojiTotalPage(), c.pages);
        EXPECT_EQ(board->pageControl()->numberOfPages(), c.pages);
        EXPECT_DOUBLE_EQ(board->emojiBackgroundView()->contentSize().width, c.pages * c.width);

        const auto emoji = keys(*board, false);
        // Fatal on a mismatch, since the checks below index into this vector.
        ASSERT_EQ(emoji.size(), static_cast<size_t>(2 * c.perPage)) << "two pages made at first";
        EXPECT_EQ(keys(*board, true).size(), c.perPage ? 2u : 0u);
        if (c.columns > 0) {
            // The first key, the first of the second row and the first of the second page.
            EXPECT_EQ(emoji[0]->frame(), ui::Rect::make(c.margin + 4, 16, 35, 35));
            EXPECT_EQ(*emoji[0]->currentTitle(), (*board->faceEmojiArray())[0]);
            if (c.perPage > c.columns)
                EXPECT_EQ(emoji[c.columns]->frame(), ui::Rect::make(c.margin + 4, 60, 35, 35));
            EXPECT_EQ(emoji[c.perPage]->frame(), ui::Rect::make(c.margin + 4 + c.width, 16, 35, 35));
        }
        // Taken away so that the next width is tested without this board still in the window.
        board->removeFromSuperview();
    }
}

TEST_F(EmojiBoardTest, EveryPageEndsWithADeleteKeyOnTheRowOfItsLastEmoji) {
    // At 320 points: 20 emoji a page, 7 to a row, margin 6.
    struct Case {
        const char* what;
        std::optional<std::string> plist;
        int pages;
        std::vector<ui::Rect> deleteKeys;
    };
    // At 320 points the last column starts at 6 + 6 * 44 = 270, and the second page adds 320,
    // giving 590. The rows are 44 apart, so a delete key sits at 22 on the first row and at 22 +
    // 88 = 110 on the third. With 23 emoji the second page holds three, all on its first row,
    // hence 22 there.
    const Case cases[] = {
        {"a short last page",
         emojiList(23),
         2,
         {ui::Rect::make(270, 110, 35, 23), ui::Rect::make(590, 22, 35, 23)}},
        {"exactly two pages",
         emojiList(40),
         2,
         {ui::Rect::make(270, 110, 35, 23), ui::Rect::make(590, 110, 35, 23)}},
        {"one emoji", emojiList(1), 1, {ui::Rect::make(270, 22, 35, 23)}},
        {"an empty list", emojiList(0), 0, {}},
        {"no list", std::nullopt, 0, {}},
        {"a list of no emoji",
         std::string("<plist version=\"1.0\"><dict><key>a</key><string>b</string></dict></plist>"),
         0,
         {}},
        {"a damaged file", std::string("\x01\x02 not a list"), 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the board, so it is also destroyed after it.
        EmojiListOverride list(c.plist);
        auto board = show(320);
        EXPECT_EQ(board->emojiTotalPage(), c.pages);
        EXPECT_EQ(board->pageControl()->numberOfPages(), c.pages);
        EXPECT_TRUE(board->pageControl()->isEffectivelyHidden() == (c.pages < 2));
        std::vector<ui::Rect> frames;
        for (const auto& key : keys(*board, true)) frames.push_back(key->frame());
        EXPECT_EQ(frames, c.deleteKeys);

        // A delete key reports no emoji, an emoji key its own; Send works with or without a list.
        reports_->touched.clear();
        // One Reports object serves all the cases of this test, so its counts must start again for
        // each.
        reports_->sends = 0;
        if (!frames.empty()) {
            // Both keys are the first of their kind and so lie on the first page, which is the one
            // in view.
            ASSERT_TRUE(driver_.tap(keys(*board, true)[0]));
            ASSERT_TRUE(driver_.tap(keys(*board, false)[0]));
            const std::vector<std::optional<std::string>> expected{std::nullopt, std::string("e0")};
            EXPECT_EQ(reports_->touched, expected);
        }
        ASSERT_TRUE(driver_.tap(board->sendButton()));
        EXPECT_EQ(reports_->sends, 1);
        EXPECT_EQ(board->sendButton()->currentTitle(),
                  base::Bundle::main().localizedStringForKey("Send", "VexaroKit"));
        board->removeFromSuperview();
    }
}

TEST_F(EmojiBoardTest, KeysAreMadeTwoPagesAtATimeEachTimeADragStarts) {
    EmojiListOverride list(emojiList(100));  // five pages of 20 at 320 points
    auto board = show(320);
    struct Step {
        int loadedPages;
        size_t emoji;
        size_t deleteKeys;
        int currentPage;
    };
    // The first row is the state before any drag. Each drag adds two pages until the list runs
    // out: 2, then 4, then 5 rather than 6, then no more. A loaded page brings 20 emoji keys and
    // one delete key.
    const Step steps[] = {{2, 40, 2, 0}, {4, 80, 4, 1}, {5, 100, 5, 2}, {5, 100, 5, 3}};
    bool first = true;
    for (const Step& s : steps) {
        SCOPED_TRACE("after " + std::to_string(s.currentPage) + " drags");
        if (!first) {
            ASSERT_TRUE(driver_.swipe(board->emojiBackgroundView(), ui::testing::Direction::Left));
            driver_.settle(1);
        }
        first = false;
        EXPECT_EQ(board->emojiLoadedPage(), s.loadedPages);
        EXPECT_EQ(keys(*board, false).size(), s.emoji);
        EXPECT_EQ(keys(*board, true).size(), s.deleteKeys);
        EXPECT_EQ(board->pageControl()->currentPage(), s.currentPage)
            << "the dots follow the page come to rest";
    }
    // The dots do not take touches; turned by their owner, they scroll the keys to their page.
    EXPECT_FALSE(board->pageControl()->isEnabled());
    // The page is set first because pageTurn takes its target from the control; page 1 at 320
    // points wide means an offset of 320.
    board->pageControl()->setCurrentPage(1);
    board->pageTurn(*board->pageControl());
    driver_.settle(1);
    EXPECT_DOUBLE_EQ(board->emojiBackgroundView()->contentOffset().x, 320);
}

TEST_F(EmojiBoardTest, ShownTheBoardSitsOnTheScreensBottomEdgeAndHiddenJustBelowIt) {
    auto board = show(375);
    driver_.snapshot("emoji-board");
    EXPECT_TRUE(board->pageControl()->currentPageIndicatorImage && board->pageControl()->pageIndicatorImage);
    // Without a delegate the keys and Send reach no one.
    reports_.reset();
    EXPECT_TRUE(driver_.tap(keys(*board, false)[3]));
    EXPECT_TRUE(driver_.tap(keys(*board, true)[0]));
    EXPECT_TRUE(driver_.tap(board->sendButton()));
    // 667 - 220 = 447, so the lower edge meets the bottom of the screen.
    EXPECT_EQ(board->frame(), ui::Rect::make(0, 447, 375, 220));
    EXPECT_FALSE(board->isHidden());
    board->setHidden(true);
    EXPECT_EQ(board->frame(), ui::Rect::make(0, 667, 375, 220));
    EXPECT_TRUE(board->isHidden());
    // The paging area, the dots and Send keep their places in the board.
    EXPECT_EQ(board->emojiBackgroundView()->frame(), ui::Rect::make(0, 0, 375, 178));
    EXPECT_EQ(board->pageControl()->frame(), ui::Rect::make(0, 158, 375, 5));
    // Send fills the lower right corner: 375 - 80 = 295 across, and 178 + 42 = 220 reaches the
    // board's lower edge, directly under the paging area.
    EXPECT_EQ(board->sendButton()->frame(), ui::Rect::make(295, 178, 80, 42));
}

}  // namespace
