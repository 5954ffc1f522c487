#pragma once

#include <memory>
#include <string>

#include "im/kit/core/VXConversationListViewController.h"

class KQHeaderRefresh;

// The chat tab's list of private and group conversations: the kit's list with the app's empty
// picture, plain rows (no separators below the last, no insets), pull-to-refresh, and the tab
// bar's chat badge told after list changes. A row opens the friend or group conversation screen
// (the kit's for other types).
class ConversationListViewController : public VXConversationListViewController {
  public:
    ConversationListViewController();
    std::string className() const override { return "ConversationListViewController"; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // Reloads the rows from the store (on the kit's queue) and closes the header at once.
    void refreshList();
    // Queues a redraw of the tab bar's badges on the main queue, whatever thread calls it.
    void notifyUpdateUnreadMessageCount() override;
    void willDisplayConversationTableCell(VXConversationBaseCell& cell, const ui::IndexPath& indexPath) override;
    void onSelectedTableRow(unsigned conversationModelType, const std::shared_ptr<VXConversationModel>& model,
                            const ui::IndexPath& indexPath) override;

    [[nodiscard]] const std::shared_ptr<KQHeaderRefresh>& refreshHeader() const { return refreshHeader_; }

  private:
    std::shared_ptr<KQHeaderRefresh> refreshHeader_;
};
