/*
 * Puts the invitation form on a dimmed cover over a host view and takes both away again. open()
 * first closes what is open, then builds the cover and the form and hands the form to the keyboard
 * lift; close() undoes this and also runs from the destructor. The overlay holds the form
 * strongly, the host and the cover weakly.
 */
#include "Classes/Talent/KQInviteOverlay.h"

#include "Classes/Talent/KQInviteView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"

KQInviteOverlay::~KQInviteOverlay() {
    // The cover's action reaches this overlay: neither may outlive it.
    close();
}

std::shared_ptr<KQInviteView> KQInviteOverlay::open(ui::View& host,
                                                    std::shared_ptr<KQReceiveResumeModel> model,
                                                    bool isUpdate,
                                                    std::weak_ptr<KQInviteViewDelegate> delegate) {
    close();
    const ui::Rect screen = ui::Screen::main().bounds();
    auto cover = std::make_shared<ui::Button>(ui::Rect::make(0, -20, screen.width(), screen.height()));
    cover->setAccessibilityLabel("coverBtn");
    cover->setBackgroundColor(ui::Color::black().withAlpha(0.5));
    cover->addTarget(cover.get(), ui::ControlEventTouchUpInside, [this](ui::Control&) { coverBtnClick(); });
    host.addSubview(cover);

    auto form = KQInviteView::loadFromNib();
    form->delegate = std::move(delegate);
    // Set before setModel(), which reads isUpdate to decide whether to lock fields and show the
    // arranged interview.
    form->isUpdate = isUpdate;
    cover->addSubview(form);
    form->setCenter(ui::Point{cover->bounds().midX(), cover->bounds().midY()});
    form->setModel(std::move(model));

    auto hostView = std::static_pointer_cast<ui::View>(host.shared_from_this());
    host_ = hostView;
    coverBtn_ = cover;
    inviteView_ = form;
    keyboardLift_.follow(form, hostView);
    return form;
}

void KQInviteOverlay::close() {
    // The lift stops first, so the keyboard leaving through endEditing() does not move a form that
    // is being removed. open() and the destructor may call this with nothing open, hence the
    // checks below.
    keyboardLift_.stop();
    if (inviteView_) {
        inviteView_->endEditing(true);
        inviteView_->removeFromSuperview();
    }
    if (auto cover = coverBtn()) cover->removeFromSuperview();
    inviteView_.reset();
    coverBtn_.reset();
}

void KQInviteOverlay::coverBtnClick() {
    if (auto host = host_.lock()) host->endEditing(true);
}
