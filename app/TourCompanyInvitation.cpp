// The tour's walk through the demo company's interview invitations: the demo seeker's resume
// from the home banner's resume advertisement, the inline invitation form on a copy handed over
// as applicant management will, with its position chooser and time picker, then the
// recruiter's letter the advertisement's page opens and sends; then the seeker's arranged
// interview under interview management, moved to another time.
#include "app/Tour.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/forms/KKDateTimePicker.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQADUtil.h"
#include "Classes/Talent/KQChooseInvitePositonController.h"
#include "Classes/Talent/KQInterviewInviteController.h"
#include "Classes/Talent/KQInterviewManageResumeController.h"
#include "Classes/Talent/KQInviteView.h"
#include "Classes/Talent/KQResumeInfoController.h"
#include "platform/base/Clock.h"
#include "platform/base/Date.h"
#include "platform/base/RecordMapper.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toolbar.h"

namespace kqx::app {

namespace {

// Drives the invitation screens by taps and waits, and each step reports whether its screen
// reached the expected state. Most steps start from the screen the step before left open, so their
// order matters. Two resume pages carry the first part: the advertisement's page stays on the
// stack while a copy is pushed above it, and the letter is opened once the copy is popped. Pages
// are held weakly, so a later step finds a null pointer when its page has gone. The last part asks
// the backend for an arranged interview, builds its page from the answer and checks that a new
// time reaches the model.
constexpr const char* kInvitedSeekerId = "238514";
// The demo seeker's application whose interview the demo's talk arranges.
constexpr const char* kArrangedPositionId = "810002";
// What the company offers the demo seeker, a designer: the position she applied to and was
// not invited for yet first.
const std::vector<std::string> kDesignerTrade = {"3D建模师", "首饰设计师", "珠宝设计师", "手绘设计师"};

}  // namespace

// Needs a time picker already on screen and fails without one. The day is counted from now and the
// hour comes from clockTime: on a Monday at 16:20, daysAhead 2 and "10:00" pick Wednesday 10:00.
bool Tour::confirmInvitationTime(int daysAhead, const char* clockTime) {
    auto picker =
        std::dynamic_pointer_cast<KKDateTimePicker>(driver_.findByClassName("KKDateTimePicker", true));
    if (!picker) return false;
    // Whole days are added in seconds, then the format keeps only the day, so the current hour
    // drops out before clockTime is joined on. The joined text has to fit
    // KQInviteView::kTimeFormat, or there is no time to set.
    const auto day =
        base::dates::format(base::Date{base::Clock::now() + daysAhead * 24 * 3600}, "yyyy-MM-dd");
    const auto time = base::dates::parse(day + " " + clockTime, KQInviteView::kTimeFormat);
    if (!time) return false;
    picker->picker->setDate(time->secondsSince1970);
    // The toolbar item is addressed by its number, so this tap depends on the order of the
    // toolbar's items.
    if (!driver_.tap(picker->toolbar()->viewForItem(4))) return false;
    driver_.settle(1);
    return true;
}

// Picks by the order of trade, not by the order of the list. If row 0 is 珠宝设计师 and row 1 is 3D建模师,
// both open, kDesignerTrade takes row 1 because 3D建模师 stands first in it. An empty trade takes the
// first open row. No match fails the step instead of offering some other position.
bool Tour::chooseOpenInvitePosition(const std::vector<std::string>& trade) {
    auto chooser = topScreen<KQChooseInvitePositonController>();
    if (!chooser) return false;
    const auto& rows = chooser->dataArr();
    // Rows that can't be invited for are passed over whatever their name. The result is a row
    // index, or -1 when nothing fits.
    auto rowOf = [&](const std::function<bool(const KQInvitePositonModel&)>& fits) {
        for (size_t row = 0; row < rows.size(); ++row)
            if (rows[row]->canInvite() && fits(*rows[row])) return static_cast<int>(row);
        return -1;
    };
    int open = -1;
    if (trade.empty()) open = rowOf([](const KQInvitePositonModel&) { return true; });
    // Stops at the first name that has an open row, so a later name is tried only when the earlier
    // ones gave -1. With an empty trade the loop doesn't run and the row found above stands.
    for (size_t i = 0; i < trade.size() && open < 0; ++i)
        open = rowOf([&](const KQInvitePositonModel& row) { return row.PostName == trade[i]; });
    if (open < 0) return why("no open position of the candidate's trade is left to offer");
    if (!driver_.selectRow(chooser->tableView(), 0, open)) return false;
    driver_.settle(1);
    return true;
}

void Tour::companyInvitationSteps() {
    // Three later steps need this page: as the source of the copied resume, as the place the
    // letter is opened from, and as the page that must be on top again after sending.
    std::weak_ptr<KQResumeInfoController> adPage;
    step("company-resume-ad", [&] {
        if (!selectTab(0)) return false;
        auto navigation = driver_.navigationController();
        if (!navigation) return false;
        // The click below is given the top controller to open from, so the stack is first brought
        // back to the home page.
        navigation->popToRootViewControllerAnimated(false);
        driver_.settle(0.5);
        // As the home banner's resume advertisement does.
        KQADUtil::ADClickWithType("1", kInvitedSeekerId, navigation->topViewController());
        if (!waitFor([&] { return topScreen<KQResumeInfoController>() != nullptr; }))
            return why("the advertisement opened no resume");
        driver_.settle(1);
        adPage = topScreen<KQResumeInfoController>();
        return true;
    });

    std::weak_ptr<KQResumeInfoController> plainPage;
    step("company-resume-info-invite-form", [&] {
        auto shown = adPage.lock();
        if (!shown || !shown->model()) return false;
        // Applicant management hands over its own row; here a copy of the shown resume.
        auto page = std::make_shared<KQResumeInfoController>();
        // The model is copied into an object of its own, so the two pages don't share one record.
        // The letter's step later reads IsInvite from the advertisement page's model.
        page->setModel(std::make_shared<KQReceiveResumeModel>(*shown->model()));
        plainPage = page;
        if (!pushOnTab(0, page)) return false;
        driver_.scroll(page->scrollView(), 2000);
        driver_.settle(0.5);
        if (!driver_.tap(page->inviteBtn())) return why("the invite button took no tap");
        driver_.settle(1);
        return page->inviteView() != nullptr;
    });
    step("company-invite-form-positions", [&] {
        auto page = plainPage.lock();
        if (!page || !page->inviteView()) return false;
        if (!driver_.tap(driver_.findByAccessibilityLabel("selectInvitePostBtn", true))) return false;
        driver_.settle(1);
        auto chooser = topScreen<KQChooseInvitePositonController>();
        // The rows may arrive after the chooser does. The comma expression lets them settle and
        // still yields true; when the wait fails, it is skipped and the step fails.
        return chooser && waitFor([&] { return !chooser->dataArr().empty(); }) && (driver_.settle(1), true);
    });
    step("company-invite-form-time", [&] {
        // Works on the chooser the step before left open.
        if (!chooseOpenInvitePosition(kDesignerTrade)) return false;
        auto page = plainPage.lock();
        // The advertisement's page below is of the same class, so the page is compared by
        // identity: the copy must be on top, not merely some resume page.
        if (!page || topScreen<KQResumeInfoController>() != page) return false;
        if (!driver_.tap(driver_.findByAccessibilityLabel("selectInviteTimeBtn", true))) return false;
        driver_.settle(1);
        return driver_.findByClassName("KKDateTimePicker", true) != nullptr;
    });
    step("company-invite-form-filled", [&] {
        auto page = plainPage.lock();
        // The picker was opened at the end of the step before. The position was chosen there too,
        // so both fields must hold text by now.
        if (!page || !confirmInvitationTime(2, "10:00")) return false;
        auto form = page->inviteView();
        return form && !form->inviteTime()->text().empty() && !form->invitePost()->text().empty();
    });

    step("company-resume-letter", [&] {
        auto page = plainPage.lock();
        // The filled form is given up, not sent. It is closed before its page is popped, and the
        // pop then uncovers the advertisement's page, which the check below expects on top.
        if (page && page->inviteView()) page->inviteView()->cancel();
        driver_.navigationController()->popViewControllerAnimated(false);
        driver_.settle(0.5);
        auto shown = adPage.lock();
        if (!shown || topScreen<KQResumeInfoController>() != shown) return false;
        auto item = shown->navigationItem().rightBarButtonItem();
        if (!item) return why("the page offers no invitation");
        item->press();
        driver_.settle(1);
        auto letter = topScreen<KQInterviewInviteController>();
        return letter && !letter->chenghu()->text().empty();
    });
    step("company-resume-letter-sent", [&] {
        auto letter = topScreen<KQInterviewInviteController>();
        if (!letter) return false;
        // The letter may already carry a position. One is chosen only while the field still shows
        // its prompt.
        if (letter->positon()->text() == KQInterviewInviteController::kPositionPrompt) {
            if (!driver_.tap(driver_.findByAccessibilityLabel("positonBtn", true))) return false;
            driver_.settle(1);
            auto chooser = topScreen<KQChooseInvitePositonController>();
            if (!chooser || !waitFor([&] { return !chooser->dataArr().empty(); }))
                return why("no positions to offer");
            if (!chooseOpenInvitePosition(kDesignerTrade)) return false;
        }
        // The button has to open the picker before confirmInvitationTime can find it, and the
        // short circuit keeps that order.
        if (!driver_.tap(driver_.findByAccessibilityLabel("timeBtn", true)) ||
            !confirmInvitationTime(2, "10:00"))
            return why("no time was chosen");
        if (!driver_.tap(driver_.findByAccessibilityLabel("sendBtn", true))) return false;
        auto shown = adPage.lock();
        // The return to the advertisement's page is the sign that the letter went. A page that has
        // gone never meets this condition, so shown is not null in the lines after it.
        if (!waitFor([&] { return shown && topScreen<KQResumeInfoController>() == shown; }))
            return why("the letter did not go");
        driver_.settle(0.3);
        return shown->model()->IsInvite && driver_.hasText("已邀请");
    });
    std::weak_ptr<KQInterviewManageResumeController> managed;
    step("company-interview-resume", [&] {
        driver_.navigationController()->popToRootViewControllerAnimated(false);
        driver_.settle(0.5);
        // Interview management hands over its row, read with its interview.
        auto account = KQAccountTool::account();
        auto headers = KQBackendRequest::accountHeaders(account.get());
        headers.emplace_back("ToUserId", kInvitedSeekerId);
        headers.emplace_back("PositionId", kArrangedPositionId);
        headers.emplace_back("IsShow", "1");
        // The callbacks hold both values by shared pointer, so an answer that comes after the wait
        // has ended still has somewhere to write. The inner pointer stays null until a record is
        // accepted.
        auto record = std::make_shared<std::shared_ptr<KQReceiveResumeModel>>();
        auto answered = std::make_shared<bool>(false);
        KQBackendRequest::post(
            KQService::Center, kMemberContacts, "GetCompanyResumeDetails", headers,
            [record, answered](const nlohmann::json& envelope) {
                *answered = true;
                if (KQBackendRequest::accepted(envelope))
                    *record = std::make_shared<KQReceiveResumeModel>(
                        base::recordFromJson<KQReceiveResumeModel>(KQBackendRequest::lastUserInfo(envelope)));
            },
            [answered] { *answered = true; });
        // A failed request and a refused answer both set answered and leave the record null, so
        // they end the wait at once and fail here.
        if (!waitFor([&] { return *answered; }) || !*record)
            return why("the arranged interview did not come");
        auto page = std::make_shared<KQInterviewManageResumeController>();
        page->setModel(*record);
        managed = page;
        if (!pushOnTab(0, page)) return false;
        driver_.scroll(page->scrollView(), 2000);
        driver_.settle(1);
        return page->inviteBtn() != nullptr;
    });
    step("company-interview-reschedule", [&] {
        auto page = managed.lock();
        if (!page || !driver_.tap(page->inviteBtn())) return false;
        driver_.settle(1);
        auto form = page->inviteView();
        // The form can be up before its position is known, so the step also waits for the position
        // model.
        return form && waitFor([&] { return form->positonModel() != nullptr; }) && (driver_.settle(1), true);
    });
    step("company-interview-rescheduled", [&] {
        auto page = managed.lock();
        // Another day and hour than the letter's interview: the seeker keeps both.
        if (!page || !driver_.tap(driver_.findByAccessibilityLabel("selectInviteTimeBtn", true)) ||
            !confirmInvitationTime(3, "15:30"))
            return why("no new time was chosen");
        // The text is copied before sending, because the form is gone once the new time is taken
        // and the model is compared with it afterwards.
        const std::string time = page->inviteView()->inviteTime()->text();
        if (!driver_.tap(driver_.findByAccessibilityLabel("sendBtn", true))) return false;
        if (!waitFor([&] { return !page->inviteView(); })) return why("the new time was not taken");
        driver_.settle(0.3);
        return page->model()->InterviewTime == time;
    });
    step("company-invitations-done", [&] {
        driver_.navigationController()->popToRootViewControllerAnimated(false);
        driver_.settle(1);
        return true;
    });
}

}  // namespace kqx::app
