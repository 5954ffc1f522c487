// The tour's second community segment, for the signed-in seeker: the feed with its banner,
// another tag, more loaded, the reply bar up and the comment on top; the demo company's home
// page and the seeker's own; the collected statuses and a comment answered on the reply screen;
// a status composed with a link, three demo photos from the picker, two mentions from the
// chooser and tags, posted and first in the feed; a repost. For the seeker visitor: the feed
// filled, and composing asks for a login.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Classes/Community/KQChooseRemindController.h"
#include "Classes/Community/KQCollectedStatusController.h"
#include "Classes/Community/KQComposeStatusController.h"
#include "Classes/Community/KQHomePageToolBar.h"
#include "Classes/Community/KQNavTagsCollectionViewController.h"
#include "Classes/Community/KQPersonalHomePageController.h"
#include "Classes/Community/KQPersonalPageHeader.h"
#include "Classes/Community/KQReplyView.h"
#include "Classes/Community/KQSelectStatusTagsViewController.h"
#include "Classes/Community/KQSkipCommentReplyController.h"
#include "Classes/Community/KQStatuesTableViewController.h"
#include "Classes/Community/KQStatusCell.h"
#include "Classes/Community/KQStatusFrame.h"
#include "Classes/Community/KQStatusList.h"
#include "Classes/Community/KQStatusModel.h"
#include "Classes/Community/KQStatusToolBar.h"
#include "Classes/Community/KQTagsManageViewController.h"
#include "Classes/Community/KQZhuanFaController.h"
#include "Classes/Community/StatusUtil.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "app/Tour.h"
#include "platform/device/PhotoPickerViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace kqx::app {
namespace {

// The feed tab, whose navigation the community's screens are pushed on.
constexpr size_t kFeedTourTab = 3;
// Compared as text with the author ids of feed rows and with the home page's user, so it decides
// what counts as the seeker's own in the home-page, first-in-feed and repost steps.
constexpr const char* kFeedTourSeekerId = "238514";
// The demo photos the compose step ticks in the picker's camera roll.
constexpr const char* kFeedTourPhotos[] = {"ring_01.jpg", "necklace_02.jpg", "ear_03.jpg"};
// The seeker's own status a comment of which the reply screen answers.
constexpr const char* kFeedTourAnsweredStatusId = "9101";
// The tags whose feeds the tour shows: 珠宝资讯, which the composed status carries, and 设计灵感,
// whose statuses fill more than a page.
constexpr const char* kFeedTourNewsTag = "2";
// The step that loads more waits until the row count grows, so this tag must keep more statuses
// than one page holds, or that wait cannot succeed.
constexpr const char* kFeedTourDesignTag = "8";

// The id is set before the page is handed to pushOnTab, so the page already knows whose home it is
// when its view comes up.
std::shared_ptr<KQPersonalHomePageController> homePageOf(const std::string& userId) {
    auto page = std::make_shared<KQPersonalHomePageController>();
    page->setHomeID(userId);
    return page;
}

// The picker sits on top of a navigation controller that the screen presents. The result is null
// when nothing is presented or when something other than the picker is on top. The pointer owns
// nothing: use it only while the picker is still presented, and look it up again in a later step.
device::PhotoPickerViewController* shownPhotoPicker(ui::ViewController& screen) {
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(screen.presentedViewController());
    return navigation
               ? dynamic_cast<device::PhotoPickerViewController*>(navigation->topViewController().get())
               : nullptr;
}

// Feed rows all sit in section 0 here. The result is null when the feed has no table or when the
// row yields no cell of this type, so callers test it before reaching for the toolbar.
std::shared_ptr<KQStatusCell> feedTourCell(KQStatuesTableViewController& feed, int row) {
    auto table = feed.tableView();
    return table ? std::dynamic_pointer_cast<KQStatusCell>(
                       table->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)))
                 : nullptr;
}

// The strip's tag of that id chosen, and its first page in.
bool chooseFeedTourTag(ui::testing::Driver& driver, KQStatuesTableViewController& feed,
                       const std::string& tagId,
                       const std::function<bool(const std::function<bool()>&)>& waitFor) {
    // The wait comes in as a function because Tour's waitFor is a member that this free function
    // cannot call itself.
    auto tags = feed.navTagsCollectionViewController();
    if (!tags) return false;
    // The position in data doubles as the item index in section 0 of the strip, so the tag is
    // found by id and then tapped by position. This keeps working when the strip's order changes.
    for (size_t i = 0; i < tags->data.size(); ++i) {
        if (tags->data[i].TagId != tagId) continue;
        // A tag that is already chosen is not tapped again; the function then only waits for its
        // rows. An empty selection differs from the id and so leads to a tap.
        if (feed.selectedTagId() != tagId && !driver.selectItem(tags->collectionView(), 0, int(i)))
            return false;
        // Both halves are needed: rows alone could still be those of the tag shown before, and a
        // finished load alone could have brought nothing.
        return waitFor(
            [&] { return feed.statuses().numberOfRows() > 0 && !feed.pages().loadingFirstPage(); });
    }
    // No tag on the strip has this id.
    return false;
}

}  // namespace

// Brings the walk to the feed from wherever the last step left it. Popping to the root discards
// whatever screen is pushed on this tab, so a step that continues on a pushed screen must not call
// this; the compose steps in between take the top screen instead.
std::shared_ptr<KQStatuesTableViewController> Tour::feedTab() {
    if (!selectTab(kFeedTourTab)) return nullptr;
    auto navigation = driver_.navigationController();
    if (!navigation) return nullptr;
    navigation->popToRootViewControllerAnimated(false);
    driver_.settle(0.5);
    return std::dynamic_pointer_cast<KQStatuesTableViewController>(navigation->topViewController());
}

// The order matters. The list steps leave the feed on the design tag, the compose steps then
// switch it to the news tag, and reordering the strip goes last because an earlier step picks its
// second tag by position.
void Tour::communityFeedSteps() {
    communityFeedListSteps();
    communityHomePageSteps();
    communityCollectedStep();
    communityReplyScreenStep();
    communityComposeSteps();
    communityRepostStep();
    communityTagsReorderedStep();
}

void Tour::communityFeedListSteps() {
    // Wraps the member waitFor in the shape that chooseFeedTourTag takes.
    const auto waitForAnswer = [this](const std::function<bool()>& condition) { return waitFor(condition); };
    // Shared by the steps below, which carry on from each other's state on the same screen. It
    // stays null when the first step finds no feed, so the later ones test it before use.
    std::shared_ptr<KQStatuesTableViewController> feed;
    // An edit menu left from the conversations would cover the feed.
    ui::MenuController::sharedMenuController().setMenuVisible(false);
    step("community-feed", [&] {
        feed = feedTab();
        if (!feed) return why("the feed tab has no feed");
        if (!waitFor([&] { return feed->statuses().numberOfRows() > 0; })) return why("no statuses came");
        // The result is dropped on purpose of the check that follows: the step gives pictures a
        // chance to load but does not fail over a missing one.
        picturesArrived();
        driver_.settle(1);
        return feed->adView() != nullptr && feed->selectedTagId().has_value();
    });
    step("community-feed-other-tag", [&] {
        auto tags = feed ? feed->navTagsCollectionViewController() : nullptr;
        if (!tags || tags->data.size() < 2) return why("fewer than two tags");
        // Copied before the tap, since the last check compares the selection after it with the one
        // before. No selection counts as an empty id.
        const std::string before = feed->selectedTagId().value_or("");
        // Item 1 is the second tag, which is why fewer than two tags end the step above.
        if (!driver_.selectItem(tags->collectionView(), 0, 1)) return false;
        driver_.settle(0.5);
        if (!waitFor(
                [&] { return feed->statuses().numberOfRows() > 0 && !feed->pages().loadingFirstPage(); }))
            return why("the tag's statuses did not come");
        picturesArrived();
        driver_.settle(1);
        return feed->selectedTagId() != before;
    });
    step("community-feed-more", [&] {
        // The design tag, whose statuses fill more than a page.
        if (!feed || !chooseFeedTourTag(driver_, *feed, kFeedTourDesignTag, waitForAnswer))
            return why("the design tag's statuses did not come");
        // Taken before the footer starts, as the wait below measures growth against it.
        const int before = feed->statuses().numberOfRows();
        auto table = feed->tableView();
        table->refreshFooter()->beginRefreshing();
        // loadingMore is also false before a load has begun, so the row count has to have grown as
        // well. With 10 rows before, an eleventh must be there.
        if (!waitFor(
                [&] { return !feed->pages().loadingMore() && feed->statuses().numberOfRows() > before; }))
            return why("the next page did not come");
        driver_.settle(0.5);
        // Rows count from 0, so the last one is the count less one: 18 rows put row 17 at the
        // bottom edge, which brings the newly loaded statuses into view.
        table->scrollToRowAtIndexPath(ui::IndexPath::forRow(feed->statuses().numberOfRows() - 1, 0),
                                      ui::TableViewScrollPosition::Bottom, false);
        picturesArrived();
        driver_.settle(1);
        return true;
    });
    step("community-feed-reply-bar", [&] {
        auto table = feed ? feed->tableView() : nullptr;
        if (!table) return false;
        // The step before left the table at its last row; the first row has to be back on screen
        // for its comment button to be tapped.
        table->setContentOffset({0, 0}, false);
        driver_.settle(0.5);
        auto cell = feedTourCell(*feed, 0);
        // The cell's toolbar and the toolbar's button are held through weak pointers; locking
        // gives a strong one to tap.
        auto comment = cell ? cell->toolbar.lock()->commentBtn.lock() : nullptr;
        if (!comment || !driver_.tap(comment)) return why("no comment button on the first row");
        driver_.settle(1);
        auto bar = feed->statuses().replyView();
        // The bar is left open with its text view focused, and the next step types into it without
        // tapping first.
        return bar && bar->textView.lock()->isFirstResponder() && feed->view()->window()->isKeyboardVisible();
    });
    step("community-feed-commented", [&] {
        auto bar = feed ? feed->statuses().replyView() : nullptr;
        if (!bar || !driver_.typeText("款式很新，周末去店里看看")) return false;
        // Fetched before sending, so the wait below watches the status that was answered whatever
        // the bar holds afterwards.
        auto status = bar->model();
        bar->sendBtnClick();
        // The comment must arrive at the front of the status's review list. Only the end of its
        // text is compared, so something placed ahead of the typed words does not matter.
        if (!waitFor([&] {
                return status && !status->TOPReviewList.empty() &&
                       status->TOPReviewList.front().Content.ends_with("款式很新，周末去店里看看");
            }))
            return why("the comment did not come back");
        driver_.settle(1);
        return !feed->view()->window()->isKeyboardVisible();
    });
}

void Tour::communityCollectedStep() {
    step("community-collected", [&] {
        // As the status messages' fifth row opens it.
        auto collected = std::make_shared<KQCollectedStatusController>();
        if (!pushOnMeTab(collected)) return false;
        if (!waitFor([&] { return !collected->statusFrames().empty(); }))
            return why("nothing collected came");
        picturesArrived();
        driver_.settle(1);
        return driver_.hasText(KQCollectedStatusController::kTitle);
    });
    // Outside the step, so the pushed screen is left even when the step returned early.
    if (auto navigation = driver_.navigationController()) navigation->popToRootViewControllerAnimated(false);
    driver_.settle(0.5);
}

void Tour::communityHomePageSteps() {
    // The same checks run for both users; only the expected toolbar differs.
    for (const auto& [name, userId] : {std::pair{"community-home-company", kDemoCompanyId},
                                       std::pair{"community-home-own", kFeedTourSeekerId}}) {
        // The id is captured as a std::string so that the comparisons with the constants inside
        // compare characters and not pointer addresses.
        step(name, [&, userId = std::string(userId)] {
            auto page = homePageOf(userId);
            if (!pushOnTab(kFeedTourTab, page)) return false;
            // The header view can exist before its model does, and the checks below read the
            // user's id from that model, so both are awaited.
            if (!waitFor([&] { return page->pageHeaderView() && page->pageHeaderView()->model(); }))
                return why("the home page did not load");
            picturesArrived();
            driver_.settle(1);
            const bool own = userId == kFeedTourSeekerId;
            // The toolbar is expected on another user's page and absent on the seeker's own: for
            // the company own is false and the toolbar must exist, for the seeker own is true and
            // it must be null.
            return !page->statusFrames().empty() && (page->toolBar() == nullptr) == own &&
                   page->pageHeaderView()->model()->userId == userId;
        });
        if (auto navigation = driver_.navigationController())
            navigation->popToRootViewControllerAnimated(false);
        driver_.settle(0.5);
    }
}

void Tour::communityReplyScreenStep() {
    step("community-comment-reply", [&] {
        // As the comment messages open it: the company's comment on the seeker's status.
        KQSkipCommentModel comment;
        comment.reviewId = 9101001;
        comment.fromUserId = kDemoCompanyId;
        comment.fromUserName = "金辉珠宝";
        comment.reviewContent = "恭喜！";
        // Both ids name the same status, the one the comment stands under.
        comment.dynamicId = kFeedTourAnsweredStatusId;
        comment.sourceDynamicId = kFeedTourAnsweredStatusId;
        comment.dynamicType = "4";
        comment.isOtherComment = true;
        auto screen = std::make_shared<KQSkipCommentReplyController>();
        // The comment is set before the screen is pushed, so the screen has it when it appears.
        screen->setModel(comment);
        if (!pushOnMeTab(screen)) return false;
        // Nothing is tapped first: the screen itself must have put the focus in its text field, or
        // the typing fails.
        if (!driver_.typeText("谢谢，下周入职")) return why("the reply does not take text");
        driver_.settle(0.5);
        // The typed reply has seven characters, with the full-width comma counted as one.
        return screen->wordCount.lock()->text() == "7/140";
    });
    if (auto navigation = driver_.navigationController()) navigation->popToRootViewControllerAnimated(false);
    driver_.settle(0.5);
}

// These steps form one chain: each starts on the screen the previous one left open, and compose
// keeps the composing screen reachable while the picker and the choosers cover it. A step that
// fails therefore makes those after it return early.
void Tour::communityComposeSteps() {
    std::shared_ptr<KQComposeStatusController> compose;
    step("community-compose", [&] {
        auto feed = feedTab();
        auto button = feed ? feed->sendStatusButton() : nullptr;
        if (!button || !driver_.tap(button)) return why("no compose button on the feed");
        driver_.settle(1);
        compose = std::dynamic_pointer_cast<KQComposeStatusController>(
            driver_.navigationController()->topViewController());
        if (!compose) return why("the compose screen did not open");
        auto text = compose->placeHolderTextView.lock();
        if (!text || !driver_.tap(text) || !driver_.typeText("新款古法金手镯到店，欢迎来看")) return false;
        auto link = compose->url.lock();
        if (!link || !driver_.tap(link) || !driver_.typeText("www.jinhui-jewelry.cn/new")) return false;
        compose->finishInput();
        driver_.settle(0.5);
        // Only the status text counts: nine characters, the comma and four more make 14. The link
        // typed into its own field adds nothing.
        return compose->charaCount.lock()->text() == "14/140";
    });
    step("community-compose-photo-picker", [&] {
        // The library is filled before the photo button opens the picker, so the demo photos are
        // there to be listed.
        if (!compose || !fillPhotoLibrary()) return why("no demo photos in the library");
        if (!driver_.tap(compose->PhotoBtn[0])) return false;
        driver_.settle(1);
        auto* picker = shownPhotoPicker(*compose);
        if (!picker) return why("no photo picker");
        for (const char* photo : kFeedTourPhotos) {
            // Thumbnails are found by accessibility label, which has to equal the photo's file
            // name.
            auto thumbnail = driver_.findByAccessibilityLabel(photo);
            if (!thumbnail || !driver_.tap(thumbnail)) return why(std::string("no thumbnail ") + photo);
        }
        driver_.settle(0.5);
        return picker->selectedAssets().size() == 3;
    });
    step("community-compose-mention-chooser", [&] {
        // Looked up anew, as the previous step kept its pointer to itself. After done() the picker
        // is on its way out and the pointer is not used again.
        auto* picker = compose ? shownPhotoPicker(*compose) : nullptr;
        if (!picker) return false;
        picker->done();
        driver_.settle(1);
        if (compose->photosArray().size() != 3) return why("the photos did not come back");
        compose->chooseReminder();
        driver_.settle(1);
        auto chooser = std::dynamic_pointer_cast<KQChooseRemindController>(
            driver_.navigationController()->topViewController());
        // Two friends are awaited because rows 0 and 1 are both ticked below.
        if (!chooser || !waitFor([&] { return chooser->dataArrP().size() >= 2; }))
            return why("no friends listed");
        auto table = chooser->tableView.lock();
        for (int row : {0, 1})
            if (!driver_.selectRow(table, 0, row)) return why("a friend's row does not take a tap");
        driver_.settle(0.5);
        return chooser->selectedCount() == 2 && driver_.hasText("确定(2/10)") &&
               (picturesArrived() || why("the friends' portraits did not come"));
    });
    step("community-compose-tag-chooser", [&] {
        auto chooser = std::dynamic_pointer_cast<KQChooseRemindController>(
            driver_.navigationController()->topViewController());
        if (!chooser) return false;
        // Confirming closes the chooser and must settle before the tag screen opens from the
        // composing screen.
        chooser->comfirm();
        driver_.settle(1);
        compose->selectTags();
        driver_.settle(1);
        auto tags = std::dynamic_pointer_cast<KQSelectStatusTagsViewController>(
            driver_.navigationController()->topViewController());
        if (!tags || !waitFor([&] { return !tags->data.empty(); })) return why("no tags to choose");
        driver_.settle(0.5);
        for (size_t i = 0; i < tags->data.size(); ++i) {
            const std::string& id = tags->data[i].TagId;
            // Tags are picked by id, so their order on the screen does not matter.
            if ((id == kFeedTourNewsTag || id == "4") &&
                !driver_.selectItem(tags->tagsCollectionView(), 0, int(i)))
                return why("a tag does not take a tap");
        }
        driver_.settle(0.5);
        // Counted from the model and not from the taps: a missing tag, or another one already
        // selected, makes the total differ from 2.
        int chosen = 0;
        for (const auto& tag : tags->data) chosen += tag.isSelected ? 1 : 0;
        return chosen == 2;
    });
    step("community-compose-filled", [&] {
        auto tags = std::dynamic_pointer_cast<KQSelectStatusTagsViewController>(
            driver_.navigationController()->topViewController());
        if (!tags) return false;
        tags->ok();
        driver_.settle(1);
        // The two chosen ids, 2 and 4, add up to 6. A comma in the joined user ids shows that more
        // than one mention came back from the chooser.
        return topScreenClassName() == "KQComposeStatusController" && compose->tagsId() == 6 &&
               StatusUtil::beRemindUserId(compose->iconBtn).find(',') != std::string::npos &&
               compose->nameMutableArr().size() == 3;
    });
    step("community-compose-posted", [&] {
        if (!compose || !driver_.tapText("发送")) return false;
        if (!waitFor([&] { return driver_.topmostAlertView() != nullptr; }))
            return why("no answer to the post");
        driver_.settle(0.5);
        return driver_.hasText(KQComposeStatusController::kSentText);
    });
    // Pressed after the step has ended, because the step's own check needs the alert's text on
    // screen.
    driver_.pressAlertButton(KQComposeStatusController::kAlertButton);
    driver_.settle(1);
    step("community-compose-first-in-feed", [&] {
        // It leads the feeds of its tags.
        auto feed = feedTab();
        const auto waitForAnswer = [this](const std::function<bool()>& condition) {
            return waitFor(condition);
        };
        // The list steps left the feed on the design tag, so this is a real switch of tags and not
        // the shortcut for one already chosen.
        if (!feed || !chooseFeedTourTag(driver_, *feed, kFeedTourNewsTag, waitForAnswer))
            return why("the news tag's statuses did not come");
        feed->tableView()->setContentOffset({0, 0}, false);
        picturesArrived();
        driver_.settle(1);
        // The author and the three photos together identify the status just posted. The pointer is
        // tested first, as row 0 may have no status.
        auto first = feed->statuses().statusAt(0);
        return first && first->UserId == kFeedTourSeekerId && first->DynamicPic.size() == 3;
    });
}

void Tour::communityRepostStep() {
    step("community-repost", [&] {
        auto feed = feedTab();
        if (!feed) return false;
        // Another user's status, as its row's repost button opens it.
        std::optional<int> row;
        // Stops at the first match, since row then holds a value. If the seeker's new post leads
        // at row 0 and someone else's follows, row becomes 1.
        for (int i = 0; i < feed->statuses().numberOfRows() && !row; ++i)
            if (feed->statuses().statusAt(i)->UserId != kFeedTourSeekerId) row = i;
        if (!row) return why("no status of another user in the feed");
        feed->tableView()->scrollToRowAtIndexPath(ui::IndexPath::forRow(*row, 0),
                                                  ui::TableViewScrollPosition::Top, false);
        driver_.settle(0.5);
        auto cell = feedTourCell(*feed, *row);
        auto repost = cell ? cell->toolbar.lock()->zhuanfaBtn.lock() : nullptr;
        if (!repost || !driver_.tap(repost)) return why("no repost button");
        driver_.settle(1);
        auto screen = std::dynamic_pointer_cast<KQZhuanFaController>(
            driver_.navigationController()->topViewController());
        if (!screen) return why("the repost screen did not open");
        auto text = screen->textView.lock();
        // Tapped only when the screen has not focused the text view by itself.
        if (!text || (!text->isFirstResponder() && !driver_.tap(text))) return false;
        if (!driver_.typeText("很漂亮，转给大家看看")) return why("the repost does not take text");
        // The tag is handed over directly, without going through the tag chooser; 2 is the id of
        // the news tag.
        screen->setTags(2, "珠宝资讯");
        driver_.settle(0.5);
        // Three characters, the comma and six more make 10.
        return screen->charaCount.lock()->text() == "10/140";
    });
    step("community-repost-sent", [&] {
        if (!driver_.tapText("发送")) return false;
        // Success shows as the return to the feed: a repost screen still on top when the wait ends
        // counts as a failure.
        if (!waitFor([&] { return topScreenClassName() == "KQStatuesTableViewController"; }))
            return why("the repost screen stayed");
        driver_.settle(1);
        return true;
    });
    if (auto navigation = driver_.navigationController()) navigation->popToRootViewControllerAnimated(false);
    driver_.settle(0.5);
}

void Tour::communityTagsReorderedStep() {
    std::shared_ptr<KQTagsManageViewController> manage;
    step("community-tags-reordered", [&] {
        auto feed = feedTab();
        if (!feed) return false;
        feed->goTagsManage();
        driver_.settle(1);
        manage = std::dynamic_pointer_cast<KQTagsManageViewController>(
            driver_.navigationController()->topViewController());
        // Two groups are expected, and group 0 holds the seeker's own tags, which are the ones
        // dragged here.
        if (!manage || !waitFor([&] { return manage->data().size() == 2 && manage->data()[0].size() >= 3; }))
            return why("the tags did not come");
        driver_.settle(0.5);
        // The last own tag dragged before the one ahead of it.
        const int last = int(manage->data()[0].size()) - 1;
        // A copy of the id, because the drag changes which tag sits at this position.
        const std::string moved = manage->data()[0][size_t(last)].TagId;
        auto collection = manage->tagsCollectionView();
        auto carried = collection->cellForItemAtIndexPath(ui::IndexPath::forItem(last, 0));
        auto target = collection->cellForItemAtIndexPath(ui::IndexPath::forItem(last - 1, 0));
        if (!carried || !target) return false;
        // The centre of the target cell, converted with a null view to window coordinates, as in
        // UIKit, since the drag crosses from one cell to another.
        const ui::Point drop = target->convertPointToView(
            {target->bounds().width() / 2, target->bounds().height() / 2}, nullptr);
        if (!driver_.pressAndSlide(carried, drop, 0.6)) return why("the tag did not move");
        driver_.settle(1);
        // With five tags, the one at index 4 is dropped on index 3 and must be found at index 3
        // afterwards.
        return manage->data()[0][size_t(last - 1)].TagId == moved;
    });
    step("community-tags-saved", [&] {
        if (!manage) return false;
        manage->saveTags();
        // Saving is expected to close tag management by itself and uncover the feed.
        if (!waitFor([&] { return topScreenClassName() == "KQStatuesTableViewController"; }))
            return why("tag management stayed");
        driver_.settle(1);
        return true;
    });
    if (auto navigation = driver_.navigationController()) navigation->popToRootViewControllerAnimated(false);
    driver_.settle(0.5);
}

void Tour::visitorFeedSteps() {
    step("seeker-visitor-feed", [&] {
        auto feed = feedTab();
        if (!feed) return why("the feed tab has no feed");
        if (!waitFor([&] { return feed->statuses().numberOfRows() > 0; })) return why("no statuses came");
        picturesArrived();
        driver_.settle(1);
        return true;
    });
    step("seeker-visitor-compose-login", [&] {
        auto feed = feedTab();
        auto button = feed ? feed->sendStatusButton() : nullptr;
        if (!button || !driver_.tap(button)) return why("no compose button on the feed");
        driver_.settle(1.5);
        // A visitor's tap on the same button must lead to the login screen in place of the
        // composing screen.
        return topScreenClassName() == "KQLoginViewController";
    });
    // Leaves the feed tab at its root again for whatever the walk does next, also when a step
    // above gave up early.
    if (auto navigation = driver_.navigationController()) navigation->popToRootViewControllerAnimated(false);
    driver_.settle(1);
}

}  // namespace kqx::app
