/*
 * Builds the row of a blocked user, fills it from a record and lifts the block on a tap. The
 * constructor creates the subviews, which the content view owns while the cell keeps weak
 * references; make then binds the button, and layoutSubviews places the parts from the current
 * bounds. setModel swaps the record when a row is reused. A tap sends the request through
 * KQShieldUser, and the answer changes the button only if the row still holds the record the
 * request was sent for.
 */
#include "Classes/Community/KQShieldUsersCell.h"

#include "Classes/Community/KQShieldUser.h"
#include "Classes/Community/KQUserRowLayout.h"
#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/categories/UIView+ViewController.h"
#include "platform/base/WhileAlive.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

namespace {

constexpr double kButtonWidth = 84;
constexpr double kButtonHeight = 28;

}  // namespace

KQShieldUsersCell::KQShieldUsersCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {
    auto content = contentView();
    auto portrait = std::make_shared<ui::ImageView>();
    portrait->setAccessibilityLabel("icon");
    portrait->setBackgroundColor(ui::Color::groupTableViewBackground());
    content->addSubview(portrait);
    icon = portrait;
    auto userName = std::make_shared<ui::Label>();
    userName->setAccessibilityLabel("name");
    userName->setFont(ui::Font::systemFont(15));
    content->addSubview(userName);
    name = userName;
    auto line = std::make_shared<ui::Label>();
    line->setAccessibilityLabel("signure");
    line->setFont(ui::Font::systemFont(12));
    line->setTextColor(ui::Color::gray());
    content->addSubview(line);
    signure = line;
    auto button = std::make_shared<ui::Button>();
    button->setAccessibilityLabel("shieldBtn");
    button->titleLabel()->setFont(ui::Font::systemFont(13));
    button->setTitle(std::string(kShieldTitle));
    // The lifted look belongs to the selected state, so setSelected alone switches both the title
    // and its colour.
    button->setTitle(std::string(kLiftedTitle), ui::ControlStateSelected);
    button->setTitleColor(ui::Color::rgb255(19, 181, 177));
    button->setTitleColor(ui::Color::gray(), ui::ControlStateSelected);
    button->layer().cornerRadius = 4;
    button->layer().borderWidth = 1;
    button->layer().borderColor = ui::Color::rgb255(19, 181, 177);
    content->addSubview(button);
    shieldBtn = button;
}

std::shared_ptr<KQShieldUsersCell> KQShieldUsersCell::make() {
    auto cell = std::make_shared<KQShieldUsersCell>();
    // The binding needs the cell's shared pointer, which exists only after make_shared returns, so
    // the constructor can't do it. A cell built without make has a button that does nothing.
    if (auto button = cell->shieldBtn.lock())
        button->addTarget(
            cell.get(), ui::ControlEventTouchUpInside,
            base::whileAlive(cell, [](KQShieldUsersCell& row, ui::Control&) { row.btnClick(); }));
    return cell;
}

void KQShieldUsersCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    using namespace KQUserRowLayout;
    const ui::Rect bounds = contentView()->bounds();
    // textWidth and buttonFrame must get the same button width, or the text column and the button
    // no longer fit each other.
    const double width = textWidth(bounds, kButtonWidth);
    if (auto view = icon.lock()) placePortrait(*view, bounds);
    // In a row 70 points high the name spans 14 to 34 and the signature 38 to 54, which leaves 4
    // points between them and 16 below.
    if (auto label = name.lock()) label->setFrame(ui::Rect::make(kTextLeft, 14, width, 20));
    if (auto label = signure.lock()) label->setFrame(ui::Rect::make(kTextLeft, 38, width, 16));
    if (auto button = shieldBtn.lock()) button->setFrame(buttonFrame(bounds, kButtonWidth, kButtonHeight));
}

void KQShieldUsersCell::setModel(std::shared_ptr<KQShieldUsersModel> model) {
    model_ = std::move(model);
    // A null record is stored but leaves the earlier texts and portrait in place; btnClick then
    // sends nothing, since it needs a record.
    if (!model_) return;
    if (auto view = icon.lock())
        KQLoadeRemoteImage::kq_setPortraitWithURLString(
            *view, model_->userHeadPath,
            ui::ImageBox(KQUserRowLayout::kPortraitSide, KQUserRowLayout::kPortraitSide));
    if (auto label = name.lock()) label->setText(model_->userName);
    if (auto label = signure.lock()) label->setText(model_->signature);
}

void KQShieldUsersCell::btnClick() {
    auto button = shieldBtn.lock();
    auto screen = ViewController::ViewController(*this);
    // A selected button means the block is already lifted. A row for which no screen is found has
    // nowhere to send from and does nothing.
    if (!button || button->isSelected() || !screen || !model_) return;
    // The cell is held weakly so that a pending request doesn't keep it alive. The record is held
    // strongly, so its address can't be reused while the comparison in the callback depends on it.
    std::weak_ptr<KQShieldUsersCell> weakCell =
        std::static_pointer_cast<KQShieldUsersCell>(shared_from_this());
    (void)KQShieldUser::shield(*screen, model_->userId, false, std::string(kBusyText),
                               [weakCell, model = model_](const nlohmann::json&) {
                                   // A row that shows another user by now keeps its button.
                                   auto cell = weakCell.lock();
                                   auto lifted = cell ? cell->shieldBtn.lock() : nullptr;
                                   // Compares record pointers, not user ids: two records of the
                                   // same user count as different.
                                   if (lifted && cell->model_ == model) lifted->setSelected(true);
                               });
}
