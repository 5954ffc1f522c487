#pragma once

#include <memory>

#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "Classes/Kit/widgets/KQKeyboardLift.h"

namespace ui {
class Button;
class View;
}  // namespace ui

class KQInviteView;
class KQInviteViewDelegate;

// The inline invitation form as the resume pages show it: the form centred on a dimmed cover
// laid over the host's view. A tap on the cover ends editing (the form stays); while the form
// is open a keyboard coming up lifts it clear of the keyboard (KQKeyboardLift), by
// kKeyboardLift points at most and never past the top of the host's view (a full lift put the
// form's title and first row under the navigation bar), and the keyboard leaving puts it back.
// The host, as the form's delegate, closes it. A member of its host; main thread only.
class KQInviteOverlay {
  public:
    static constexpr double kKeyboardLift = 200;

    KQInviteOverlay() = default;
    ~KQInviteOverlay();
    KQInviteOverlay(const KQInviteOverlay&) = delete;
    KQInviteOverlay& operator=(const KQInviteOverlay&) = delete;

    // Lays the cover over host (from (0, -20), screen-sized) and the form on it; the form keeps
    // the record and tells delegate when it is done. An overlay already open closes first.
    std::shared_ptr<KQInviteView> open(ui::View& host, std::shared_ptr<KQReceiveResumeModel> model,
                                       bool isUpdate, std::weak_ptr<KQInviteViewDelegate> delegate);
    // Takes the cover and the form off the screen.
    void close();

    [[nodiscard]] bool isOpen() const { return inviteView_ != nullptr; }
    [[nodiscard]] const std::shared_ptr<KQInviteView>& inviteView() const { return inviteView_; }
    [[nodiscard]] std::shared_ptr<ui::Button> coverBtn() const { return coverBtn_.lock(); }

    void coverBtnClick();

  private:
    std::weak_ptr<ui::View> host_;
    std::weak_ptr<ui::Button> coverBtn_;
    std::shared_ptr<KQInviteView> inviteView_;
    KQKeyboardLift keyboardLift_{kKeyboardLift};
};
