#pragma once

#include <memory>
#include <string>

#include "im/kit/core/VXConversationListViewController.h"

// The kit's list of public-service conversations (types 7 and 8) alone. Its title and add
// button go on the enclosing tab bar controller's navigation item (nothing is set outside
// one); the add button pushes the public-service search. A tapped row opens nothing: what a
// host does with it is the host's.
class VXPublicServiceChatListViewController : public VXConversationListViewController {
  public:
    VXPublicServiceChatListViewController();
    std::string className() const override { return "VXPublicServiceChatListViewController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Pushes a new public-service search.
    void addPublicService();
    void onSelectedTableRow(unsigned conversationModelType, const std::shared_ptr<VXConversationModel>& model,
                            const ui::IndexPath& indexPath) override {}

  private:
    void setup();
};
