/*
 * Adapts the kit's conversation list to the app: it limits the types shown, styles the rows and
 * chooses the screen a row opens. The kit loads and keeps the conversations; this class asks it to
 * refresh when the view appears and when the user pulls, and each time also has the unread badges
 * brought up to date. A tapped row's model supplies the type, target, title and unread count,
 * which are set on the new screen before it is pushed.
 */
#include "Classes/Messaging/ConversationListViewController.h"

#include "Classes/Kit/lists/KQHeaderRefresh.h"
#include "Classes/Kit/models/KQUnreadMessagesCount.h"
#include "Classes/Messaging/ChatDataSource.h"
#include "Classes/Messaging/FriendConversationViewController.h"
#include "Classes/Messaging/GroupConversationViewController.h"
#include "im/kit/conversation/VXConversationViewController.h"
#include "platform/base/Queue.h"
#include "platform/base/WhileAlive.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace {

// The conversation type values used both to filter the list and to choose the screen for a tapped
// row; the two uses have to agree.
constexpr int kPrivate = 1;
constexpr int kGroup = 3;

}  // namespace

ConversationListViewController::ConversationListViewController() = default;

void ConversationListViewController::viewDidLoad() {
    VXConversationListViewController::viewDidLoad();
    setDisplayConversationTypes({kPrivate, kGroup});

    // The empty picture at its natural size, centred across and 50 points above the middle.
    auto empty = std::make_shared<ui::ImageView>(ui::Image::named("no_message"));
    // If the picture cannot be found, the size falls back to zero and the view stays invisible,
    // with no null image read.
    const ui::Size size = empty->image() ? empty->image()->size() : ui::Size{0, 0};
    const ui::Rect bounds = view()->bounds();
    // In bounds of 320 by 480 at the origin, a picture of 100 by 80 gets x = (320 - 100) / 2 = 110
    // and y = 240 - 50 - 40 = 150, which puts its centre at y 190.
    empty->setFrame(ui::Rect::make(bounds.origin.x + (bounds.size.width - size.width) / 2,
                                   bounds.origin.y + bounds.size.height / 2 - 50 - size.height / 2, size.width,
                                   size.height));
    setEmptyConversationView(empty);

    conversationListTableView->setTableFooterView(std::make_shared<ui::View>());
    conversationListTableView->setBackgroundColor(ui::Color::groupTableViewBackground());
    conversationListTableView->separatorInset = ui::EdgeInsets{0, 0, 0, 0};
    conversationListTableView->layoutMargins = ui::EdgeInsets{0, 0, 0, 0};

    // Kept in a member as well as given to the table, because refreshList closes the header
    // through it.
    refreshHeader_ =
        KQHeaderRefresh::make(base::whileAlive(*this, &ConversationListViewController::refreshList));
    conversationListTableView->setRefreshHeader(refreshHeader_);
}

// Runs at each appearance, not just the first, so changes made while a conversation covered the
// list are picked up on return.
void ConversationListViewController::viewDidAppear(bool animated) {
    VXConversationListViewController::viewDidAppear(animated);
    refreshConversationTableViewIfNeeded();
    notifyUpdateUnreadMessageCount();
}

void ConversationListViewController::refreshList() {
    refreshConversationTableViewIfNeeded();
    notifyUpdateUnreadMessageCount();
    // The reload runs on the kit's queue and may land later; the header closes now.
    if (refreshHeader_) refreshHeader_->endRefreshing();
}

void ConversationListViewController::notifyUpdateUnreadMessageCount() {
    // The block captures nothing of this screen, so it can still run after the screen has gone.
    base::mainQueue().async([] { KQUnreadMessagesCount::shareInstance().needsUpdateUnreadMessagesCount(); });
}

void ConversationListViewController::willDisplayConversationTableCell(VXConversationBaseCell& cell,
                                                                      const ui::IndexPath&) {
    cell.separatorInset = ui::EdgeInsets{0, 0, 0, 0};
    cell.layoutMargins = ui::EdgeInsets{0, 0, 0, 0};
    // Only the kit's standard conversation cell has these labels; other cell kinds get the insets
    // and keep their own fonts.
    if (auto* row = dynamic_cast<VXConversationCell*>(&cell)) {
        if (row->conversationTitle) row->conversationTitle->setFont(ui::Font::systemFont(15));
        if (row->messageContentLabel) row->messageContentLabel->setFont(ui::Font::systemFont(12));
    }
}

// Chooses by the model's conversationType and ignores the first argument. A row without a model
// opens nothing.
void ConversationListViewController::onSelectedTableRow(unsigned, const std::shared_ptr<VXConversationModel>& model,
                                                        const ui::IndexPath&) {
    if (!model) return;
    const std::string targetId = model->targetId.value_or("");
    std::shared_ptr<VXConversationViewController> conversation;
    if (model->conversationType == kGroup) {
        auto group = std::make_shared<GroupConversationViewController>();
        // Owner rights only for a group the provider knows; an uncached one opens as a member's.
        const auto cached = ChatDataSource::shareInstance().cachedGroup(targetId);
        // A group that is not cached, or has no purview, passes nullopt, which stands for no
        // special rights.
        group->setPurview(cached ? cached->Purview : std::nullopt);
        conversation = group;
    } else if (model->conversationType == kPrivate) {
        conversation = std::make_shared<FriendConversationViewController>();
    } else {
        conversation = std::make_shared<VXConversationViewController>();
    }
    // These settings are common to the three kinds of screen and are made before the push, so the
    // conversation knows its target when its view loads. A missing id or title becomes empty text.
    conversation->setConversationType(model->conversationType);
    conversation->setTargetId(targetId);
    conversation->setUserName(model->conversationTitle.value_or(""));
    conversation->setTitle(model->conversationTitle.value_or(""));
    // The screen offers the jump back to the first unread message and counts what arrives
    // while the user reads further up.
    conversation->setUnReadMessage(model->unreadMessageCount);
    conversation->setEnableNewComingMessageIcon(true);
    conversation->setEnableUnreadMessageIcon(true);
    if (auto navigation = navigationController()) navigation->pushViewController(conversation, true);
}
