/*
 * Builds and fills the row of a found user. The static make creates a cell and has layOut add the
 * portrait, two labels and button to its content view, the cell keeping only weak pointers to
 * them. Each binding goes through show, which also stores the user's id in ID. A tap on the button
 * runs ApplyToJoin, which reads that ID, so a row must be bound before its button means anything.
 */
#include "Classes/Messaging/UserSeachTableViewCell.h"

#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/categories/UIView+ViewController.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Messaging/ApplyAddAsFriendViewController.h"
#include "Classes/Messaging/MessagingScenes.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

namespace {

constexpr double kFoundRowPortrait = 44;
constexpr double kFoundRowPortraitMargin = 8;
constexpr double kFoundRowInset = 10;
// Inset 10, portrait 44 and another 10 of gap put the text at x 64.
constexpr double kFoundRowTextLeft = kFoundRowInset * 2 + kFoundRowPortrait;
constexpr double kFoundRowButtonWidth = 50;

}  // namespace

UserSeachTableViewCell::UserSeachTableViewCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

std::shared_ptr<UserSeachTableViewCell> UserSeachTableViewCell::make(std::string reuseIdentifier) {
    auto cell = std::make_shared<UserSeachTableViewCell>(std::move(reuseIdentifier));
    // The constructor adds no views: a cell that never went through layOut returns null from
    // imgView, nameLab, infoLab and addBtn.
    layOut(*cell, "添加");
    return cell;
}

void UserSeachTableViewCell::layOut(UserSeachTableViewCell& row, const std::string& buttonTitle,
                                    double rowHeight) {
    auto* cell = &row;
    // The portrait keeps 8 points above and below; the two lines and the button stay centred.
    const double portraitSize = rowHeight - 2 * kFoundRowPortraitMargin;
    // For the default height of 60 the portrait is 44 and the middle 30, so the name spans 9 to
    // 31, the information 32 to 52 and the button 15 to 45.
    const double middle = rowHeight / 2;
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    auto& content = *cell->contentView();
    auto portrait = std::make_shared<ui::ImageView>();
    portrait->setAccessibilityLabel("imgView");
    portrait->setFrame(ui::Rect::make(kFoundRowInset, kFoundRowPortraitMargin, portraitSize, portraitSize));
    // Half the side makes the square a circle; the clipping below is what cuts the picture to it.
    portrait->layer().cornerRadius = portraitSize / 2;
    portrait->setClipsToBounds(true);
    portrait->setBackgroundColor(ui::Color::groupTableViewBackground());
    content.addSubview(portrait);
    // Only a weak pointer is kept, so the content view has to own the portrait by now or it would
    // vanish when this function returns.
    cell->imgView_ = portrait;
    // On the 375 wide layout this is 375 - 64 - 50 - 20 = 241: the text ends at 305, 10 points
    // before the button, which runs from 315 to 365.
    const double textWidth = 375 - kFoundRowTextLeft - kFoundRowButtonWidth - 2 * kFoundRowInset;
    cell->nameLab_ = KQFormControls::label(content, "nameLab",
                                           ui::Rect::make(kFoundRowTextLeft, middle - 21, textWidth, 22), 15,
                                           ui::Color::black());
    cell->infoLab_ = KQFormControls::label(content, "infoLab",
                                           ui::Rect::make(kFoundRowTextLeft, middle + 2, textWidth, 20), 13,
                                           ui::Color::rgb255(130, 130, 130));
    // ApplyToJoin is virtual, so a derived row laid out here gets its own action from the same
    // button.
    auto add = KQFormControls::button(
        content, "addBtn",
        ui::Rect::make(375 - kFoundRowInset - kFoundRowButtonWidth, middle - 15, kFoundRowButtonWidth, 30),
        buttonTitle, KQFormControls::action(*cell, &UserSeachTableViewCell::ApplyToJoin));
    add->setBackgroundColor(ui::Color::rgb255(232, 64, 60));
    add->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    add->titleLabel()->setFont(ui::Font::systemFont(14));
    add->layer().cornerRadius = 4;
    cell->addBtn_ = add;
}

void UserSeachTableViewCell::registerWithTable(ui::TableView& table) {
    table.registerClass([](const std::string& identifier) { return make(identifier); }, kReuseIdentifier);
}

void UserSeachTableViewCell::show(const std::string& name, const std::string& info,
                                  const std::string& portraitUrl, const std::string& userId) {
    // A reused cell still holds its former user, so the id is replaced along with the texts and
    // picture; otherwise the button would act for the wrong person.
    ID = userId;
    if (auto label = nameLab()) label->setText(name);
    if (auto label = infoLab()) label->setText(info);
    if (auto portrait = imgView()) {
        KQLoadeRemoteImage::kq_setPortraitWithURLString(*portrait, portraitUrl,
                                                        ui::ImageBox(portrait->frame().size), portraitOf());
    }
}

void UserSeachTableViewCell::ApplyToJoin() {
    auto storyboard = ui::Storyboard::storyboardWithName(kChatStoryboardName);
    // A missing storyboard and a scene of another type both end as a null form, which the check
    // below turns into doing nothing, as it does when the cell has no navigation controller around
    // it.
    auto form =
        storyboard
            ? std::dynamic_pointer_cast<ApplyAddAsFriendViewController>(
                  storyboard->instantiateViewControllerWithIdentifier("ApplyAddAsFriendViewController"))
            : nullptr;
    auto owner = ViewController::ViewController(*this);
    auto navigation = owner ? owner->navigationController() : nullptr;
    if (!form || !navigation) return;
    // Handed over before the push, so the form knows its user by the time it is shown.
    form->ID = ID;
    navigation->pushViewController(form, true);
}
