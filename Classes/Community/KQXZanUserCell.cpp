/*
 * Builds one like row in code and fills it from a model. The constructor lays out two tappable
 * areas, the liker's portrait and the block of the liked status, and keeps weak outlets to the
 * views that change. setModel stores the like and pushes its values into those outlets; the tap
 * handlers later read the user ids from that stored copy. A reused cell therefore needs setModel
 * before it stands for another like.
 */
#include "Classes/Community/KQXZanUserCell.h"

#include "Classes/Community/KQCommentContentView.h"
#include "Classes/Community/KQStatusModel.h"
#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace {

// Also the height of the status block: starting at 60 it ends at 135, which leaves 10 points of
// the 145-point row below it.
constexpr double kStatusPortraitSide = 75;

}  // namespace

KQXZanUserCell::KQXZanUserCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {
    const double width = ui::Screen::main().bounds().size.width;
    auto content = contentView();
    setBackgroundColor(ui::Color::white());

    // The cell owns these views, and a cell outlives none of its gestures.
    auto onTap = [this](ui::View& view, void (KQXZanUserCell::*action)()) {
        // A view with interaction off receives no touches, so the recognizer added next depends on
        // this.
        view.setUserInteractionEnabled(true);
        view.addGestureRecognizer(
            std::make_shared<ui::TapGestureRecognizer>([this, action](ui::GestureRecognizer& tap) {
                // Acts only on the ended state, so no other state change of the recognizer can
                // push a page.
                if (tap.state() == ui::GestureState::Ended) (this->*action)();
            }));
    };

    auto liker = std::make_shared<ui::ImageView>(ui::Rect::make(12, 10, 40, 40));
    liker->setAccessibilityLabel("icon");
    liker->setBackgroundColor(ui::Color::groupTableViewBackground());
    onTap(*liker, &KQXZanUserCell::goHomePage1);
    content->addSubview(liker);
    icon = liker;
    // Starts at 62 and ends at width - 78, which keeps 6 points free before the fixed text that
    // begins at width - 72.
    name = KQFormControls::label(*content, "name", ui::Rect::make(62, 12, width - 140, 18), 15,
                                 ui::Color::darkGray());
    time = KQFormControls::label(*content, "time", ui::Rect::make(62, 32, width - 140, 14), 11,
                                 ui::Color::gray());
    auto liked = KQFormControls::label(*content, "likedText", ui::Rect::make(width - 72, 12, 60, 18), 13,
                                       ui::Color::gray());
    liked->setText("赞了动态");

    auto block = std::make_shared<ui::View>(ui::Rect::make(12, 60, width - 24, kStatusPortraitSide));
    block->setBackgroundColor(ui::Color::groupTableViewBackground());
    onTap(*block, &KQXZanUserCell::goHomePage2);
    content->addSubview(block);
    auto owner =
        std::make_shared<ui::ImageView>(ui::Rect::make(0, 0, kStatusPortraitSide, kStatusPortraitSide));
    owner->setAccessibilityLabel("fromIcon");
    owner->setBackgroundColor(ui::Color::lightGray());
    block->addSubview(owner);
    fromIcon = owner;
    const double textX = kStatusPortraitSide + 10;
    // The block is width - 24 wide and the text stops 8 short of its right edge: on a 320-wide
    // screen that is 296 - 85 - 8 = 203.
    fromName = KQFormControls::label(*block, "fromName", ui::Rect::make(textX, 8, width - 24 - textX - 8, 18),
                                     14, ui::Color::darkGray());
    auto text = KQFormControls::label(
        *block, "fromContent", ui::Rect::make(textX, 28, width - 24 - textX - 8, 40), 13, ui::Color::gray());
    text->setNumberOfLines(2);
    fromContent = text;
}

void KQXZanUserCell::setModel(const KQZanUserModel& model) {
    // The copy has to be replaced along with the views, or a tap would open the page of the user
    // shown before.
    model_ = model;
    if (auto view = icon.lock()) {
        // Half the portrait's 40-point side, which with the clipping makes it a circle; a change
        // of that side must change this too.
        view->layer().cornerRadius = 20;
        view->setClipsToBounds(true);
        KQLoadeRemoteImage::kq_setPortraitWithURLString(*view, model.fromUserHeadPath,
                                                        ui::ImageBox(view->frame().size));
    }
    if (auto label = name.lock()) label->setText(model.fromUserName);
    if (auto label = time.lock()) label->setText(model.createDateTime);
    if (auto view = fromIcon.lock()) {
        // The constant is a double, so this is 37.5 and not a truncated 37.
        view->layer().cornerRadius = kStatusPortraitSide / 2;
        view->setClipsToBounds(true);
        KQLoadeRemoteImage::kq_setPortraitWithURLString(*view, model.dynamicOwerUserHeadPath,
                                                        ui::ImageBox(view->frame().size));
    }
    if (auto label = fromName.lock()) label->setText(model.dynamicOwerUserName);
    if (auto label = fromContent.lock()) KQStatusModel::showQuoted(*label, model.dynamicContent);
}

void KQXZanUserCell::goHomePage1() {
    KQCommentContentView::pushHomePage(*this, model_.fromUserId);
}

void KQXZanUserCell::goHomePage2() {
    // Opens the page of the liked status's author, not of the liker, whose id goHomePage1 uses.
    KQCommentContentView::pushHomePage(*this, model_.dynamicOwerUserId);
}
