#include "Classes/Talent/KQInviteOverlay.h"

#include <algorithm>

#include "Classes/Talent/KQInviteView.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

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
    form->isUpdate = isUpdate;
    cover->addSubview(form);
    form->setCenter(ui::Point{cover->bounds().midX(), cover->bounds().midY()});
    form->setModel(std::move(model));

    host_ = std::static_pointer_cast<ui::View>(host.shared_from_this());
    coverBtn_ = cover;
    inviteView_ = form;
    base::NotificationCenter::defaultCenter().addObserver(
        this, ui::kKeyboardWillChangeFrameNotification,
        [this](const base::Notification& notification) { keyboardWillChangeFrame(notification); });
    return form;
}

void KQInviteOverlay::close() {
    base::NotificationCenter::defaultCenter().removeObserver(this);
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

double KQInviteOverlay::liftAbove(const ui::Rect& keyboard) const {
    auto host = host_.lock();
    auto cover = coverBtn();
    if (!host || !cover || !inviteView_) return 0;
    // In the host's coordinates, where the form rests (its transform aside) and the keyboard's top.
    const double height = inviteView_->bounds().height();
    const double top = cover->frame().y() + inviteView_->center().y - height / 2;
    const double keyboardTop = host->convertRectFromView(keyboard, nullptr).y();
    const double needed = top + height + kKeyboardGap - keyboardTop;
    // Never so far that the form's title goes under the bar above the page.
    const double room = std::max(0.0, top - kKeyboardGap);
    return std::clamp(needed, 0.0, std::min(kKeyboardLift, room));
}

void KQInviteOverlay::keyboardWillChangeFrame(const base::Notification& notification) {
    auto host = host_.lock();
    auto form = inviteView_;
    if (!host || !form) return;
    const double duration = notification.value<double>("duration", ui::Window::kKeyboardDuration);
    const ui::Rect end = notification.value<ui::Rect>("endFrame");
    const bool leaving = end.y() > host->bounds().height();
    const double lift = leaving ? 0 : liftAbove(end);
    ui::View::animate(duration, [form, lift] {
        form->setTransform(lift == 0 ? ui::AffineTransform::identity()
                                     : ui::AffineTransform::translation(0, -lift));
    });
}
