/*
 * Shows a candidate's resume with an action bar and a button that opens the reschedule form over
 * it. viewDidLoad() builds the page from the record, which must be set beforehand, and ties the
 * bar's two blocks to the bar's own state and to the opener's block. The button leads to
 * changeInterviewTime(), and the form reports back through the delegate method, which closes the
 * overlay.
 */
#include "Classes/Talent/KQInterviewManageResumeController.h"

#include "Classes/Resume/KQResumeSections.h"
#include "platform/base/WhileAlive.h"
#include "platform/ui/Button.h"

std::shared_ptr<ui::ScrollView> KQInterviewManageResumeController::scrollView() const {
    return scrollView_.lock();
}

void KQInterviewManageResumeController::viewDidLoad() {
    setTitle(kTitle);
    auto button = KQResumeSections::endButton("inviteBtn", kButtonTitle);
    button->addTarget(this, ui::ControlEventTouchUpInside,
                      base::whileAlive(*this, [](KQInterviewManageResumeController& self, ui::Control&) {
                          self.changeInterviewTime();
                      }));
    inviteBtn_ = button;
    auto built = KQResumeSections::build(*view(), model_,
                                         {.titles = KQResumeSections::iconStyle(),
                                          .bottomSpace = kBarSpace,
                                          .endButton = button,
                                          .hidesSecretPhone = true});
    scrollView_ = built.scrollView;
    contentView_ = built.contentView;
    // The bar acts on the page's own record; a page without one has nothing to act on.
    bottomView_ = KQResumeDetailsBottomView::dockIn(*view(), model_, kBarSpace);
    auto bar = bottomView();
    if (!bar) return;
    bar->setHidden(!model_);
    // The page keeps its content: only the bar follows the candidate's new state.
    bar->setNeedsRefreshData(base::whileAlive(*this, [](KQInterviewManageResumeController& self) {
        if (auto shown = self.bottomView()) shown->reloadState();
    }));
    // The opener's block is looked up when the state moves, so it may be set or replaced after the
    // page has loaded.
    bar->setStateMoved(base::whileAlive(*this, [](KQInterviewManageResumeController& self) {
        if (self.needsRefreshData_) self.needsRefreshData_();
    }));
}

void KQInterviewManageResumeController::changeInterviewTime() {
    if (!model_) return;
    // shared_from_this() needs this controller to be held by a shared_ptr. The overlay takes the
    // delegate weakly, so the form does not keep the page alive.
    inviteOverlay_.open(*view(), model_, true,
                        std::dynamic_pointer_cast<KQInviteViewDelegate>(shared_from_this()));
}

// Cancelled or sent, the form closes the same way, so the status is ignored; after a send the form
// has already updated the record.
void KQInterviewManageResumeController::inviteViewRemoveFromeSuperViewWithStatus(bool) {
    inviteOverlay_.close();
}
