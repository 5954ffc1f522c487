// The tour's walk through the demo company's candidates: resume management from the centre's
// pending counter (pending, the interview days with a day tapped, all resumes, a row's details),
// a posted position's received resumes (one opened, back without its dot, the count written
// back), interview management (the position chooser, the call's question, a row's resume) and
// applicant management (filtered, one invited from its info page, back with the name grey).
#include "app/Tour.h"

#include <memory>
#include <utility>

#include "Classes/Company/KQCompanyProfileTableViewController.h"
#include "Classes/Company/KQPositonManageController.h"
#include "Classes/Company/KQWorkMangewCell.h"
#include "Classes/Kit/models/KQPositionInfoModel.h"
#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "Classes/Talent/KQAllResumeListViewController.h"
#include "Classes/Talent/KQApplicantManageController.h"
#include "Classes/Talent/KQChooseInvitePositonController.h"
#include "Classes/Talent/KQFilterChooserController.h"
#include "Classes/Talent/KQInterviewListViewController.h"
#include "Classes/Talent/KQInterviewManageCell.h"
#include "Classes/Talent/KQInterviewManageController.h"
#include "Classes/Talent/KQInterviewManageResumeController.h"
#include "Classes/Talent/KQInviteView.h"
#include "Classes/Talent/KQPendingListViewController.h"
#include "Classes/Talent/KQPositonRecieveResumeCell.h"
#include "Classes/Talent/KQPositonRecieveResumeController.h"
#include "Classes/Talent/KQRecieveResumeCell.h"
#include "Classes/Talent/KQResumeDetailsController.h"
#include "Classes/Talent/KQResumeInfoController.h"
#include "Classes/Talent/KQResumeManagementViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace kqx::app {

namespace {

// Gives the top screen as the asked type, or null when there is no navigation controller or
// another kind of screen is on top. A step can therefore test that its tap opened the right screen
// and get hold of it in one call.
template <class Screen>
std::shared_ptr<Screen> managementTop(const ui::testing::Driver& driver) {
    auto navigation = driver.navigationController();
    return navigation ? std::dynamic_pointer_cast<Screen>(navigation->topViewController()) : nullptr;
}

// Resume management shows its lists as child controllers, so managementTop can't find them. This
// returns the first child of the asked type, and null for a null screen, which lets callers pass
// the result of a lock() unchecked.
template <class List>
std::shared_ptr<List> managementChild(const std::shared_ptr<KQResumeManagementViewController>& screen) {
    if (!screen) return nullptr;
    for (const auto& child : screen->childViewControllers())
        if (auto list = std::dynamic_pointer_cast<List>(child)) return list;
    return nullptr;
}

}  // namespace

// The steps form chains: each starts from the screen the one before left on top, and the chains
// begin again from companyCentre(). Moving or dropping a step inside a chain breaks those after
// it. The locals are captured by reference, so step must run the bodies before this function
// returns.
void Tour::companyResumeManagementSteps() {
    // The screens shared between steps are held weakly, so the tour doesn't keep a closed one
    // alive; a later step that finds it gone returns false.
    std::weak_ptr<KQResumeManagementViewController> management;
    step("company-management-pending", [&] {
        auto centre = companyCentre();
        if (!centre || !driver_.tap(driver_.findByAccessibilityLabel("PendingBtn", true))) return false;
        driver_.settle(1);
        auto screen = managementTop<KQResumeManagementViewController>(driver_);
        management = screen;
        auto pending = managementChild<KQPendingListViewController>(screen);
        // The comma expression lets a settle stand inside the && chain: it runs when the wait has
        // succeeded and adds true to the result. The pictures are asked for after it, once the
        // rows have had time to appear.
        return pending && waitFor([&] { return networkIdle() && !pending->dataArr().empty(); }) &&
               (driver_.settle(1), true) &&
               (picturesArrived() || why("the applicants' portraits did not come"));
    });
    step("company-management-days", [&] {
        auto screen = management.lock();
        // The tab button is picked by the screen's own constant, so the step follows a change in
        // the order of the tabs.
        if (!screen || !driver_.tap(screen->tabBtns()[KQShowsResumeManagement::kInterviews])) return false;
        driver_.settle(1);
        auto days = managementChild<KQInterviewListViewController>(screen);
        return days && waitFor([&] { return networkIdle() && !days->dateArr().empty(); }) &&
               (driver_.settle(1), true);
    });
    step("company-management-day-tapped", [&] {
        auto days = managementChild<KQInterviewListViewController>(management.lock());
        // A second day is needed because a tap on the day already chosen would leave itemIndex as
        // it was and prove nothing.
        if (!days || days->dateArr().size() < 2) return why("fewer than two interview days");
        // Picks a day other than the current one: with itemIndex 0 it is day 1, with itemIndex 3
        // it is day 0. The button is then looked up as "day1" or "day0".
        const int other = days->itemIndex() == 0 ? 1 : 0;
        auto button = driver_.findByAccessibilityLabel("day" + std::to_string(other));
        if (!button) return false;
        // The button is brought into the strip's visible part first, without animation, so that it
        // isn't still moving when tapped.
        days->dateScrollView()->scrollRectToVisible(button->frame(), false);
        if (!driver_.tap(button)) return false;
        driver_.settle(1);
        // The tap counts once the list reports the new day and its requests are over. An empty day
        // passes too, as the rows aren't tested.
        return waitFor([&] { return networkIdle() && days->itemIndex() == other; }) &&
               (driver_.settle(1), true);
    });
    step("company-management-all", [&] {
        auto screen = management.lock();
        if (!screen || !driver_.tap(screen->tabBtns()[KQShowsResumeManagement::kAllResumes])) return false;
        driver_.settle(1);
        auto all = managementChild<KQAllResumeListViewController>(screen);
        return all && waitFor([&] { return networkIdle() && !all->dataArr().empty(); }) &&
               (driver_.settle(1), true);
    });
    step("company-management-details", [&] {
        auto all = managementChild<KQAllResumeListViewController>(management.lock());
        // Takes the first row of the list the step before left showing, so that step's wait for a
        // filled dataArr matters here.
        if (!all || !driver_.selectRow(all->tableView(), 0, 0)) return false;
        driver_.settle(1);
        return managementTop<KQResumeDetailsController>(driver_) && waitFor(networkIdle) &&
               (driver_.settle(1), true);
    });

    // A posted position's received resumes, from the position management.
    std::weak_ptr<KQPositonManageController> positions;
    std::weak_ptr<KQPositonRecieveResumeController> received;
    // Stays 0 when no position has unread resumes, so the step then opens the first position
    // instead of failing.
    size_t positionRow = 0;
    step("company-position-resumes", [&] {
        auto centre = companyCentre();
        if (!centre || !driver_.tap(driver_.findByAccessibilityLabel("positionManagement", true)))
            return false;
        driver_.settle(1);
        auto list = managementTop<KQPositonManageController>(driver_);
        positions = list;
        if (!list || !waitFor([&] { return networkIdle() && !list->dataArr().empty(); }))
            return why("no positions came");
        // The first position with unread resumes.
        for (size_t row = 0; row < list->dataArr().size(); ++row)
            if (!list->dataArr()[row]->NewCount.empty() && list->dataArr()[row]->NewCount != "0") {
                // NewCount is text, and both an empty string and "0" mean nothing new. With the
                // counts "", "0", "3", "1" the loop stops at row 2.
                positionRow = row;
                break;
            }
        driver_.settle(0.5);
        // The position's index goes first in the index path, with 0 second: position 2 is {2, 0}.
        // The applicants' table further down has it the other way round, {0, 2}, so the two forms
        // can't be swapped.
        auto cell = std::dynamic_pointer_cast<KQWorkMangewCell>(
            list->tableView()->cellForRowAtIndexPath({static_cast<int>(positionRow), 0}));
        // A position further down the list may have no cell yet. It is scrolled to the top without
        // animation and, after a short settle, asked for again; a second null fails the step.
        if (!cell) {
            list->tableView()->scrollToRowAtIndexPath({static_cast<int>(positionRow), 0},
                                                      ui::TableViewScrollPosition::Top, false);
            driver_.settle(0.5);
            cell = std::dynamic_pointer_cast<KQWorkMangewCell>(
                list->tableView()->cellForRowAtIndexPath({static_cast<int>(positionRow), 0}));
        }
        // The tap goes to the cell's own resume button and not to the row.
        if (!cell || !driver_.tap(cell->goResumeBtn())) return why("the received resumes took no tap");
        driver_.settle(1);
        auto screen = managementTop<KQPositonRecieveResumeController>(driver_);
        received = screen;
        return screen && waitFor([&] { return networkIdle() && !screen->dataArr().empty(); }) &&
               (driver_.settle(1), true) && picturesArrived();
    });
    step("company-position-resume-opened", [&] {
        auto screen = received.lock();
        if (!screen) return false;
        // Row 0 is the fallback when every resume has been read. Otherwise the first record still
        // marked EnterpriseUnreadStatus is opened.
        int row = 0;
        for (size_t i = 0; i < screen->dataArr().size(); ++i)
            if (screen->dataArr()[i]->EnterpriseUnreadStatus) {
                row = static_cast<int>(i);
                break;
            }
        if (!driver_.selectRow(screen->tableView(), 0, row)) return false;
        driver_.settle(1);
        // This step waits for the requests to end and tests no field of the page.
        return managementTop<KQResumeDetailsController>(driver_) && waitFor(networkIdle) &&
               (driver_.settle(1), true);
    });
    step("company-position-resumes-back", [&] {
        if (!driver_.tapBack()) return false;
        driver_.settle(1);
        auto screen = received.lock();
        // Compares the pointers, so the very screen opened before must be on top again; a new one
        // of the same class wouldn't pass.
        return screen && managementTop<KQPositonRecieveResumeController>(driver_) == screen;
    });
    step("company-position-new-count", [&] {
        // The resume's details were left in the step before, so this second step back leaves the
        // received resumes and uncovers the position list.
        if (!driver_.tapBack()) return false;
        driver_.settle(1);
        auto list = positions.lock();
        return list && managementTop<KQPositonManageController>(driver_) == list;
    });

    // Interview management from the centre's row.
    std::weak_ptr<KQInterviewManageController> interviews;
    step("company-interview-management", [&] {
        auto centre = companyCentre();
        // The centre's rows are addressed by section and row: section 1, row 4 here and row 5 for
        // the applicants. Both numbers must follow if the centre's rows are rearranged.
        if (!centre || !driver_.selectRow(centre->tableView(), 1, 4)) return false;
        driver_.settle(1);
        auto list = managementTop<KQInterviewManageController>(driver_);
        interviews = list;
        return list && waitFor([&] { return networkIdle() && !list->dataArr().empty(); }) &&
               (driver_.settle(1), true);
    });
    step("company-interview-position-chooser", [&] {
        auto list = interviews.lock();
        if (!list || !driver_.tap(driver_.findByAccessibilityLabel("filter0", true))) return false;
        driver_.settle(1);
        auto chooser = managementTop<KQFilterChooserController>(driver_);
        // A single entry isn't enough: the chooser must offer at least two.
        return chooser && waitFor([&] { return networkIdle() && chooser->dataArr().size() > 1; }) &&
               (driver_.settle(1), true);
    });
    step("company-interview-call", [&] {
        // The chooser is still on top and has to be left before a cell of the list can be tapped.
        if (!driver_.tapBack()) return false;
        driver_.settle(1);
        auto list = interviews.lock();
        if (!list) return false;
        auto cell = std::dynamic_pointer_cast<KQInterviewManageCell>(
            list->tableView()->cellForRowAtIndexPath({0, 0}));
        if (!cell || !driver_.tap(cell->callButton())) return why("the call button took no tap");
        driver_.settle(1);
        // The alert is left standing on purpose: the next step begins by answering it.
        return driver_.topmostAlertView() != nullptr;
    });
    step("company-interview-row-resume", [&] {
        // Cancel ends the question without going on to the call. The alert has to go before a row
        // of the list beneath can be selected.
        if (!driver_.pressAlertButton("取消")) return false;
        driver_.settle(1);
        auto list = interviews.lock();
        if (!list || !driver_.selectRow(list->tableView(), 0, 0)) return false;
        driver_.settle(1);
        return managementTop<KQInterviewManageResumeController>(driver_) && waitFor(networkIdle) &&
               (driver_.settle(1), true);
    });

    // Applicant management: the women among the applicants, one invited from its info page.
    std::weak_ptr<KQApplicantManageController> applicants;
    step("company-applicants-filtered", [&] {
        auto centre = companyCentre();
        if (!centre || !driver_.selectRow(centre->tableView(), 1, 5)) return false;
        driver_.settle(1);
        auto list = managementTop<KQApplicantManageController>(driver_);
        applicants = list;
        // The unfiltered applicants must have come before the filter is touched, so that this
        // first load can't be taken for the filtered one.
        if (!list || !waitFor([&] { return networkIdle() && !list->dataArr().empty(); })) return false;
        if (!driver_.tap(driver_.findByAccessibilityLabel("filter3", true))) return false;
        driver_.settle(1);
        if (!driver_.tapText("女")) return why("no gender to choose");
        driver_.settle(1);
        // Rows from before the filter could satisfy the emptiness test, so the idle network is
        // asked for as well, after the settle above has given the new request time to start. The
        // caption shows that the choice was taken.
        return waitFor([&] { return networkIdle() && !list->dataArr().empty(); }) &&
               list->captionLabel(KQApplicantManageController::kGender)->text() == "女" &&
               (driver_.settle(1), true);
    });
    std::weak_ptr<KQResumeInfoController> info;
    // Stays -1 until an applicant has been opened. The last step checks for that before using it
    // as an index, since -1 cast to size_t would be far out of range.
    int invitedRow = -1;
    step("company-applicant-invite-form", [&] {
        auto list = applicants.lock();
        if (!list) return false;
        // Unlike the resume step above there is no fallback to row 0, because an applicant already
        // invited would prove nothing. With IsInvite true, true, false the row is 2; with all of
        // them true it stays -1 and the step fails.
        int row = -1;
        for (size_t i = 0; i < list->dataArr().size(); ++i)
            if (!list->dataArr()[i]->IsInvite) {
                row = static_cast<int>(i);
                break;
            }
        if (row < 0 || !driver_.selectRow(list->tableView(), 0, row)) return why("no applicant to invite");
        // Kept for the last step, which looks at the same row again after the invitation.
        invitedRow = row;
        driver_.settle(1);
        auto page = managementTop<KQResumeInfoController>(driver_);
        info = page;
        if (!page || !waitFor(networkIdle)) return false;
        // The long scroll takes the page towards its end, to bring the invite button within reach
        // of the tap.
        driver_.scroll(page->scrollView(), 2000);
        driver_.settle(0.5);
        if (!driver_.tap(page->inviteBtn())) return why("the invite button took no tap");
        driver_.settle(1);
        auto form = page->inviteView();
        // The form looks up the position applied for, under the busy HUD.
        if (!form || !waitFor(networkIdle)) return false;
        driver_.settle(1);
        // The post may already be filled in from the position applied for. The chooser is opened
        // when that lookup left the field empty, and it must have its positions before one can be
        // picked.
        if (form->invitePost()->text().empty()) {
            if (!driver_.tap(driver_.findByAccessibilityLabel("selectInvitePostBtn", true))) return false;
            driver_.settle(1);
            auto chooser = managementTop<KQChooseInvitePositonController>(driver_);
            if (!chooser || !waitFor([&] { return networkIdle() && !chooser->dataArr().empty(); }))
                return why("the positions to offer did not come");
            if (!chooseOpenInvitePosition()) return why("no position to offer");
        }
        // The time is chosen on both paths, whether or not the post was already filled in.
        if (!driver_.tap(driver_.findByAccessibilityLabel("selectInviteTimeBtn", true))) return false;
        driver_.settle(1);
        if (!confirmInvitationTime(4, "11:00")) return why("no time was chosen");
        // What the position left open is typed; the number again in digits alone.
        const std::pair<std::shared_ptr<ui::TextField>, const char*> typed[] = {
            {form->contactPerson(), "王经理"},
            {form->contactTel(), "13900139000"},
            {form->inviteAddress(), "深圳市罗湖区水贝"}};
        for (const auto& [field, text] : typed) {
            // A contact person or address that is already there is kept, and an empty one gets the
            // text above. The telephone goes on in either case, so its old content is cleared and
            // replaced.
            if (!field->text().empty() && field != form->contactTel()) continue;
            // Clearing and typing name no field, so they depend on the tap before them having put
            // the cursor in the right one. The || chain stops at the first that fails.
            if (!driver_.tap(field) || !driver_.clearText() || !driver_.typeText(text))
                return why("a field took no typing");
        }
        driver_.settle(0.5);
        // Nothing has been sent yet. The form stays open, with post and time filled, for the next
        // step to send.
        return !form->invitePost()->text().empty() && !form->inviteTime()->text().empty();
    });
    step("company-applicant-invited", [&] {
        auto page = info.lock();
        if (!page || !driver_.tap(driver_.findByAccessibilityLabel("sendBtn", true))) return false;
        // The page's record turning to IsInvite is the sign that the invitation was accepted; the
        // tap on the send button isn't enough. A page without a model yet just keeps the wait
        // going.
        if (!waitFor([&] { return page->model() && page->model()->IsInvite; }))
            return why("the invitation did not go");
        driver_.settle(2);
        return true;
    });
    step("company-applicants-invited-grey", [&] {
        if (!driver_.tapBack()) return false;
        driver_.settle(1);
        auto list = applicants.lock();
        if (!list || invitedRow < 0 || managementTop<KQApplicantManageController>(driver_) != list)
            return false;
        // The row's record is the one the info page marked.
        auto cell = std::dynamic_pointer_cast<KQRecieveResumeCell>(
            list->tableView()->cellForRowAtIndexPath({0, invitedRow}));
        // Checks the data and the display separately: the record must be marked, and the cell must
        // have been drawn again with the grey name. invitedRow still fits as long as the list
        // keeps its order.
        return cell && list->dataArr()[static_cast<size_t>(invitedRow)]->IsInvite &&
               cell->name()->textColor() == ui::Color::lightGray();
    });
}

}  // namespace kqx::app
