/*
 * Lays the opener's resume record out as one scroll ending in an invite button, with an action bar
 * docked along the bottom. The record must be set before the view loads, because the scroll and
 * the bar are built from it once, in viewDidLoad. After that the page never rebuilds its content:
 * each appearance and each change made by the bar only bring the controls in line with the same
 * shared record. Inviting leads either to a pushed letter screen or to an overlay, whose answer
 * comes back through inviteViewRemoveFromeSuperViewWithStatus.
 */
#include "Classes/Talent/KQResumeInfoController.h"

#include "Classes/Resume/KQResumeSections.h"
#include "Classes/Talent/KQInterviewInviteController.h"
#include "platform/base/WhileAlive.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

void KQResumeInfoController::registerStoryboard() {
    ui::Storyboard::registerStoryboard(kStoryboard,
                                       [] { return std::make_shared<KQResumeInfoController>(); });
}

std::shared_ptr<ui::ScrollView> KQResumeInfoController::scrollView() const {
    return scrollView_.lock();
}

void KQResumeInfoController::viewDidLoad() {
    setupView();
    setupFooterView();
    setTitle(kTitle);
    // A seeker's page gets no right item here, which is why showInvitationState checks for one
    // before changing it.
    if (isPersonal_) {
        if (auto button = inviteBtn()) button->setHidden(true);
        return;
    }
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withTitle(
        kInviteTitle,
        base::whileAlive(*this, [](KQResumeInfoController& self, ui::BarButtonItem&) { self.invite(); })));
}

void KQResumeInfoController::setupView() {
    auto button = KQResumeSections::endButton("inviteBtn", kInviteButtonTitle);
    // Set up front, so that showInvitationState only has to disable the button for its text to
    // change.
    button->setTitle(kInvitedTitle, ui::ControlStateDisabled);
    button->addTarget(
        this, ui::ControlEventTouchUpInside,
        base::whileAlive(*this, [](KQResumeInfoController& self, ui::Control&) { self.invite(); }));
    inviteBtn_ = button;
    auto built = KQResumeSections::build(*view(), model_,
                                         {.titles = KQResumeSections::blockStyle(),
                                          .bottomSpace = kBarSpace,
                                          .endButton = button,
                                          .hidesSecretPhone = true});
    scrollView_ = built.scrollView;
    contentView_ = built.contentView;
}

void KQResumeInfoController::setupFooterView() {
    auto bar = KQResumeDetailsBottomView::dockIn(*view(), model_, kBarSpace);
    // Without a bar bottomView_ stays empty, and changedByBar then updates the invitation controls
    // alone.
    if (!bar) return;
    bottomView_ = bar;
    // A seeker reads the resume only; a company's bar acts on the page's own record.
    bar->setHidden(isPersonal_ || !model_);
    bar->setNeedsRefreshData(base::whileAlive(*this, &KQResumeInfoController::changedByBar));
    // The opener's block is looked up when the state moves, not now, so one set after the view has
    // loaded still runs.
    bar->setStateMoved(base::whileAlive(*this, [](KQResumeInfoController& self) {
        if (self.needsRefreshData_) self.needsRefreshData_();
    }));
}

void KQResumeInfoController::changedByBar() {
    showInvitationState();
    // The page keeps its content: only the bar follows the candidate's new state.
    if (auto bar = bottomView()) bar->reloadState();
}

void KQResumeInfoController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    showInvitationState();
}

// Moves the controls only towards invited: with no record, or with IsInvite false, they stay as
// they are. Repeating it is harmless.
void KQResumeInfoController::showInvitationState() {
    if (!model_ || !model_->IsInvite) return;
    if (auto button = inviteBtn()) button->setEnabled(false);
    if (auto item = navigationItem().rightBarButtonItem()) {
        item->title = kInvitedTitle;
        item->enabled = false;
    }
}

void KQResumeInfoController::invite() {
    if (!model_) return;
    if (isFromeSearchResume_) {
        auto letter = std::make_shared<KQInterviewInviteController>();
        letter->setModel(model_);
        if (auto navigation = navigationController()) navigation->pushViewController(letter, true);
        return;
    }
    // shared_from_this needs the controller to be owned by a shared_ptr, as the storyboard's
    // factory makes it.
    inviteOverlay_.open(*view(), model_, false,
                        std::dynamic_pointer_cast<KQInviteViewDelegate>(shared_from_this()));
}

// The overlay closes whatever the status; only a true status marks the record. Because the record
// is the opener's own, the opener sees the invitation there without a reload.
void KQResumeInfoController::inviteViewRemoveFromeSuperViewWithStatus(bool status) {
    inviteOverlay_.close();
    if (!status || !model_) return;
    model_->IsInvite = true;
    showInvitationState();
}
