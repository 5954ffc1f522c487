/*
 * Provides the two rows of the group search: a found group, whose button pushes the join form, and
 * the centred line of text that closes the list. Both are built by factories that construct the
 * cell first and add its views afterwards. The screen showing the list binds their contents.
 */
#include "Classes/Messaging/GroupSeachTableViewCell.h"

#include "Classes/Kit/categories/UIView+ViewController.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Messaging/ApplyToJoinGroupViewController.h"
#include "Classes/Messaging/MessagingScenes.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

std::shared_ptr<GroupSeachTableViewCell> GroupSeachTableViewCell::make(std::string reuseIdentifier) {
    auto cell = std::make_shared<GroupSeachTableViewCell>(std::move(reuseIdentifier));
    layOut(*cell, "申请");
    return cell;
}

void GroupSeachTableViewCell::registerWithTable(ui::TableView& table) {
    table.registerClass([](const std::string& identifier) { return make(identifier); }, kReuseIdentifier);
}

void GroupSeachTableViewCell::ApplyToJoin() {
    auto storyboard = ui::Storyboard::storyboardWithName(kChatStoryboardName);
    auto form =
        storyboard
            ? std::dynamic_pointer_cast<ApplyToJoinGroupViewController>(
                  storyboard->instantiateViewControllerWithIdentifier("ApplyToJoinGroupViewController"))
            : nullptr;
    // The row has no navigation controller of its own, so it looks for the screen it is shown in;
    // a row outside any screen pushes nothing.
    auto owner = ViewController::ViewController(*this);
    auto navigation = owner ? owner->navigationController() : nullptr;
    if (!form || !navigation) return;
    // Set before the push, so the form knows its group when it appears.
    form->GroupId = ID;
    navigation->pushViewController(form, true);
}

SeachResultFootCell::SeachResultFootCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

std::shared_ptr<SeachResultFootCell> SeachResultFootCell::make(std::string reuseIdentifier) {
    auto cell = std::make_shared<SeachResultFootCell>(std::move(reuseIdentifier));
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    auto label = KQFormControls::label(*cell->contentView(), "TextLab", ui::Rect::make(0, 0, 375, kHeight),
                                       13, ui::Color::rgb255(130, 130, 130));
    label->setTextAlignment(ui::TextAlignment::Center);
    // The label starts 375 wide and stretches with the row, which keeps the text centred at other
    // widths.
    label->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    cell->textLab_ = label;
    return cell;
}
