// The tour's first community segment: a status of the demo feed on its detail page, pushed on
// the feed tab as the feed will open it, liked, its menu, the share sheet, a photo in the
// browser and a mention's home page; for the seeker visitor, the menu with sharing alone.
#include "app/Tour.h"

#include "Classes/Community/KQPersonalHomePageController.h"
#include "Classes/Community/KQPersonalPageHeader.h"
#include "Classes/Community/KQSpecial.h"
#include "Classes/Community/KQStatusDetailCell.h"
#include "Classes/Community/KQStatusDetailController.h"
#include "Classes/Community/KQStatusHeadView.h"
#include "Classes/Community/KQStatusModel.h"
#include "Classes/Community/KQStatusPhotoView.h"
#include "Classes/Community/KQStatusTextView.h"
#include "Classes/Community/KQStatusToolBar.h"
#include "platform/kits/Share.h"
#include "platform/kits/ShareSheetView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhotoBrowser.h"
#include "platform/ui/TableView.h"

namespace kqx::app {
namespace {

// The feed tab, whose navigation the detail page is pushed on.
constexpr size_t kFeedTab = 3;
// A company's status of the demo feed with photos, a repost of the seeker's status with its
// photos, likes and comments, and the seeker's mention.
constexpr const char* kTourStatusId = "9106";
// The demo company's own status, for the visitor.
constexpr const char* kTourVisitorStatusId = "9102";

// Both ids are set alike before the page is returned, so they are in place when the caller pushes
// it.
std::shared_ptr<KQStatusDetailController> statusPage(const std::string& id) {
    auto page = std::make_shared<KQStatusDetailController>();
    page->setStatusID(id);
    page->setSourceDynamicId(id);
    return page;
}

// The status is row 0 of section 0. The result is null when the table is missing, when that row
// has no cell, as after scrolling it away, or when the cell is of another class. Steps call this
// again instead of keeping a cell, since the table may replace it.
std::shared_ptr<KQStatusDetailCell> statusCellOf(KQStatusDetailController& page) {
    auto table = page.tableView();
    return table ? std::dynamic_pointer_cast<KQStatusDetailCell>(
                       table->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)))
                 : nullptr;
}

}  // namespace

// One page serves all these steps, and their order counts: the like follows the scroll, the menu
// needs the scroll undone, the share sheet is opened from the menu left open, and the mention is
// tapped last because it leaves the page.
void Tour::communityStatusSteps() {
    std::shared_ptr<KQStatusDetailController> page;
    step("community-status-detail", [&] {
        page = statusPage(kTourStatusId);
        if (!pushOnTab(kFeedTab, page)) return false;
        // The status is null until its answer comes; the cell is looked at after that, once the
        // layout and pictures have settled.
        if (!waitFor([&] { return page->status() != nullptr; })) return why("the status did not load");
        driver_.settle(1);
        picturesArrived();
        driver_.settle(0.5);
        auto cell = statusCellOf(*page);
        // The chosen demo status must keep both a repost and photos, since hiding either view
        // fails the step.
        return cell && driver_.hasText(KQStatusDetailController::kTitle) &&
               !cell->retweetView.lock()->isHidden() && !cell->photosView.lock()->isHidden();
    });
    step("community-status-scrolled", [&] {
        auto table = page ? page->tableView() : nullptr;
        if (!table || !driver_.scroll(table, 220)) return false;
        driver_.settle(1);
        // An offset above 0 shows that the page really moved, which needs content taller than the
        // table.
        return table->contentOffset().y > 0;
    });
    step("community-status-liked", [&] {
        auto cell = page ? statusCellOf(*page) : nullptr;
        auto like = cell ? cell->toolbar.lock()->zanBtn.lock() : nullptr;
        // IsWatch is text, and "True" means liked. A status liked beforehand is refused, because
        // the tap could then not show the change to liked.
        if (!like || page->status()->IsWatch == "True") return why("no like button, or liked already");
        if (!driver_.tap(like)) return false;
        driver_.settle(1);
        // The cell is fetched again, as the like may have redrawn the row. The model and the
        // button must agree, so neither an unsaved highlight nor an undrawn change passes.
        cell = statusCellOf(*page);
        return page->status()->IsWatch == "True" && cell && cell->toolbar.lock()->zanBtn.lock()->isSelected();
    });
    step("community-status-menu", [&] {
        // Back to the head row, where the menu is.
        if (auto table = page ? page->tableView() : nullptr) table->setContentOffset({0, 0}, false);
        driver_.settle(0.5);
        auto cell = page ? statusCellOf(*page) : nullptr;
        auto menu = cell ? cell->headerView.lock()->menuBtn.lock() : nullptr;
        if (!menu || !driver_.tap(menu)) return false;
        driver_.settle(1);
        // The menu stays open on purpose: the next step presses its share entry.
        return driver_.hasText("添加关注") && driver_.hasText("分享");
    });
    step("community-status-share-sheet", [&] {
        if (!driver_.pressAlertButton("分享")) return false;
        driver_.settle(1);
        // Asks both the share kit for its sheet and the screen for the sheet's title, so a sheet
        // that exists but is not drawn fails.
        return kits::Share::shared().presentedSheetView() != nullptr &&
               driver_.hasText(kits::ShareSheetView::kTitle);
    });
    // Closes the sheet outside the step, so that the photo tapped next is not covered.
    driver_.tapText(kits::ShareSheetView::kCancelTitle);
    driver_.settle(0.5);
    step("community-status-photo-browser", [&] {
        auto cell = page ? statusCellOf(*page) : nullptr;
        auto photos = cell ? cell->photosView.lock() : nullptr;
        // The second photo is the one tapped, so index 1 must exist.
        if (!photos || photos->subviews().size() < 2) return why("fewer than two photos");
        if (!driver_.tap(photos->subviews()[1])) return false;
        driver_.settle(1);
        auto browser = ui::PhotoBrowser::showing();
        if (!browser) return why("no photo browser");
        picturesArrived();
        driver_.settle(0.5);
        // The browser must open at the tapped photo: subviews()[1] has to give index 1 and the
        // address in DynamicPic[1]. One that opened at the first photo whatever was tapped would
        // report 0 and fail.
        return browser->currentImageIndex == 1 && browser->currentImageURL() == page->status()->DynamicPic[1];
    });
    // Runs whether or not the step passed, so no browser stays over the page when the mention is
    // tapped.
    if (auto browser = ui::PhotoBrowser::showing()) browser->dismiss();
    driver_.settle(0.5);
    step("community-status-mention-page", [&] {
        auto cell = page ? statusCellOf(*page) : nullptr;
        auto text = cell ? cell->contentTextView.lock() : nullptr;
        if (!text || !text->attributedText()) return false;
        // Comes before the runs are read, because the tap point is taken from the rects they
        // carry.
        text->setupSpecialRects();
        const auto runs = specialsOfText(*text->attributedText());
        if (runs.empty() || runs.front()->rects.empty()) return why("no mention to tap");
        // The rect is in the text view's coordinates, while the tap is given in the window's,
        // which is what the null view stands for. With the text view at (12, 200) in the window, a
        // rect at (30, 4) of 60 by 20 becomes (42, 204) and is tapped at its middle, (72, 214).
        const ui::Rect run = text->convertRectToView(runs.front()->rects.front(), nullptr);
        if (!driver_.tapAt({run.midX(), run.midY()})) return false;
        // The page is pushed a moment after the tap, then asks for its owner and statuses.
        std::shared_ptr<KQPersonalHomePageController> home;
        if (!waitFor([&] {
                // Looked up anew on each poll, since the page is not there at first. The last poll
                // leaves it in home for the checks after the wait.
                home = topScreen<KQPersonalHomePageController>();
                auto header = home ? home->pageHeaderView() : nullptr;
                return header && header->model();
            }))
            return why("the mentioned user's page did not load");
        driver_.settle(1);
        picturesArrived();
        driver_.settle(0.5);
        // The id shows that the tap led to the right user, and the name that the header was filled
        // with that user's data.
        return home->homeID() == "238514" && home->pageHeaderView()->name.lock()->text() == "林晓雨";
    });
    if (auto navigation = driver_.navigationController()) navigation->popToRootViewControllerAnimated(false);
    driver_.settle(1);
}

// Uses a page of its own and needs nothing from the steps above, so it can run for a visitor who
// is not signed in.
void Tour::visitorStatusMenuStep() {
    step("seeker-visitor-status-menu", [&] {
        auto page = statusPage(kTourVisitorStatusId);
        if (!pushOnTab(kFeedTab, page)) return false;
        if (!waitFor([&] { return page->status() != nullptr; })) return why("the status did not load");
        driver_.settle(1);
        picturesArrived();
        auto cell = statusCellOf(*page);
        auto menu = cell ? cell->headerView.lock()->menuBtn.lock() : nullptr;
        if (!menu || !driver_.tap(menu)) return false;
        driver_.settle(1);
        const auto titles = driver_.alertButtonTitles();
        // Compares the whole list, its order included: a follow entry besides sharing and cancel
        // would make three titles and fail.
        return titles == std::vector<std::string>{"分享", "取消"};
    });
    // Closes the menu before the page under it is popped, also when the step returned early.
    driver_.pressAlertButton("取消");
    if (auto navigation = driver_.navigationController()) navigation->popToRootViewControllerAnimated(false);
    driver_.settle(1);
}

}  // namespace kqx::app
