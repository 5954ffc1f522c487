/*
 * Two settings rows that build their subviews once in the constructor and describe positions as
 * constraints. Those constraints are resolved against the content view on every layout pass, so
 * the rows follow size changes without being rebuilt.
 */
#include "im/kit/core/VXConversationSettingTableViewCell.h"

#include "platform/ui/ImageView.h"

namespace {

// The rows draw their own title: the standard label and image stay out of the way of touches.
void hideStandardViews(ui::TableViewCell& cell) {
    cell.textLabel()->setHidden(true);
    cell.imageView()->setHidden(true);
}

// A view of the row centred on the content view's middle, the given height high.
void centreVertically(ui::LayoutConstraints& constraints, const std::shared_ptr<ui::View>& view, double height) {
    constraints.size(view, ui::LayoutAttribute::Height, ui::LayoutRelation::Equal, height);
    constraints.equal(view, ui::LayoutAttribute::CenterY, nullptr, ui::LayoutAttribute::CenterY);
}

}  // namespace

VXConversationSettingTableViewCell::VXConversationSettingTableViewCell(ui::Rect frame)
    : ui::TableViewCell(ui::TableViewCellStyle::Default) {
    // The default empty frame leaves the base class's own frame in place; a frame with zero width
    // is ignored even if it has a height.
    if (frame.size.width > 0) setFrame(frame);
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    hideStandardViews(*this);
    label = std::make_shared<ui::Label>();
    label->setUserInteractionEnabled(false);
    label->setTextAlignment(ui::TextAlignment::Left);
    contentView()->addSubview(label);
    swich = std::make_shared<ui::Switch>();
    contentView()->addSubview(swich);
    // The label has no width of its own and takes what is left: in a content view 320 wide it gets
    // 320 - 16 - 35 - 20 = 249, and the switch spans 265 to 300.
    constraints_.addFormat("H:|-16-[label][swich(35)]-20-|", {{"label", label}, {"swich", swich}});
    centreVertically(constraints_, label, 30);
    centreVertically(constraints_, swich, 33);
}

void VXConversationSettingTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    constraints_.layout(*contentView());
}

VXConversationSettingClearMessageCell::VXConversationSettingClearMessageCell(ui::Rect frame)
    : ui::TableViewCell(ui::TableViewCellStyle::Default) {
    if (frame.size.width > 0) setFrame(frame);
    hideStandardViews(*this);
    touchBtn = std::make_shared<ui::Button>();
    // Added before the label, so the title is drawn over the button; the label refuses interaction
    // so that touches on the text still reach the button.
    contentView()->addSubview(touchBtn);
    nameLabel = std::make_shared<ui::Label>();
    nameLabel->setUserInteractionEnabled(false);
    nameLabel->setTextAlignment(ui::TextAlignment::Left);
    contentView()->addSubview(nameLabel);
    const ui::LayoutViews views{{"touchBtn", touchBtn}, {"nameLabel", nameLabel}};
    constraints_.addFormat("H:|[touchBtn]|", views);
    // Pinned to the top with no bottom constraint, so the button stays 44 high even if the row is
    // taller.
    constraints_.addFormat("V:|[touchBtn(44)]", views);
    constraints_.addFormat("H:|-16-[nameLabel]-20-|", views);
    centreVertically(constraints_, nameLabel, 30);
}

void VXConversationSettingClearMessageCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    constraints_.layout(*contentView());
}
