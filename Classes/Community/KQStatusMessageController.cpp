#include "Classes/Community/KQStatusMessageController.h"

#include <memory>

#include "Classes/Community/KQCollectedStatusController.h"
#include "Classes/Community/KQMessageCount.h"
#include "Classes/Community/KQShieldUsersController.h"
#include "Classes/Community/KQSkipCommentController.h"
#include "Classes/Community/KQXSkipMentionsController.h"
#include "Classes/Community/KQZanUserController.h"
#include "Classes/Kit/models/KQUnreadMessagesCount.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace {

std::shared_ptr<ui::TableViewCell> messageRow(const std::string& caption, const std::string& segue = {}) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default);
    cell->textLabel()->setText(caption);
    cell->segueIdentifier = segue;
    return cell;
}

// The accessory the counts change: an image view the size of the two images.
std::shared_ptr<ui::ImageView> countAccessory(ui::TableViewCell& cell, const char* outlet) {
    auto accessory = std::make_shared<ui::ImageView>(ui::Image::named(KQStatusMessageController::kPlainImage));
    accessory->setFrame(ui::Rect::make(0, 0, 16, 16));
    accessory->setAccessibilityLabel(outlet);
    cell.setAccessoryView(accessory);
    return accessory;
}

void showImage(const std::weak_ptr<ui::ImageView>& accessory, bool fresh) {
    if (auto view = accessory.lock())
        view->setImage(ui::Image::named(fresh ? KQStatusMessageController::kNewImage
                                              : KQStatusMessageController::kPlainImage));
}

}  // namespace

void KQStatusMessageController::registerScene() {
    ui::Storyboard::registerScene(kStoryboard, kScene, [] { return std::make_shared<KQStatusMessageController>(); });
    KQXSkipMentionsController::registerScene(kStoryboard);
    KQSkipCommentController::registerScene(kStoryboard);
    KQZanUserController::registerScene(kStoryboard);
    for (const char* scene : {KQXSkipMentionsController::kScene, KQSkipCommentController::kScene,
                              KQZanUserController::kScene, KQShieldUsersController::kScene})
        ui::Storyboard::registerSegue(kStoryboard, scene, scene);
}

KQStatusMessageController::KQStatusMessageController() : ui::TableViewController(ui::TableViewStyle::Grouped) {}

void KQStatusMessageController::viewDidLoad() {
    setTitle(kTitle);
    auto table = tableView();
    table->setAccessibilityLabel("tableView");
    table->rowHeight = kRowHeight;
    addStaticSection();
    auto mentions = addStaticCell(messageRow("提到我的", KQXSkipMentionsController::kScene));
    accessory_mention = countAccessory(*mentions, "accessory_mention");
    auto comments = addStaticCell(messageRow("评论", KQSkipCommentController::kScene));
    accessory_pinglun = countAccessory(*comments, "accessory_pinglun");
    auto likes = addStaticCell(messageRow("赞", KQZanUserController::kScene));
    accessory_zan = countAccessory(*likes, "accessory_zan");
    countAccessory(*addStaticCell(messageRow("屏蔽的人", KQShieldUsersController::kScene)), "accessory_shield");
    countAccessory(*addStaticCell(messageRow("我的收藏")), "accessory_collect");
    setupUnreadCount();
}

void KQStatusMessageController::setupUnreadCount() {
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    KQMessageCount::request([weakSelf](const KQMessageCount& counts) {
        if (auto self = std::static_pointer_cast<KQStatusMessageController>(weakSelf.lock()))
            self->showCounts(counts);
        KQUnreadMessagesCount::shareInstance().setDynamicCount(counts.feedCount());
    });
}

void KQStatusMessageController::showCounts(const KQMessageCount& counts) {
    mentionNum_ = counts.newRemindCount;
    pinglunNum_ = counts.newReviewCount;
    zanNum_ = counts.newWatchTopCount;
    showImage(accessory_mention, mentionNum_ != 0);
    showImage(accessory_pinglun, pinglunNum_ != 0);
    showImage(accessory_zan, zanNum_ != 0);
}

void KQStatusMessageController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                 const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, false);
    switch (indexPath.row) {
        case MentionRow:
            showImage(accessory_mention, false);
            break;
        case CommentRow:
            showImage(accessory_pinglun, false);
            break;
        case LikeRow:
            showImage(accessory_zan, false);
            break;
        case CollectedRow:
            if (auto navigation = navigationController())
                navigation->pushViewController(std::make_shared<KQCollectedStatusController>(), true);
            break;
        default:
            break;
    }
}
