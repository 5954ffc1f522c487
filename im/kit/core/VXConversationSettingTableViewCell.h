#pragma once

#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraints.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"

// A settings row with a title on the left and a switch on the right, laid out by constraints:
// the title 16 from the left up to the switch, 30 high; the switch 35 x 33 with its right
// edge 20 in; both centred vertically.
class VXConversationSettingTableViewCell : public ui::TableViewCell {
  public:
    explicit VXConversationSettingTableViewCell(ui::Rect frame = {});
    std::string className() const override { return "VXConversationSettingTableViewCell"; }
    void layoutSubviews() override;

    std::shared_ptr<ui::Switch> swich;
    std::shared_ptr<ui::Label> label;

  private:
    ui::LayoutConstraints constraints_;
};

// The clear-history row, laid out by constraints: a button over the whole row (44 high) and its
// title, 16 from the left and 20 from the right, 30 high, centred vertically.
class VXConversationSettingClearMessageCell : public ui::TableViewCell {
  public:
    explicit VXConversationSettingClearMessageCell(ui::Rect frame = {});
    std::string className() const override { return "VXConversationSettingClearMessageCell"; }
    void layoutSubviews() override;

    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Button> touchBtn;

  private:
    ui::LayoutConstraints constraints_;
};
