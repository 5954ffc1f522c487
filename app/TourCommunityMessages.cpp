// The tour's community messages, for the signed-in seeker: the message centre from the feed's
// button with a dot on each list that has something new; the comments others made, then those
// the seeker made through the title menu; the reply screen from a comment's header; the
// mentions; the likes.
#include <functional>
#include <memory>
#include <string>

#include "Classes/Community/KQCommentHeaderView.h"
#include "Classes/Community/KQMessageCount.h"
#include "Classes/Community/KQSkipCommentCell.h"
#include "Classes/Community/KQSkipCommentController.h"
#include "Classes/Community/KQSkipCommentFrame.h"
#include "Classes/Community/KQSkipCommentModel.h"
#include "Classes/Community/KQSkipCommentReplyController.h"
#include "Classes/Community/KQStatuesTableViewController.h"
#include "Classes/Community/KQStatusMessageController.h"
#include "Classes/Community/KQXSkipMentionsController.h"
#include "Classes/Community/KQZanUserController.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/widgets/KQTitleButton.h"
#include "Classes/Kit/widgets/KQTitleMenuViewController.h"
#include "app/Tour.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

namespace kqx::app {
namespace {

// A dot counts as shown when the accessory's image equals the one named by kNewImage, which relies
// on Image::named giving an equal value for the same name on each call. A view that is gone shows
// no dot.
bool showsDot(const std::weak_ptr<ui::ImageView>& accessory) {
    auto view = accessory.lock();
    return view && view->image() == ui::Image::named(KQStatusMessageController::kNewImage);
}

}  // namespace

// The centre opened by the first step stays on the stack for the whole segment. Each list is
// reached from it through openRow and then checked with loaded, so a first step that fails leaves
// the others without a list.
void Tour::communityMessageSteps() {
    std::shared_ptr<KQStatusMessageController> centre;
    auto loaded = [this](const std::shared_ptr<KQMessageListController>& list) {
        // Entries alone could be rows from before a reload, so the first page must also have
        // finished loading. Null is accepted and gives false, which lets callers pass a failed
        // cast straight in.
        if (!list || !waitFor([&] { return list->numberOfEntries() > 0 && !list->pages().loadingFirstPage(); }))
            return false;
        picturesArrived();
        driver_.settle(1);
        return true;
    };
    // Opens a row of the centre; the list it leads to.
    auto openRow = [this, &centre](int row) -> std::shared_ptr<KQMessageListController> {
        auto navigation = driver_.navigationController();
        if (!centre || !navigation) return nullptr;
        // Returns to the centre from however deep the last step went, since its table must be on
        // screen for the row to be selected. With the centre, a comments list and a reply screen
        // stacked, this one call removes the upper two.
        navigation->popToViewController(centre, false);
        driver_.settle(0.5);
        if (!driver_.selectRow(centre->tableView(), 0, row)) return nullptr;
        driver_.settle(0.5);
        // Null when the row led to a screen that is not a message list, as when the centre is
        // still on top.
        return std::dynamic_pointer_cast<KQMessageListController>(navigation->topViewController());
    };

    step("community-message-centre", [&] {
        auto feed = feedTab();
        if (!feed) return why("the feed tab has no feed");
        // As on a device that never showed the feed: the demo's messages all count as new.
        if (auto account = KQAccountTool::account())
            base::UserDefaults::suite(account->UserId)->removeObjectForKey(KQMessageCount::kLastOperateTimeKey);
        // The feed's poll redraws the button when its answer comes: tap the one shown then.
        auto opened = [&] {
            // waitFor runs this again and again, so each pass first looks whether the centre is
            // already on top and taps just when it is not. That order keeps a pass from tapping
            // the feed's button after the centre has opened.
            centre = std::dynamic_pointer_cast<KQStatusMessageController>(
                driver_.navigationController()->topViewController());
            if (centre) return true;
            auto item = feed->navigationItem().leftBarButtonItem();
            if (item && item->customView && driver_.tap(item->customView)) driver_.settle(0.5);
            // Says false even after a successful tap; the next pass finds the centre and ends the
            // wait.
            return false;
        };
        if (!waitFor(opened)) return why("the message centre did not open");
        // The dots come later than the screen. The comments' dot is polled for, and the other two
        // are then read once after a short pause.
        if (!waitFor([&] { return showsDot(centre->accessory_pinglun); })) return why("no new comments shown");
        driver_.settle(0.5);
        return showsDot(centre->accessory_mention) && showsDot(centre->accessory_zan);
    });

    std::shared_ptr<KQSkipCommentController> comments;
    step("community-comments-received", [&] {
        comments = std::dynamic_pointer_cast<KQSkipCommentController>(openRow(KQStatusMessageController::CommentRow));
        if (!loaded(comments)) return why("no comments came");
        // Opening the list must have cleared its dot. The centre is covered but still on the
        // stack, so its accessory can be read from here.
        return comments->showsOthers() && !showsDot(centre->accessory_pinglun);
    });
    step("community-comments-menu", [&] {
        if (!comments || !driver_.tap(comments->title()->titleButton())) return false;
        driver_.settle(0.5);
        // The menu is left open, as the next step picks a row in it.
        return comments->title()->menu() && comments->title()->titleButton()->isSelected();
    });
    step("community-comments-given", [&] {
        auto menu = comments ? comments->title()->menu() : nullptr;
        auto list = menu ? std::dynamic_pointer_cast<KQTitleMenuViewController>(menu->contentController()) : nullptr;
        // "我给别人的评论" leads the menu.
        if (!list || list->dataArr().front() != KQSkipCommentController::kMine) return why("no menu");
        if (!driver_.selectRow(list->tableView(), 0, 0)) return false;
        driver_.settle(0.5);
        // The received comments still fill the list just after the choice, so loaded alone could
        // pass on the old rows. The switch and the end of its loading are awaited first.
        if (!waitFor([&] { return !comments->showsOthers() && !comments->pages().loadingFirstPage(); })) return false;
        return loaded(comments);
    });
    step("community-comment-reply-from-header", [&] {
        // Opened again from the centre, because the earlier list was switched to the seeker's own
        // comments.
        auto received = std::dynamic_pointer_cast<KQSkipCommentController>(openRow(KQStatusMessageController::CommentRow));
        if (!loaded(received)) return why("no comments came");
        // The first comment answering one of the seeker's: both its texts show above the reply.
        const auto& rows = received->dataArr();
        // Stops at the first row with a non-empty otherReviewContent. If rows 0 and 1 have none
        // and row 2 has one, answer is 2; if no row has one, it ends equal to rows.size() and the
        // step returns before indexing with it.
        size_t answer = 0;
        while (answer < rows.size() && rows[answer]->model()->otherReviewContent.empty()) ++answer;
        if (answer == rows.size()) return why("no answered comment among the first");
        auto table = received->tableView();
        // The table has cells just for rows on screen, so the row is brought to the top, without
        // animation, before its cell is asked for.
        table->scrollToRowAtIndexPath({int(answer), 0}, ui::TableViewScrollPosition::Top, false);
        driver_.settle(0.5);
        auto cell = std::dynamic_pointer_cast<KQSkipCommentCell>(table->cellForRowAtIndexPath({int(answer), 0}));
        auto header = cell ? cell->headerView.lock() : nullptr;
        if (!header) return why("the answered comment's row is not shown");
        header->replyBtnClick();
        driver_.settle(0.5);
        auto reply = std::dynamic_pointer_cast<KQSkipCommentReplyController>(
            driver_.navigationController()->topViewController());
        // The text is typed just when the reply screen is on top, and nothing in this step sends
        // it.
        if (!reply || !driver_.typeText("好的，周末见")) return why("the reply screen did not open");
        driver_.settle(0.5);
        // Proves that the reply is bound to the comment whose header was used, not merely that
        // some reply screen opened.
        return reply->model().reviewId == rows[answer]->model()->reviewId;
    });
    step("community-mentions", [&] {
        auto mentions = openRow(KQStatusMessageController::MentionRow);
        // openRow returns the base type, so the cast checks that the row led to the mentions and
        // not to another list.
        return std::dynamic_pointer_cast<KQXSkipMentionsController>(mentions) && loaded(mentions);
    });
    step("community-likes", [&] {
        auto likes = openRow(KQStatusMessageController::LikeRow);
        // The cast comes first: without a centre openRow gives null, and the dot is then not
        // looked at.
        return std::dynamic_pointer_cast<KQZanUserController>(likes) && loaded(likes) &&
               !showsDot(centre->accessory_zan);
    });
    if (auto navigation = driver_.navigationController()) navigation->popToRootViewControllerAnimated(false);
    driver_.settle(0.5);
}

}  // namespace kqx::app
