/*
 * Draws a reject and an agree button in a table cell and passes a touch to the screen that holds
 * the cell. make builds the cell and then adds the buttons, each carrying its decision as its tag.
 * A touch goes through operationNotification, which hands the tag to answerRequest together with
 * ID and groupID. Whoever fills the cell has to set those two fields before a touch can be
 * answered.
 */
#include "Classes/Messaging/AgreeOrRejectTableViewCell.h"

#include "Classes/Kit/categories/UIView+ViewController.h"
#include "Classes/Messaging/MessageNotificationViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace {

constexpr double kButtonWidth = 70;
constexpr double kButtonHeight = 28;

std::shared_ptr<ui::Button> answerButton(AgreeOrRejectTableViewCell& cell, const std::string& outlet,
                                         const std::string& title, int tag, const ui::Color& colour, double x) {
    auto button = std::make_shared<ui::Button>();
    button->setAccessibilityLabel(outlet);
    button->setTag(tag);
    button->setTitle(title);
    button->setTitleColor(ui::Color::white());
    button->titleLabel()->setFont(ui::Font::systemFont(14));
    button->setBackgroundColor(colour);
    button->layer().cornerRadius = 4;
    // Centred in the row: (40 - 28) / 2 leaves 6 points above and below.
    button->setFrame(ui::Rect::make(x, (AgreeOrRejectTableViewCell::kHeight - kButtonHeight) / 2, kButtonWidth,
                                    kButtonHeight));
    // The cell holds the button through its content view and the button holds this callback, so a
    // strong pointer would form a cycle and keep the cell alive.
    std::weak_ptr<AgreeOrRejectTableViewCell> weak =
        std::static_pointer_cast<AgreeOrRejectTableViewCell>(cell.shared_from_this());
    button->addTarget(&cell, ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
        if (auto self = weak.lock()) self->operationNotification(static_cast<ui::Button&>(sender));
    });
    cell.contentView()->addSubview(button);
    return button;
}

}  // namespace

AgreeOrRejectTableViewCell::AgreeOrRejectTableViewCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

std::shared_ptr<AgreeOrRejectTableViewCell> AgreeOrRejectTableViewCell::make(std::string reuseIdentifier) {
    // The buttons are added here and not in the constructor, because answerButton calls
    // shared_from_this, which needs a shared_ptr that already owns the cell.
    auto cell = std::make_shared<AgreeOrRejectTableViewCell>(std::move(reuseIdentifier));
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    // Laid out from the right edge of a 375 point row: reject starts at 375 - 2 * 82 = 211 and
    // agree at 375 - 82 = 293, which leaves 12 points between them and 12 at the right.
    cell->rejectBtn_ = answerButton(*cell, "rejectBtn", "拒绝", kRejectTag, ui::Color::rgb255(190, 190, 190),
                                    375 - 2 * (kButtonWidth + 12));
    cell->agreeBtn_ = answerButton(*cell, "agreeBtn", "同意", kAgreeTag, ui::Color::rgb255(232, 64, 60),
                                   375 - kButtonWidth - 12);
    return cell;
}

void AgreeOrRejectTableViewCell::registerWithTable(ui::TableView& table) {
    table.registerClass([](const std::string& identifier) { return make(identifier); }, kReuseIdentifier);
}

void AgreeOrRejectTableViewCell::operationNotification(ui::Button& sender) {
    auto screen = std::dynamic_pointer_cast<MessageNotificationViewController>(ViewController::ViewController(*this));
    // A cell outside a MessageNotificationViewController, or one without an ID, ignores the touch.
    // An absent groupID is passed on as it is.
    if (!screen || !ID) return;
    screen->answerRequest(*ID, groupID, sender.tag());
}
