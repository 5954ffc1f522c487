/*
 * Builds in code the view that quotes a status inside a message row, and fills it from either of
 * two message models. registerNib makes the builder available under the nib name; after that
 * setModel or setModel2 stores its model and passes the author's picture, name and text to the
 * shared show. A tap on the portrait goes through iconBtnClick to pushHomePage, which finds the
 * navigation controller from the view itself.
 */
#include "Classes/Community/KQCommentContentView.h"

#include "Classes/Community/KQPersonalHomePageController.h"
#include "Classes/Community/KQSkipCommentModel.h"
#include "Classes/Community/KQSkipMentionsModel.h"
#include "Classes/Community/KQStatusModel.h"
#include "Classes/Kit/categories/UIButton+KQLoadeRemoteImage.h"
#include "Classes/Kit/categories/UIView+ViewController.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

constexpr double kContentHeight = 75;
constexpr double kPortraitSide = 75;

// Subviews are owned by their parents and the outlets are weak, so each control must be added to
// the tree before its local pointer goes away.
std::shared_ptr<ui::View> buildCommentContentNib() {
    const double width = ui::Screen::main().bounds().size.width;
    auto view = std::make_shared<KQCommentContentView>(ui::Rect::make(0, 0, width, kContentHeight));
    view->setBackgroundColor(ui::Color::white());
    std::weak_ptr<KQCommentContentView> weakView = view;

    auto block = std::make_shared<ui::View>(ui::Rect::make(12, 0, width - 24, kContentHeight));
    block->setBackgroundColor(ui::Color::groupTableViewBackground());
    view->addSubview(block);

    auto icon = std::make_shared<ui::Button>(ui::Rect::make(0, 0, kPortraitSide, kPortraitSide));
    icon->setAccessibilityLabel("icon");
    icon->setBackgroundColor(ui::Color::lightGray());
    // The handler is stored in a button that the view itself owns, so it captures a weak pointer;
    // a strong one would keep the view alive for good.
    icon->addTarget(view.get(), ui::ControlEventTouchUpInside, [weakView](ui::Control&) {
        if (auto strong = weakView.lock()) strong->iconBtnClick();
    });
    block->addSubview(icon);
    view->icon = icon;

    // Text starts 10 points right of the portrait and stops 8 before the block's edge: on a screen
    // 320 wide, textX is 85 and textWidth is 320 - 24 - 85 - 8 = 203.
    const double textX = kPortraitSide + 10;
    const double textWidth = width - 24 - textX - 8;
    view->name = KQFormControls::label(*block, "name", ui::Rect::make(textX, 8, textWidth, 18), 14, ui::Color::darkGray());
    auto content =
        KQFormControls::label(*block, "content", ui::Rect::make(textX, 28, textWidth, 40), 13, ui::Color::gray());
    content->setNumberOfLines(2);
    view->content = content;
    return view;
}

}  // namespace

void KQCommentContentView::registerNib() {
    if (!ui::Nib::isRegistered(kNibName)) ui::Nib::registerNib(kNibName, buildCommentContentNib);
}

void KQCommentContentView::show(const std::string& headPath, const std::string& userName,
                                const std::string& text) {
    if (auto button = icon.lock()) {
        // Half the side, 37.5, turns the square into a circle, and clipping makes the picture
        // follow it.
        button->layer().cornerRadius = kPortraitSide / 2;
        button->setClipsToBounds(true);
        KQLoadeRemoteImage::kq_setPortraitWithURLString(*button, headPath, ui::ImageBox(button->frame().size),
                                                        ui::ControlStateNormal);
    }
    if (auto label = name.lock()) label->setText(userName);
    if (auto label = content.lock()) KQStatusModel::showQuoted(*label, text);
}

// A null model is stored but leaves the outlets showing what they had.
void KQCommentContentView::setModel(std::shared_ptr<KQSkipCommentModel> model) {
    model_ = std::move(model);
    if (model_) show(model_->dynamicOwnerHeadPath, model_->dynamicOwnerName, model_->dynamicContent);
}

void KQCommentContentView::setModel2(std::shared_ptr<KQSkipMentionsModel> model) {
    model2_ = std::move(model);
    if (model2_) show(model2_->dynamicOwerUserHeadPath, model2_->dynamicOwerUserName, model2_->dynamicContent);
}

// A comment model wins when both are set; with neither, the tap does nothing.
void KQCommentContentView::iconBtnClick() {
    if (model_)
        pushHomePage(*this, model_->dynamicOwerUserId);
    else if (model2_)
        pushHomePage(*this, model2_->dynamicOwerUserId);
}

void KQCommentContentView::pushHomePage(const ui::View& view, const std::string& userId) {
    auto screen = ViewController::ViewController(view);
    auto navigation = screen ? screen->navigationController() : nullptr;
    if (!navigation) return;
    auto home = std::make_shared<KQPersonalHomePageController>();
    // The ID is set before the push, so the page already has it when it appears.
    home->setHomeID(userId);
    navigation->pushViewController(home, true);
}
