/*
 * Fills the personal centre with the company's own rows and opens the screens behind them.
 * buildSections lays the rows out in a fixed order, which tableViewDidSelectRowAtIndexPath relies
 * on when it compares section and row numbers. Rows lead on in three ways: by a segue identifier
 * set on the cell, by a branch of the selection method, or by buttons lying inside the cell. The
 * counters and the first resume row all go through pushResumeManagement, differing only in the
 * list they ask for. Counts arrive through updateResumeProportionWithModel, which adds the
 * position count to what the base class shows.
 */
#include "Classes/Company/KQCompanyProfileTableViewController.h"

#include "Classes/Company/KQCompanyInfoEditController.h"
#include "Classes/Company/KQRefreshAllPositions.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQShowsCandidateManagement.h"
#include "Classes/Kit/models/KQShowsResumeManagement.h"
#include "Classes/Resume/KQSignatureController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace {

// Holds two stacked labels: the caption from 8 to 30 and the message from 32 to 52, which leaves 8
// below, the same as above. Changing this height means moving the label frames in buildSections
// too.
constexpr double kPositionRowHeight = 60;

const ui::Color kCountGrey = ui::Color::rgb255(114, 113, 113);

using Screen = KQCompanyProfileTableViewController;

}  // namespace

std::optional<std::string> KQCompanyProfileTableViewController::pageName() const {
    return kPageName;
}

// Each segue carries the name of the scene it opens, so buildSections can use the same constant as
// a row's segueIdentifier. A row whose segue is not registered here would have nothing to refer
// to.
void KQCompanyProfileTableViewController::registerStoryboard() {
    ui::Storyboard::registerStoryboard(kStoryboard, [] { return std::make_shared<Screen>(); });
    // The rows of the contact details and the authentication open their scenes by segue.
    ui::Storyboard::registerSegue(kStoryboard, kContactSegue, kContactSegue);
    ui::Storyboard::registerSegue(kStoryboard, kAuthenSegue, kAuthenSegue);
    // The candidate screens are the talent subsystem's scenes of this storyboard.
    ui::Storyboard::registerSegue(kStoryboard, KQShowsCandidateManagement::kInterviewScene,
                                  KQShowsCandidateManagement::kInterviewScene);
    ui::Storyboard::registerSegue(kStoryboard, KQShowsCandidateManagement::kApplicantScene,
                                  KQShowsCandidateManagement::kApplicantScene);
}

KQCompanyProfileTableViewController::KQCompanyProfileTableViewController()
    : KQPersonalCentre(kStoryboard, "tcdl") {}

void KQCompanyProfileTableViewController::viewDidLoad() {
    // The tab's item takes the title too.
    setTitle(kTitle);
    KQPersonalCentre::viewDidLoad();
}

// Adds the resume section, the company section and then the service rows. Their order has to match
// the Section values and the row numbers tested on selection, so a row inserted above another
// needs a look at both places.
void KQCompanyProfileTableViewController::buildSections() {
    // The position row is split by this width at the time of building: a table 320 wide gives two
    // buttons of 160, the second starting at x 160.
    const double width = tableView()->bounds().width();
    auto countLabelIn = [](ui::View& parent, const std::string& outlet, const ui::Rect& frame, double size,
                           const ui::Color& color) {
        return KQFormControls::label(parent, outlet, frame, size, color, ui::TextAlignment::Center);
    };

    addCountsSection("简历管理", {{{"Pending", KQFormControls::action(*this, &Screen::PendingClick)},
                                   {"interview", KQFormControls::action(*this, &Screen::interviewClick)},
                                   {"allResumes", KQFormControls::action(*this, &Screen::allResumesClick)}}});

    addStaticSection();
    addStaticCell(captionCell("企业信息"));
    auto positions = std::make_shared<ui::TableViewCell>();
    // The two buttons cover the whole row and take its touches, so the cell itself shows no
    // selection.
    positions->selectionStyle = ui::TableViewCellSelectionStyle::None;
    const double half = width / 2;
    auto manage = KQFormControls::button(*positions->contentView(), "positionManagement",
                                         ui::Rect::make(0, 0, half, kPositionRowHeight), "",
                                         KQFormControls::action(*this, &Screen::positionManagement));
    countLabelIn(*manage, "positionManagementCaption", ui::Rect::make(0, 8, half, 22), 15, ui::Color::darkGray())
        ->setText("职位管理");
    // Kept as a member because its text arrives later with the counts, while the refresh message
    // beside it is fixed.
    positionManagementMsg_ =
        countLabelIn(*manage, "positionManagementMsg", ui::Rect::make(0, 32, half, 20), 12, kCountGrey);
    auto refresh = KQFormControls::button(*positions->contentView(), "refreshPosition",
                                          ui::Rect::make(half, 0, half, kPositionRowHeight), "",
                                          KQFormControls::action(*this, &Screen::refreshPosition));
    countLabelIn(*refresh, "refreshPositionCaption", ui::Rect::make(0, 8, half, 22), 15, ui::Color::darkGray())
        ->setText("刷新职位");
    countLabelIn(*refresh, "refreshPositionMsg", ui::Rect::make(0, 32, half, 20), 12, kCountGrey)
        ->setText("一键刷新全部职位");
    // The labels lie on top of the buttons. With their interaction off, a touch on the caption or
    // message reaches the button beneath. Both loops must follow the creation of the labels, as
    // they cover only the subviews present at that moment.
    for (auto& view : manage->subviews()) view->setUserInteractionEnabled(false);
    for (auto& view : refresh->subviews()) view->setUserInteractionEnabled(false);
    addStaticCell(positions, kPositionRowHeight);
    // These four rows, 2 to 5 of the section, carry their target with them and need no branch in
    // the selection method.
    addStaticCell(captionCell("联系方式"))->segueIdentifier = kContactSegue;
    addStaticCell(captionCell("资质认证"))->segueIdentifier = kAuthenSegue;
    addStaticCell(captionCell("面试管理"))->segueIdentifier = KQShowsCandidateManagement::kInterviewScene;
    addStaticCell(captionCell("求职者管理"))->segueIdentifier = KQShowsCandidateManagement::kApplicantScene;

    addServiceSection();
}

// Answers for the one label this class adds and leaves the other outlet names to the base class.
std::shared_ptr<ui::Label> KQCompanyProfileTableViewController::countLabel(const std::string& outlet) const {
    if (outlet == "positionManagementMsg") return positionManagementMsg_;
    return KQPersonalCentre::countLabel(outlet);
}

// The base class updates its own counts first. A model without Companynum empties the message
// instead of leaving an older count. buildSections must have run, since it creates the label.
void KQCompanyProfileTableViewController::updateResumeProportionWithModel(const KQResumeProportionModel& model) {
    KQPersonalCentre::updateResumeProportionWithModel(model);
    positionManagementMsg_->setText(model.Companynum.value_or(""));
}

// Creates the resume screen through its storyboard and chooses the list it starts with. The screen
// is known here only by the KQShowsResumeManagement interface, so its concrete class can change
// without touching this code.
void KQCompanyProfileTableViewController::pushResumeManagement(int index) {
    auto board = ui::Storyboard::storyboardWithName(KQShowsResumeManagement::kStoryboard);
    auto screen =
        board ? board->instantiateViewControllerWithIdentifier(KQShowsResumeManagement::kScene) : nullptr;
    // The index is set before the push so that the screen already has it when it is shown. The
    // cast gives null for a missing screen or one without the interface, and no index is set then.
    if (auto* lists = dynamic_cast<KQShowsResumeManagement*>(screen.get())) lists->setInitViewIndex(index);
    push(screen);
}

void KQCompanyProfileTableViewController::changeSignature() {
    push(std::make_shared<KQSignatureController>());
}

// Leads to the same list as selecting the first row of the resume section.
void KQCompanyProfileTableViewController::PendingClick() {
    pushResumeManagement(KQShowsResumeManagement::kPending);
}

void KQCompanyProfileTableViewController::interviewClick() {
    pushResumeManagement(KQShowsResumeManagement::kInterviews);
}

void KQCompanyProfileTableViewController::allResumesClick() {
    pushResumeManagement(KQShowsResumeManagement::kAllResumes);
}

void KQCompanyProfileTableViewController::positionManagement() {
    pushScene(kStoryboard, "KQPositonManageController");
}

// Hands over this screen as a shared pointer; the refresh itself is carried out by
// KQRefreshAllPositions.
void KQCompanyProfileTableViewController::refreshPosition() {
    KQRefreshAllPositions::refreshPosition(shared_from_this());
}

// Handles only the rows that have neither a segue nor buttons of their own. A tap on "联系方式",
// section 1 row 2, matches no branch here, because its cell's segueIdentifier names the target.
// The row is deselected first, so it is not left highlighted when the user returns.
void KQCompanyProfileTableViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                           const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.section == kResumeSection && indexPath.row == 0) {
        pushResumeManagement(KQShowsResumeManagement::kPending);
    } else if (indexPath.section == kCompanySection && indexPath.row == 0) {
        push(std::make_shared<KQCompanyInfoEditController>());
    } else if (indexPath.section == kServiceSection) {
        selectServiceRow(indexPath.row);
    }
}
