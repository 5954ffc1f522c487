/*
 * Builds the job seeker's own rows of the personal centre and sends their taps to the resume
 * screens. buildSections adds the sections in the order that the Section values and
 * tableViewDidSelectRowAtIndexPath count on, with the service rows coming from the base class. The
 * three counters and the first resume-state row all end in pushResumeStates and differ only in the
 * index they pass. Preview and refresh first check for a visitor, who goes to the login screen
 * instead.
 */
#include "Classes/Community/KQProfileViewController.h"

#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQShowsResumeStates.h"
#include "Classes/Kit/models/KQShowsUserResume.h"
#include "Classes/Kit/widgets/KQResumeRefresh.h"
#include "Classes/Resume/KQResumeEditController.h"
#include "Classes/Resume/KQSignatureController.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace {

constexpr double kResumeActionsRowHeight = 60;

using Screen = KQProfileViewController;

}  // namespace

KQProfileViewController::KQProfileViewController() : KQPersonalCentre(kStoryboard, kSettingsImage) {}

std::optional<std::string> KQProfileViewController::pageName() const {
    return kPageName;
}

void KQProfileViewController::viewDidLoad() {
    // The navigation bar's title only: the tab stays "我的".
    navigationItem().title = kTitle;
    // The left item is set after this call, so it replaces one the base class may have put there.
    KQPersonalCentre::viewDidLoad();
    // The tab's root: an empty item where a back button would be.
    navigationItem().setLeftBarButtonItem(ui::BarButtonItem::withCustomView(std::make_shared<ui::View>()));
}

// The order of the calls fixes the section numbers: the counts are kResumeStateSection (0), the
// static section is kResumeSection (1) and the service rows follow. Moving a call without changing
// the numbers makes taps open the wrong screen.
void KQProfileViewController::buildSections() {
    addCountsSection("简历状态", {{{"beViewed", KQFormControls::action(*this, &Screen::beViewedClick)},
                                   {"interview", KQFormControls::action(*this, &Screen::interviewClick)},
                                   {"allResumes", KQFormControls::action(*this, &Screen::allResumesClick)}}});

    const double width = tableView()->bounds().width();
    addStaticSection();
    // The completeness sits in the resume's row rather than in the header.
    auto resume = captionCell("我的简历");
    // The base class's own view is moved here, not copied, so what the base class writes to it
    // still shows. On a table 375 points wide it spans x 195 to 345, and the right alignment ends
    // its text 30 points before the edge.
    auto proportion = infoProportion();
    proportion->removeFromSuperview();
    proportion->setFrame(ui::Rect::make(width - 180, 12, 150, 20));
    proportion->setTextAlignment(ui::TextAlignment::Right);
    resume->contentView()->addSubview(proportion);
    addStaticCell(resume);

    // The buttons take the taps in this row, so the row itself shows no highlight and the
    // selection handler does no more for it than deselect.
    auto actions = std::make_shared<ui::TableViewCell>();
    actions->selectionStyle = ui::TableViewCellSelectionStyle::None;
    struct Action {
        const char* outlet;
        const char* caption;
        void (Screen::*action)();
    };
    const Action buttons[] = {
        {"editResume", "编辑简历", &Screen::editResume},
        {"resumePreview", "预览简历", &Screen::resumePreview},
        {"refreshResume", "刷新简历", &Screen::refreshResume},
    };
    // A width of 375 gives buttons 125 wide at x 0, 125 and 250. The divisor and the loop bound
    // both repeat the length of buttons, so a fourth action must change them too.
    const double third = width / 3;
    for (int i = 0; i < 3; ++i) {
        const Action& button = buttons[i];
        auto control = KQFormControls::button(*actions->contentView(), button.outlet,
                                              ui::Rect::make(third * i, 0, third, kResumeActionsRowHeight),
                                              button.caption, KQFormControls::action(*this, button.action));
        control->setTitleColor(ui::Color::darkGray());
    }
    addStaticCell(actions, kResumeActionsRowHeight);

    addServiceSection();
}

void KQProfileViewController::changeSignature() {
    push(std::make_shared<KQSignatureController>());
}

void KQProfileViewController::editResume() {
    push(std::make_shared<KQResumeEditController>());
}

void KQProfileViewController::resumePreview() {
    auto account = KQAccountTool::account();
    if (KQAccountTool::isVisitor(account.get())) {
        sendVisitorToLogin();
        return;
    }
    auto board = ui::Storyboard::storyboardWithName(KQShowsUserResume::kStoryboard);
    auto preview = board ? board->instantiateInitialViewController() : nullptr;
    // A missing storyboard or a first scene of another class ends the method with nothing pushed.
    // The user id is set before the push, so the screen has it by the time it appears.
    auto* shows = dynamic_cast<KQShowsUserResume*>(preview.get());
    if (!shows) return;
    shows->setToUserId(account->UserId);
    push(preview);
}

void KQProfileViewController::refreshResume() {
    if (KQAccountTool::isVisitor()) {
        sendVisitorToLogin();
        return;
    }
    KQResumeRefresh::refreshResume(*this);
}

void KQProfileViewController::pushResumeStates(int index) {
    auto board = ui::Storyboard::storyboardWithName(KQShowsResumeStates::kStoryboard);
    auto screen = board ? board->instantiateViewControllerWithIdentifier(KQShowsResumeStates::kScene) : nullptr;
    // The index is set before the push, so the screen knows its starting list before it is shown.
    if (auto* states = dynamic_cast<KQShowsResumeStates*>(screen.get())) states->setInitViewIndex(index);
    push(screen);
}

void KQProfileViewController::beViewedClick() {
    pushResumeStates(KQShowsResumeStates::kBeViewed);
}

void KQProfileViewController::interviewClick() {
    pushResumeStates(KQShowsResumeStates::kInterviews);
}

void KQProfileViewController::allResumesClick() {
    pushResumeStates(KQShowsResumeStates::kAllStates);
}

void KQProfileViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                               const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    // Row 0 opens the same list as the beViewed counter. The counters' row and the actions row
    // match no branch here, because their controls carry their own actions.
    if (indexPath.section == kResumeStateSection && indexPath.row == 0) {
        pushResumeStates(KQShowsResumeStates::kBeViewed);
    } else if (indexPath.section == kResumeSection && indexPath.row == 0) {
        editResume();
    } else if (indexPath.section == kServiceSection) {
        selectServiceRow(indexPath.row);
    }
}
