/*
 * Builds in code the header of a message row and fills it from a comment or a mention. Both
 * setters end in the shared show, which also decides whether the reply control is visible. Taps
 * come back through weak handlers: the portrait opens the sender's home page by way of
 * KQCommentContentView::pushHomePage, and the reply button pushes a reply screen loaded with the
 * stored comment. The nib has to be registered before a row can load the header by name.
 */
#include "Classes/Community/KQCommentHeaderView.h"

#include "Classes/Community/KQCommentContentView.h"
#include "Classes/Community/KQSkipCommentModel.h"
#include "Classes/Community/KQSkipCommentReplyController.h"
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

constexpr double kHeaderHeight = 50;

// The button handlers capture weakHeader because the header owns the buttons; a strong capture
// would form a cycle.
std::shared_ptr<ui::View> buildCommentHeaderNib() {
    const double width = ui::Screen::main().bounds().size.width;
    auto header = std::make_shared<KQCommentHeaderView>(ui::Rect::make(0, 0, width, kHeaderHeight));
    header->setBackgroundColor(ui::Color::white());
    std::weak_ptr<KQCommentHeaderView> weakHeader = header;

    auto icon = std::make_shared<ui::Button>(ui::Rect::make(12, 5, 40, 40));
    icon->setAccessibilityLabel("icon");
    icon->setBackgroundColor(ui::Color::groupTableViewBackground());
    icon->addTarget(header.get(), ui::ControlEventTouchUpInside, [weakHeader](ui::Control&) {
        if (auto strong = weakHeader.lock()) strong->iconBtnClick();
    });
    header->addSubview(icon);
    header->icon = icon;
    // The labels run from 62 to width - 88, which leaves 16 points before the reply control at
    // width - 72. A change to either position has to keep that gap.
    header->name = KQFormControls::label(*header, "name", ui::Rect::make(62, 8, width - 150, 18), 15, ui::Color::darkGray());
    header->time = KQFormControls::label(*header, "time", ui::Rect::make(62, 28, width - 150, 14), 11, ui::Color::gray());

    auto reply = std::make_shared<ui::View>(ui::Rect::make(width - 72, 12, 60, 26));
    reply->setAccessibilityLabel("replyView");
    // Hidden until show is told otherwise, so a header without a model offers no reply.
    reply->setHidden(true);
    auto button = std::make_shared<ui::Button>(ui::Rect::make(0, 0, 60, 26));
    button->setAccessibilityLabel("replyBtn");
    button->setTitle(std::string(KQCommentHeaderView::kReplyTitle));
    button->setTitleColor(KQStatusModel::mentionColor());
    button->titleLabel()->setFont(ui::Font::systemFont(13));
    button->layer().borderWidth = 1;
    button->layer().borderColor = KQStatusModel::mentionColor();
    button->layer().cornerRadius = 4;
    button->addTarget(header.get(), ui::ControlEventTouchUpInside, [weakHeader](ui::Control&) {
        if (auto strong = weakHeader.lock()) strong->replyBtnClick();
    });
    reply->addSubview(button);
    header->addSubview(reply);
    header->replyView = reply;
    return header;
}

}  // namespace

void KQCommentHeaderView::registerNib() {
    // The check makes repeated calls harmless: the builder is registered just once under this
    // name.
    if (!ui::Nib::isRegistered(kNibName)) ui::Nib::registerNib(kNibName, buildCommentHeaderNib);
}

void KQCommentHeaderView::show(const std::string& headPath, const std::string& userName,
                               const std::string& createDateTime, bool replies) {
    if (auto button = icon.lock()) {
        // Half of the 40-point side the builder gives the icon; change the two together or the
        // portrait stops being round.
        button->layer().cornerRadius = 20;
        button->setClipsToBounds(true);
        KQLoadeRemoteImage::kq_setPortraitWithURLString(*button, headPath, ui::ImageBox(button->frame().size),
                                                        ui::ControlStateNormal);
    }
    if (auto label = name.lock()) label->setText(userName);
    if (auto label = time.lock()) label->setText(createDateTime);
    // Set in both directions, so a header reused for another message shows or hides the control
    // afresh.
    if (auto reply = replyView.lock()) reply->setHidden(!replies);
}

// A null model only clears the stored pointer; the labels, picture and reply control stay as they
// were.
void KQCommentHeaderView::setModel(std::shared_ptr<KQSkipCommentModel> model) {
    model_ = std::move(model);
    if (!model_) return;
    show(model_->fromUserHeadPath, model_->fromUserName, model_->createDateTime, model_->isOtherComment);
}

void KQCommentHeaderView::setModel2(std::shared_ptr<KQSkipMentionsModel> model) {
    model2_ = std::move(model);
    if (!model2_) return;
    // Mentions pass false, so the reply control stays hidden for them.
    show(model2_->fromUserHeadPath, model2_->fromUserName, model2_->createDateTime, false);
}

void KQCommentHeaderView::replyBtnClick() {
    auto screen = ViewController::ViewController(*this);
    auto navigation = screen ? screen->navigationController() : nullptr;
    // The model check guards the dereference below, since the button can only answer a comment. A
    // header outside a navigation controller ignores the tap as well.
    if (!navigation || !model_) return;
    auto reply = std::make_shared<KQSkipCommentReplyController>();
    reply->setModel(*model_);
    navigation->pushViewController(reply, true);
}

void KQCommentHeaderView::iconBtnClick() {
    // Opens the page of whoever wrote the message, unlike the content view's portrait, which opens
    // the page of the quoted status's author.
    if (model_)
        KQCommentContentView::pushHomePage(*this, model_->fromUserId);
    else if (model2_)
        KQCommentContentView::pushHomePage(*this, model2_->fromUserId);
}
