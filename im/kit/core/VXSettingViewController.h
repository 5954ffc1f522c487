#pragma once

#include <functional>
#include <memory>
#include <string>

#include "im/client/VXMessagingTypes.h"
#include "im/kit/core/VXConversationSettingTableViewController.h"
#include "platform/ui/ActionSheet.h"

// The settings of one conversation, wired to the client: the top switch pins it, the
// notification switch blocks or allows its notifications, and clearing (after a confirming
// sheet) deletes its messages. No member grid.
class VXSettingViewController : public VXConversationSettingTableViewController, public ui::ActionSheetDelegate {
  public:
    std::string className() const override { return "VXSettingViewController"; }

    std::string targetId;
    VXConversationType conversationType = VXConversationTypePrivate;
    // Told the client's result of clearing.
    std::function<void(bool cleared)> clearHistoryCompletion;
    std::shared_ptr<ui::ActionSheet> clearMsgHistoryActionSheet() const { return clearMsgHistoryActionSheet_; }

    void viewDidLoad() override;

    void onClickIsTopSwitch(ui::Switch& sender) override;
    // A change the client refuses puts the switch back where it was.
    void onClickNewMessageNotificationSwitch(ui::Switch& sender) override;
    void onClickClearMessageHistory(ui::Button& sender) override;
    void clickedButtonAtIndex(ui::ActionSheet& actionSheet, int buttonIndex) override;

  private:
    void loadSwitchStates();

    std::shared_ptr<ui::ActionSheet> clearMsgHistoryActionSheet_;
};
