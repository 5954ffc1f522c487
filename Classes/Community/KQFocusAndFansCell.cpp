/*
 * Shows one user record and turns taps on its state button into follow or unfollow requests. A
 * following tap goes straight to sendAttention, while an unfollowing one first parks the record in
 * unfollowAsked_ and waits for the action sheet's answer. The accepted answer is written into the
 * shared record, passed to the change block and drawn by showState if the cell still shows that
 * record. Rows have to come from make(), because the constructor alone leaves the button without
 * an action.
 */
#include "Classes/Community/KQFocusAndFansCell.h"

#include <nlohmann/json.hpp>

#include <utility>

#include "Classes/Community/KQUserRowLayout.h"

#include "Classes/Kit/categories/UIButton+KQLoadeRemoteImage.h"
#include "Classes/Kit/categories/UIView+ViewController.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQCompanyFollow.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/base/WhileAlive.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

namespace {

constexpr double kStateWidth = 70;
constexpr double kStateHeight = 28;

// The parent keeps the label alive. The caller stores the result in a weak pointer, so the label
// must already be a subview when this returns.
std::shared_ptr<ui::Label> focusAndFansLabel(ui::View& parent, const char* outlet, double fontSize,
                                             const ui::Color& color) {
    auto label = std::make_shared<ui::Label>();
    label->setAccessibilityLabel(outlet);
    label->setFont(ui::Font::systemFont(fontSize));
    label->setTextColor(color);
    parent.addSubview(label);
    return label;
}

}  // namespace

// Builds the views with no content; setModel fills them and layoutSubviews gives them their
// frames. The members are weak pointers to views owned by the content view or, for the button, by
// the state area.
KQFocusAndFansCell::KQFocusAndFansCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {
    auto content = contentView();
    auto portrait = std::make_shared<ui::Button>();
    portrait->setAccessibilityLabel("icon");
    // The row opens the user's page; the portrait only shows it.
    portrait->setUserInteractionEnabled(false);
    portrait->setBackgroundColor(ui::Color::groupTableViewBackground());
    content->addSubview(portrait);
    icon = portrait;
    name = focusAndFansLabel(*content, "name", 15, ui::Color::black());
    levelName = focusAndFansLabel(*content, "levelName", 11, ui::Color::rgb255(19, 181, 177));
    signature = focusAndFansLabel(*content, "signature", 12, ui::Color::gray());
    auto area = std::make_shared<ui::View>();
    area->setAccessibilityLabel("stateView");
    content->addSubview(area);
    stateView = area;
    auto button = std::make_shared<ui::Button>();
    button->setAccessibilityLabel("stateBtn");
    button->titleLabel()->setFont(ui::Font::systemFont(13));
    button->setTitleColor(ui::Color::darkGray());
    button->layer().cornerRadius = 4;
    button->layer().borderWidth = 1;
    button->layer().borderColor = ui::Color::lightGray();
    area->addSubview(button);
    stateBtn = button;
}

// The action is bound here and not in the constructor because it is tied to the cell's lifetime
// through a shared pointer, which does not exist until make_shared has returned.
std::shared_ptr<KQFocusAndFansCell> KQFocusAndFansCell::make() {
    auto cell = std::make_shared<KQFocusAndFansCell>();
    if (auto button = cell->stateBtn.lock())
        button->addTarget(
            cell.get(), ui::ControlEventTouchUpInside,
            base::whileAlive(cell, [](KQFocusAndFansCell& row, ui::Control&) { row.stateBtnClick(); }));
    return cell;
}

void KQFocusAndFansCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    using namespace KQUserRowLayout;
    const ui::Rect bounds = contentView()->bounds();
    const double width = textWidth(bounds, kStateWidth);
    if (auto view = icon.lock()) placePortrait(*view, bounds);
    if (auto label = name.lock()) label->setFrame(ui::Rect::make(kTextLeft, 10, width, 20));
    if (auto label = levelName.lock()) label->setFrame(ui::Rect::make(kTextLeft, 31, width, 15));
    if (auto label = signature.lock()) label->setFrame(ui::Rect::make(kTextLeft, 47, width, 15));
    if (auto area = stateView.lock()) {
        area->setFrame(buttonFrame(bounds, kStateWidth, kStateHeight));
        // The button fills its area and takes its size from the area's bounds, so the area's frame
        // has to be set first.
        if (auto button = stateBtn.lock()) button->setFrame(area->bounds());
    }
}

void KQFocusAndFansCell::setModel(std::shared_ptr<KQFocusAndFansModel> model,
                                  KQLoadeRemoteImage::PictureOf whose) {
    model_ = std::move(model);
    // A null record clears model_, which makes the state button inert, but leaves the views
    // showing what they showed before.
    if (!model_) return;
    if (auto view = icon.lock())
        KQLoadeRemoteImage::kq_setPortraitWithURLString(
            *view, model_->userHeadPath,
            ui::ImageBox(KQUserRowLayout::kPortraitSide, KQUserRowLayout::kPortraitSide),
            ui::ControlStateNormal, whose);
    if (auto label = name.lock()) label->setText(model_->userName);
    if (auto label = levelName.lock()) label->setText(model_->levelName);
    if (auto label = signature.lock()) label->setText(model_->signature);
    showState(model_->isAttention);
}

// Draws the button for a relation without touching the record, so callers store the new value
// themselves. Only "0" hides the area; each call sets image, title and visibility afresh, since a
// reused cell may come from a row in a different state.
void KQFocusAndFansCell::showState(const std::string& isAttention) {
    auto area = stateView.lock();
    auto button = stateBtn.lock();
    if (!area || !button) return;
    area->setHidden(isAttention == "0");
    const char* image = nullptr;
    const char* title = nullptr;
    if (isAttention == "1") {
        image = "fans_add";
        title = kAddTitle;
    } else if (isAttention == "2") {
        image = "fans_delete";
        title = kDeleteTitle;
    } else if (isAttention == "3") {
        image = "fans_xianghuguanzhu";
        title = kMutualTitle;
    }
    // A relation this row does not know shows an empty button (it does nothing) rather than
    // what the cell showed for its last row.
    button->setImage(image ? ui::Image::named(image) : nullptr);
    button->setTitle(title ? std::optional<std::string>(title) : std::nullopt);
}

// Acts on the record's current relation, not on what the button shows. "0" or an unknown value
// matches neither test, so nothing is sent.
void KQFocusAndFansCell::stateBtnClick() {
    if (!model_) return;
    if (model_->isAttention == "1") addAttention();
    if (model_->isAttention == "2" || model_->isAttention == "3") removeAttention();
}

void KQFocusAndFansCell::addAttention() {
    sendAttention(model_, true);
}

void KQFocusAndFansCell::removeAttention() {
    // shared_from_this needs a cell owned by a shared pointer, as make() returns it. The sheet
    // gets a weak delegate, so an open sheet does not by itself keep the cell alive.
    auto self = std::static_pointer_cast<KQFocusAndFansCell>(shared_from_this());
    auto sheet = ui::ActionSheet::make(kConfirmTitle, std::weak_ptr<ui::ActionSheetDelegate>(self),
                                       std::string(kCancelTitle), std::string(kConfirmButtonTitle));
    sheet->actionSheetStyle = ui::ActionSheetStyle::BlackTranslucent;
    // The user asked about, even should the row show another by the time the sheet is answered.
    unfollowAsked_ = model_;
    sheet->showInView(this);
}

void KQFocusAndFansCell::clickedButtonAtIndex(ui::ActionSheet& actionSheet, int buttonIndex) {
    // Only the confirming button goes on to the request. Any other index drops the parked record,
    // so a cancelled question leaves nothing behind.
    if (buttonIndex == actionSheet.destructiveButtonIndex())
        confirmRemoveAttention();
    else
        unfollowAsked_.reset();
}

void KQFocusAndFansCell::confirmRemoveAttention() {
    // The exchange empties unfollowAsked_ while handing its record on. A second answer would pass
    // null, which sendAttention turns away.
    sendAttention(std::exchange(unfollowAsked_, nullptr), false);
}

// Both directions end here. It needs a screen to run the request on, so a cell outside any view
// controller sends nothing, and neither does a null record.
void KQFocusAndFansCell::sendAttention(const std::shared_ptr<KQFocusAndFansModel>& model, bool follow) {
    auto screen = ViewController::ViewController(*this);
    if (!screen || !model) return;
    const std::string& userId = model->attentionId.empty() ? model->fansId : model->attentionId;
    // The answer may come after the cell has been reused or destroyed. The callback therefore
    // holds the cell weakly, but the record strongly and the change block as a copy, so the record
    // and the list are still updated when the row is gone.
    std::weak_ptr<KQFocusAndFansCell> weakCell =
        std::static_pointer_cast<KQFocusAndFansCell>(shared_from_this());
    (void)KQCompanyFollow::follow(
        *screen, userId, follow,
        [weakCell, model, changed = changeStateBlock_](const nlohmann::json& envelope) {
            const std::string isAttention = KQBackendRequest::text(envelope, "isAttention");
            // Without the new relation the row cannot say what holds now: it stays as it was.
            if (isAttention.empty()) return KQProgressHUD::showNotNetWork();
            // The record is changed before the block runs, because the block reads the new
            // relation from it.
            model->isAttention = isAttention;
            if (changed) changed(model);
            auto cell = weakCell.lock();
            // Compares record pointers: if the cell has been given record B while the answer for
            // record A was under way, B's button is left alone.
            if (cell && cell->model_ == model) cell->showState(isAttention);
        },
        follow ? kFollowBusyText : kUnfollowBusyText);
}
