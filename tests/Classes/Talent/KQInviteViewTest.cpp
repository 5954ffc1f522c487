/*
 * Opens the inline invitation form from the pages and the action bar that host it, and checks what
 * it shows, what it refuses and which headers it sends. The fixture opens it in its two roles, as
 * a new invitation on the resume page and as a reschedule in interview management. The position's
 * ID is kept apart from the text shown for it, so cases that go round the chooser set postID
 * themselves. Contact, telephone and address are filled by a lookup that answers later, and a case
 * reading them waits for it first. Answers can be held back on the backend to look at the form
 * while a call is running.
 */
#include "Classes/Talent/KQInviteView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/Kit/forms/KKDateTimePicker.h"
#include "Classes/Kit/request/NSString+DesUtilities.h"
#include "Classes/Talent/KQChooseInvitePositonController.h"
#include "Classes/Talent/KQInterviewManageResumeController.h"
#include "Classes/Talent/KQResumeDetailsBottomView.h"
#include "Classes/Talent/KQResumeInfoController.h"
#include "platform/base/Date.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toolbar.h"
#include "tests/Classes/Talent/TalentInviteTesting.h"
#include "tests/support/InkTesting.h"

namespace {

// The hosting page stays in a member, because tests go on asking it for the form, the cover and
// the button after the helper has returned. Each helper sets its own member, page or manage, and
// leaves the other alone.
class KQInviteViewTest : public kqx::testing::TalentInviteTest {
  protected:
    // The resume info page a company opened from a list, with the inline form open on it.
    std::shared_ptr<KQInviteView> openInvite(const std::shared_ptr<KQReceiveResumeModel>& record) {
        // Every call starts from a new empty root, so one test can open form after form without
        // building on the page of the round before.
        show(std::make_shared<ui::ViewController>());
        page = std::make_shared<KQResumeInfoController>();
        page->setModel(record);
        push(page);
        tapEndButton(page->scrollView());
        driver.settle();
        // Null if the tap opened no form, which is why each test asserts on the result before
        // using it.
        return page->inviteView();
    }
    // Interview management's resume with the reschedule form open on it.
    std::shared_ptr<KQInviteView> openReschedule(const std::shared_ptr<KQReceiveResumeModel>& record) {
        show(std::make_shared<ui::ViewController>());
        manage = std::make_shared<KQInterviewManageResumeController>();
        manage->setModel(record);
        push(manage);
        // Both pages name their end button alike, so the same helper opens the reschedule form
        // here.
        tapEndButton(manage->scrollView());
        driver.settle();
        return manage->inviteView();
    }
    // The button at the end of the content, scrolled into view.
    void tapEndButton(const std::shared_ptr<ui::ScrollView>& scroll) {
        // A failed ASSERT leaves this helper only. The function that called it goes on, so the
        // test still has to check the form it gets.
        ASSERT_NE(scroll, nullptr);
        driver.scroll(scroll, 2000);
        driver.settle();
        EXPECT_TRUE(tap("inviteBtn"));
    }
    static void fillForm(KQInviteView& form, const std::string& post, const std::string& contact,
                         const std::string& time, const std::string& tel, const std::string& address) {
        // The texts are set directly, past the keyboard and the choosers. postID is not touched:
        // writing a post's name here does not choose a position.
        form.invitePost()->setText(post);
        form.contactPerson()->setText(contact);
        form.inviteTime()->setText(time);
        form.contactTel()->setText(tel);
        form.inviteAddress()->setText(address);
    }

    std::shared_ptr<KQResumeInfoController> page;
    std::shared_ptr<KQInterviewManageResumeController> manage;
};

TEST_F(KQInviteViewTest, AReceivedPositionIsFixedAndItsLookupFillsContactTelephoneAndAddress) {
    auto record = candidate(kOpenId, kOpenName);
    auto form = openInvite(record);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->invitePost()->text(), kOpenName);
    EXPECT_EQ(form->postID, kOpenId);
    // Name and ID come with the record and are there at once. The fields checked below come with
    // the lookup's answer, so they are read only after this wait.
    ASSERT_TRUE(positionsAnswered());

    auto lookup = backend->lastRequest("GetInviteJobOffers");
    ASSERT_TRUE(lookup);
    EXPECT_EQ(lookup->valueOr("ToUserId"), kSeekerId);
    // The names are compared as an ordered list, so a header that is added, dropped or moved fails
    // the test.
    EXPECT_EQ(headerNames(*lookup), (std::vector<std::string>{"userId", "userPwd", "ToUserId", "OperateType",
                                                              "CreateDateTime", "PageIndex", "PageSize"}));
    EXPECT_EQ(lookup->valueOr("PageSize"), "200");
    EXPECT_EQ(form->contactPerson()->text(), kCompanyName);
    EXPECT_EQ(form->contactTel()->text(), kOpenPhone);
    EXPECT_EQ(form->inviteAddress()->text(), kOpenAddress);
    ASSERT_NE(form->positonModel(), nullptr);
    EXPECT_EQ(form->positonModel()->ID, kOpenId);

    // The position cannot be changed: the chooser does not open.
    const auto stack = driver.navigationStack();
    // The button can still be tapped; it just has no effect, which is seen by comparing the stack
    // before and after.
    ASSERT_TRUE(tap("selectInvitePostBtn"));
    driver.settle();
    EXPECT_EQ(driver.navigationStack(), stack);
}

TEST_F(KQInviteViewTest, TheChooserOffersOnlyPositionsTheCandidateWasNotInvitedFor) {
    auto form = openInvite(candidate());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->invitePost()->text(), "");
    ASSERT_TRUE(tap("selectInvitePostBtn"));
    driver.settle();
    auto chooser = std::dynamic_pointer_cast<KQChooseInvitePositonController>(
        driver.navigationController()->topViewController());
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->title(), "选择职位");
    EXPECT_EQ(chooser->inviteID, kSeekerId);
    ASSERT_TRUE(positionsAnswered());
    // All three positions are listed, the invited one included: it is marked and disabled, not
    // left out.
    ASSERT_EQ(chooser->dataArr().size(), 3u);
    auto table = chooser->tableView();
    EXPECT_EQ(table->rowHeight, KQChooseInvitePositonController::kRowHeight);

    // Row 1 is the position the candidate was already invited for, row 0 one that is still open.
    auto invited = table->cellForRowAtIndexPath(ui::IndexPath{0, 1});
    ASSERT_NE(invited, nullptr);
    EXPECT_EQ(invited->textLabel()->text(), kInvitedName);
    EXPECT_EQ(invited->detailTextLabel()->text(), "已邀请");
    EXPECT_FALSE(invited->isUserInteractionEnabled());
    // The tap itself is delivered and returns true. What must not happen is that the chooser takes
    // it as a choice and closes.
    EXPECT_TRUE(driver.tap(invited));
    driver.settle();
    EXPECT_EQ(driver.navigationController()->topViewController(), chooser);

    auto open = table->cellForRowAtIndexPath(ui::IndexPath{0, 0});
    EXPECT_EQ(open->detailTextLabel()->text(), "");
    ASSERT_TRUE(driver.selectRow(table, 0, 0));
    driver.settle();
    // A choice closes the chooser and hands the position to the form below, which takes over name,
    // ID and the three contact fields without a further step.
    EXPECT_EQ(driver.navigationController()->topViewController(), page);
    EXPECT_EQ(form->invitePost()->text(), kOpenName);
    EXPECT_EQ(form->postID, kOpenId);
    EXPECT_EQ(form->contactPerson()->text(), kCompanyName);
    EXPECT_EQ(form->contactTel()->text(), kOpenPhone);
    EXPECT_EQ(form->inviteAddress()->text(), kOpenAddress);
}

// A position's numbers written as a person writes them fill the telephone as the send check
// takes them, so that the form does not refuse what it filled in itself.
TEST_F(KQInviteViewTest, APositionsNumbersFillTheTelephoneAsDigitsTheCheckTakes) {
    // Hyphens, blanks and brackets drop out and a plain comma becomes "、":
    // "(020)34561234,13700137000" ends up as "02034561234、13700137000".
    const std::pair<const char*, const char*> cases[] = {
        {"0755-82345678", "075582345678"},
        {"0755-82345678、139 0013 9000", "075582345678、13900139000"},
        {"(020)34561234,13700137000", "02034561234、13700137000"},
    };
    for (const auto& [written, digits] : cases) {
        SCOPED_TRACE(written);
        // The handler is replaced in each round. It captures a string of its own, so it does not
        // depend on the loop's variables when a request arrives.
        backend->handle("MemberContacts", "GetInviteJobOffers",
                        [written = std::string(written)](const sandbox::BackendRequest&) {
                            auto positions = invitePositions();
                            positions[0]["PostPhone"] = written;
                            return sandbox::envelope("1", "", positions);
                        });
        // The backend's counts run on through the rounds. Waiting for one more than before keeps
        // an earlier round's answer from ending the wait too soon.
        const size_t asked = requestCount("GetInviteJobOffers");
        auto form = openInvite(candidate(kOpenId, kOpenName));
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(positionsAnswered(asked + 1));
        EXPECT_EQ(form->contactTel()->text(), digits);
        form->inviteTime()->setText("2026-12-18 14:30");
        const size_t sent = requestCount("CompanyIntervie");
        ASSERT_TRUE(tap("sendBtn"));
        ASSERT_TRUE(waitForRequest("CompanyIntervie", sent + 1));
        // What is sent is the text the field shows, so the digits must match here as well as on
        // the screen.
        EXPECT_EQ(backend->lastRequest("CompanyIntervie")->valueOr("InterViewContactPhone"), digits);
        // Nothing may still be on its way when the next round puts in another handler and opens a
        // new page.
        ASSERT_TRUE(allAnswersLanded());
    }
}

TEST_F(KQInviteViewTest, AChooserWithoutACandidateAsksUnderTheCompanysOwnId) {
    show(std::make_shared<ui::ViewController>());
    auto chooser = std::make_shared<KQChooseInvitePositonController>();
    // inviteID is left unset on this chooser. The request carries a ToUserId all the same, and it
    // is the signed-in company's.
    push(chooser);
    ASSERT_TRUE(positionsAnswered());
    auto request = backend->lastRequest("GetInviteJobOffers");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->valueOr("ToUserId"), kCompanyId);
}

TEST_F(KQInviteViewTest, SendingWantsEveryFieldInOrderThenDigitsAndIdeographicCommasOnly) {
    auto form = openInvite(candidate());
    ASSERT_NE(form, nullptr);
    // A position of the company chosen; the fields are what the cases vary.
    form->postID = kOpenId;
    // Most rows spoil a single field. "no time" also has "abc" as its telephone and still expects
    // the incomplete message, which shows that empty fields are looked for before the digits are
    // checked.
    struct Case {
        const char* what;
        const char* post;
        const char* contact;
        const char* time;
        const char* tel;
        const char* address;
        const char* error;  // nullptr: sent
    } cases[] = {
        {"no position", "", "王经理", "2026-12-18 14:30", "13900139000", "水贝",
         KQInviteView::kIncompleteText},
        {"no contact", kOpenName, "", "2026-12-18 14:30", "13900139000", "水贝",
         KQInviteView::kIncompleteText},
        {"no time", kOpenName, "王经理", "", "abc", "水贝", KQInviteView::kIncompleteText},
        {"no telephone", kOpenName, "王经理", "2026-12-18 14:30", "", "水贝", KQInviteView::kIncompleteText},
        {"no address", kOpenName, "王经理", "2026-12-18 14:30", "13900139000", "",
         KQInviteView::kIncompleteText},
        {"a comma", kOpenName, "王经理", "2026-12-18 14:30", "13900139000,0755", "水贝",
         Des::kBadTelListText},
        {"a blank", kOpenName, "王经理", "2026-12-18 14:30", "139 0013 9000", "水贝", Des::kBadTelListText},
        {"a hyphen", kOpenName, "王经理", "2026-12-18 14:30", "0755-82345678", "水贝", Des::kBadTelListText},
        {"a plus", kOpenName, "王经理", "2026-12-18 14:30", "+8613900139000", "水贝", Des::kBadTelListText},
        {"two numbers", kOpenName, "王经理", "2026-12-18 14:30", "13900139000、075582345678", "水贝",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Counted afresh for each case, so that every row is judged by its own request and not by
        // what an earlier one sent.
        const size_t before = requestCount("CompanyIntervie");
        fillForm(*form, c.post, c.contact, c.time, c.tel, c.address);
        form->send();
        if (c.error) {
            EXPECT_TRUE(hudShows(c.error));
            // The message is there as soon as send() returns. Settling afterwards gives a request
            // that should not exist the time to show up before the count is compared.
            driver.settle(2);
            EXPECT_EQ(requestCount("CompanyIntervie"), before);
        } else {
            // The separator "、" between two runs of digits is accepted, so this row gets past both
            // checks and reaches the backend.
            EXPECT_TRUE(waitForRequest("CompanyIntervie", before + 1));
        }
    }
}

// A resume found by the search carries the seeker's wished post and no position: the form shows
// that post, yet no position of the company is chosen. It used to send the invitation without
// one, for the backend to refuse it raw, then to say "fill everything in" over five filled
// fields; it now says what is missing: a position of the company.
TEST_F(KQInviteViewTest, AWishedPostShownWithoutAChosenPositionIsNotSent) {
    auto form = openInvite(candidate("", "珠宝销售"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->invitePost()->text(), "珠宝销售");
    // The field shows a post, but the ID behind it is empty, and it is the ID that decides whether
    // the form may be sent.
    EXPECT_EQ(form->postID, "");
    fillForm(*form, "珠宝销售", "王经理", "2026-12-18 14:30", "13900139000", kOpenAddress);
    // Sent twice, because the first refusal must leave the form as it was: the same message, the
    // same form on the page and still no request.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(tap("sendBtn"));
        EXPECT_TRUE(waitForHud(KQInviteView::kNoCompanyPositionText));
        ASSERT_TRUE(allAnswersLanded());
        EXPECT_EQ(requestCount("CompanyIntervie"), 0u);
        EXPECT_EQ(page->inviteView(), form);
    }

    // Choosing one of the company's positions lets it go, for that position.
    auto chooser = openChooser("selectInvitePostBtn");
    ASSERT_NE(chooser, nullptr);
    // Row 0 is an open position. Choosing it replaces the wished post in the field and sets the ID
    // that was missing.
    ASSERT_TRUE(driver.selectRow(chooser->tableView(), 0, 0));
    driver.settle();
    EXPECT_EQ(form->invitePost()->text(), kOpenName);
    ASSERT_TRUE(tap("sendBtn"));
    ASSERT_TRUE(waitForRequest("CompanyIntervie"));
    EXPECT_EQ(backend->lastRequest("CompanyIntervie")->valueOr("PositionId"), kOpenId);
}

TEST_F(KQInviteViewTest, AnInvitationSendsTheFormWhileAReschedulesSendsOnlyItsTime) {
    auto record = candidate();
    auto form = openInvite(record);
    ASSERT_NE(form, nullptr);
    form->postID = kOpenId;
    fillForm(*form, kOpenName, "王经理", "2026-12-18 14:30", "13900139000", kOpenAddress);
    ASSERT_TRUE(tap("sendBtn"));
    ASSERT_TRUE(waitForRequest("CompanyIntervie"));
    auto invite = backend->lastRequest("CompanyIntervie");
    // The two calls spell their headers differently: ToUserId and PositionId here, toUserId and
    // positionId in the reschedule below. The exact names are therefore part of the check.
    EXPECT_EQ(headerNames(*invite),
              (std::vector<std::string>{"userId", "userPwd", "ToUserId", "PositionId", "InterViewContact",
                                        "InterViewContactPhone", "InterViewAddress", "InterviewTime"}));
    EXPECT_EQ(invite->userId, kCompanyId);
    EXPECT_EQ(invite->valueOr("ToUserId"), kSeekerId);
    EXPECT_EQ(invite->valueOr("PositionId"), kOpenId);
    EXPECT_EQ(invite->valueOr("InterViewContact"), "王经理");
    EXPECT_EQ(invite->valueOr("InterviewTime"), "2026-12-18 14:30");
    ASSERT_TRUE(waitForHud(KQInviteView::kSentText));
    // The record had no position before. It takes the one the invitation was sent for once the
    // backend has accepted it, and the page lets go of the form.
    EXPECT_EQ(record->PositionId, kOpenId);
    EXPECT_FALSE(page->inviteView());

    auto arranged = interviewed("王经理", "13700137000", kOpenAddress);
    auto reschedule = openReschedule(arranged);
    ASSERT_NE(reschedule, nullptr);
    // A reschedule looks up its position too. The answer is awaited before sending, so the short
    // header list below is what goes out even with the position's data at hand.
    ASSERT_TRUE(positionsAnswered());
    reschedule->inviteTime()->setText("2026-12-20 10:00");
    ASSERT_TRUE(tap("sendBtn"));
    ASSERT_TRUE(waitForRequest("UpdateInterviewTime"));
    auto update = backend->lastRequest("UpdateInterviewTime");
    EXPECT_EQ(headerNames(*update),
              (std::vector<std::string>{"userId", "userPwd", "toUserId", "positionId", "InterviewTime"}));
    EXPECT_EQ(update->valueOr("toUserId"), kSeekerId);
    EXPECT_EQ(update->valueOr("positionId"), kOpenId);
    EXPECT_EQ(update->valueOr("InterviewTime"), "2026-12-20 10:00");
    ASSERT_TRUE(waitForHud("邀请成功"));
    EXPECT_FALSE(manage->inviteView());
    EXPECT_EQ(arranged->InterviewTime, "2026-12-20 10:00");
    // The new time goes into the record and into its last interview entry; with just one of them
    // changed, the two would contradict each other.
    EXPECT_EQ(arranged->intervieInfo->back().InterViewTime, "2026-12-20 10:00");
}

// The lookup answers after the form has shown the arranged interview: it used to put the
// company's name and the position's telephone and address over the interview's own, values a
// reschedule does not even send.
TEST_F(KQInviteViewTest, ARescheduleLookupFillsOnlyWhatTheInterviewLeftEmpty) {
    // Set before the form opens, because opening it starts the lookup and the answer could
    // otherwise come before the first checks.
    backend->holdAnswers(
        [](const sandbox::BackendRequest& request) { return request.action == "GetInviteJobOffers"; });
    // Contact and telephone are given and the address is left empty, so the lookup has exactly one
    // field to fill.
    auto form = openReschedule(interviewed("王经理", "13700137000", ""));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->contactPerson()->text(), "王经理");
    EXPECT_EQ(form->inviteTime()->text(), "2026-12-18 14:30");
    // Everything but the time is locked in a reschedule, in line with the call, which sends no
    // other field of the form.
    for (const auto& field :
         {form->invitePost(), form->contactPerson(), form->contactTel(), form->inviteAddress()})
        EXPECT_FALSE(field->isEnabled());
    EXPECT_TRUE(form->inviteTime()->isEnabled());
    EXPECT_EQ(form->contactTel()->layer().borderWidth, 0);

    // The request must have reached the backend and be held there before the release, or there
    // would be no answer to let go.
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    backend->releaseHeld();
    ASSERT_TRUE(positionsAnswered());
    ASSERT_NE(form->positonModel(), nullptr);
    // The answer carries the company's name and the position's number, yet both texts stay as
    // arranged. The empty address alone takes kOpenAddress.
    EXPECT_EQ(form->contactPerson()->text(), "王经理");
    EXPECT_EQ(form->contactTel()->text(), "13700137000");
    EXPECT_EQ(form->inviteAddress()->text(), kOpenAddress);
}

// A position's address longer than its field used to wrap onto a second line the 34-point field
// had no room for, the two lines touching its borders: it shows one line, clear of both.
TEST_F(KQInviteViewTest, ALongAddressShowsOneLineClearOfTheFieldsBorders) {
    auto form = openInvite(candidate(kOpenId, kOpenName));
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(positionsAnswered());
    auto field = form->inviteAddress();
    ASSERT_EQ(field->text(), kOpenAddress);
    // The border aside, what the field draws is its text.
    field->layer().borderWidth = 0;
    const ui::Rect bounds = field->bounds();
    // Measures the rectangle of what is really drawn, empty if nothing is. The border was taken
    // away above because it would count as ink and stretch that rectangle to the field's edges.
    const auto ink = kqx::testing::inkWithin(*field, bounds);
    ASSERT_TRUE(ink.has_value());
    // A wrapped address would make the ink taller than a single line of the field's font.
    EXPECT_LE(ink->height(), field->font.lineHeight());
    // Four points stay free above and below, so in a 34-point field the ink has to lie between 4
    // and 30.
    EXPECT_GE(ink->y(), 4);
    EXPECT_LE(ink->maxY(), bounds.height() - 4);
    // Past the padding on the left, within the field on the right.
    EXPECT_GE(ink->x(), 8);
    EXPECT_LE(ink->maxX(), bounds.width());
}

TEST_F(KQInviteViewTest, ThePickerStartsAtTheFieldsTimeAndWritesTheChosenOneBack) {
    auto form = openInvite(candidate());
    ASSERT_NE(form, nullptr);
    form->inviteTime()->setText("2026-12-18 14:30");
    ASSERT_TRUE(tap("selectInviteTimeBtn"));
    driver.settle();
    auto picker =
        std::dynamic_pointer_cast<KKDateTimePicker>(driver.findByClassName("KKDateTimePicker", true));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->picker->datePickerMode(), ui::DatePickerMode::DateAndTime);
    // The picker works in seconds since 1970, so the field's text is parsed with its own pattern
    // before the two are compared.
    EXPECT_EQ(picker->picker->date(),
              base::dates::parse("2026-12-18 14:30", "yyyy-MM-dd HH:mm")->secondsSince1970);
    EXPECT_TRUE(driver.findByText("选择日期"));
    picker->picker->setDate(base::dates::parse("2026-12-21 09:15", "yyyy-MM-dd HH:mm")->secondsSince1970);
    // The toolbar item at index 4 confirms the choice; moving the picker's date alone is not what
    // this test relies on to fill the field.
    ASSERT_TRUE(driver.tap(picker->toolbar()->viewForItem(4)));
    driver.settle();
    EXPECT_EQ(form->inviteTime()->text(), "2026-12-21 09:15");
}

TEST_F(KQInviteViewTest, TheCoverEndsEditingTheKeyboardLiftsTheFormAndCancelChangesNothing) {
    auto record = candidate();
    auto form = openInvite(record);
    ASSERT_NE(form, nullptr);
    auto cover = page->coverBtn();
    ASSERT_NE(cover, nullptr);
    // The cover starts 20 points above its parent's origin and is 667 high, so it ends at 647 in
    // the parent's coordinates.
    EXPECT_EQ(cover->frame(), ui::Rect::make(0, -20, 375, 667));

    ASSERT_TRUE(tap("contactPerson"));
    driver.settle();
    EXPECT_TRUE(form->contactPerson()->isEditing());
    EXPECT_TRUE(window->isKeyboardVisible());
    kqx::testing::expectFormLiftedClearOfKeyboard(*cover, *form, *window);

    // Beside the form, on the cover.
    ASSERT_TRUE(driver.tapAt(ui::Point{10, 80}));
    // A tap on the cover ends editing and no more: the keyboard goes and the lift, which is a
    // transform on the form, is undone, but the form stays open.
    driver.settle();
    EXPECT_FALSE(window->isKeyboardVisible());
    EXPECT_FALSE(form->contactPerson()->isEditing());
    EXPECT_EQ(form->transform(), ui::AffineTransform::identity());
    EXPECT_EQ(page->inviteView(), form);

    // Editing starts again so that cancelling is tried with the keyboard up and has to put it away
    // as well.
    ASSERT_TRUE(tap("contactPerson"));
    driver.settle();
    EXPECT_TRUE(form->contactPerson()->isEditing());

    ASSERT_TRUE(tap("cancelBtn"));
    driver.settle();
    EXPECT_FALSE(page->inviteView());
    // The pointer was taken before cancelling, so the cover can still be asked for its parent
    // after the page has closed the form.
    EXPECT_EQ(cover->superview(), nullptr);
    EXPECT_FALSE(window->isKeyboardVisible());
    EXPECT_FALSE(record->IsInvite);
    EXPECT_TRUE(page->inviteBtn()->isEnabled());
    EXPECT_EQ(requestCount("CompanyIntervie"), 0u);
}

// The time and the position are filled by their choosers only (a button lies over each field):
// Tab and Shift+Tab go through the typed fields and pass them by.
TEST_F(KQInviteViewTest, TabGoesThroughTheTypedFieldsAndPassesThoseOnlyAChooserFills) {
    auto form = openInvite(candidate());
    ASSERT_NE(form, nullptr);
    const std::string time = form->inviteTime()->text();
    ASSERT_TRUE(tap("contactPerson"));
    struct Step {
        unsigned modifiers;
        std::shared_ptr<ui::TextField> focused;
    };
    // Three Tabs lead from the contact back to the contact, and three Shift+Tabs go the same round
    // backwards, so the wrap at both ends is covered.
    const Step steps[] = {
        {0, form->contactTel()},
        {0, form->inviteAddress()},
        {0, form->contactPerson()},
        {ui::KeyShift, form->inviteAddress()},
        {ui::KeyShift, form->contactTel()},
        {ui::KeyShift, form->contactPerson()},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.focused->accessibilityLabel());
        EXPECT_TRUE(driver.pressKey(ui::Key::Tab, step.modifiers));
        EXPECT_TRUE(step.focused->isFirstResponder());
    }
    // Digits typed after Tab from the contact go to the telephone, never into the time.
    ASSERT_TRUE(driver.pressKey(ui::Key::Tab));
    // Whatever the telephone held is removed first, so that the digits typed next are all it
    // contains.
    ASSERT_TRUE(driver.clearText());
    ASSERT_TRUE(driver.typeText("13800138000"));
    EXPECT_EQ(form->contactTel()->text(), "13800138000");
    EXPECT_EQ(form->inviteTime()->text(), time);
    EXPECT_FALSE(form->inviteTime()->isFirstResponder());
    EXPECT_FALSE(form->invitePost()->isFirstResponder());
}

TEST_F(KQInviteViewTest, ASecondSendWhileTheFirstRunsSendsNothingAndSuccessMarksThePageAtOnce) {
    auto record = candidate();
    auto form = openInvite(record);
    ASSERT_NE(form, nullptr);
    form->postID = kOpenId;
    fillForm(*form, kOpenName, "王经理", "2026-12-18 14:30", "13900139000", kOpenAddress);
    backend->holdAnswers(
        [](const sandbox::BackendRequest& request) { return request.action == "CompanyIntervie"; });
    ASSERT_TRUE(tap("sendBtn"));
    // Once an answer is held, the first send is certainly still running when the second one is
    // tried.
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    // Called directly and not by a tap, so that the form's own guard is tested whatever state the
    // button is in.
    form->send();
    driver.settle();
    // Checked while the first call is open and again after its answer, so a second send that was
    // merely put off would be noticed too.
    EXPECT_EQ(requestCount("CompanyIntervie"), 1u);
    backend->releaseHeld();
    ASSERT_TRUE(waitForHud(KQInviteView::kSentText));
    EXPECT_EQ(requestCount("CompanyIntervie"), 1u);
    // Read right after the success message, without settling again: record, button and bar item
    // must have changed by the time the message shows.
    EXPECT_TRUE(record->IsInvite);
    EXPECT_FALSE(page->inviteBtn()->isEnabled());
    EXPECT_EQ(page->inviteBtn()->currentTitle(), "已邀请");
    auto item = page->navigationItem().rightBarButtonItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->title, "已邀请");
    EXPECT_FALSE(item->enabled);
    // On the bar at once, as shown.
    EXPECT_TRUE(driver.findByText("已邀请"));
}

TEST_F(KQInviteViewTest, ARefusalShowsItsMessageAndKeepsTheFormAndItsContents) {
    refuse("MemberContacts", "CompanyIntervie", "该职位已暂停招聘");
    auto record = candidate();
    auto form = openInvite(record);
    ASSERT_NE(form, nullptr);
    form->postID = kOpenId;
    fillForm(*form, kOpenName, "王经理", "2026-12-18 14:30", "13900139000", kOpenAddress);
    ASSERT_TRUE(tap("sendBtn"));
    ASSERT_TRUE(waitForHud("该职位已暂停招聘"));
    EXPECT_EQ(page->inviteView(), form);
    EXPECT_EQ(form->contactPerson()->text(), "王经理");
    EXPECT_EQ(form->inviteAddress()->text(), kOpenAddress);
    EXPECT_FALSE(record->IsInvite);
    // An accepted invitation writes its position into the record. A refused one must not, or the
    // candidate would look tied to a position nobody invited them for.
    EXPECT_EQ(record->PositionId, "");
}

// The action bar under a resume opens the same form: invite from its main button while the
// candidate waits, reschedule while an interview is arranged; a sent form refreshes the host.
TEST_F(KQInviteViewTest, TheActionBarInvitesAndReschedulesThroughTheForm) {
    struct Case {
        const char* what;
        std::shared_ptr<KQReceiveResumeModel> record;
        bool isUpdate;
        const char* action;
    } cases[] = {
        {"pending candidate", candidate(), false, "CompanyIntervie"},
        {"arranged interview", interviewed("王经理", "13700137000", kOpenAddress), true,
         "UpdateInterviewTime"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // With Status "3" the bar's main button opens the invitation. The arranged interview keeps
        // its status, as its form is opened through updateInviteInfo() below.
        if (!c.isUpdate) c.record->Status = "3";
        auto host = show(std::make_shared<ui::ViewController>());
        auto bar = KQResumeDetailsBottomView::loadFromNib();
        ASSERT_NE(bar, nullptr);
        host->view()->addSubview(bar);
        bar->setModel(c.record);
        // The bar's callback refers to this counter, which lives for one round only, like the bar
        // itself.
        int refreshed = 0;
        bar->setNeedsRefreshData([&refreshed] { ++refreshed; });
        if (c.isUpdate)
            bar->updateInviteInfo();
        else
            ASSERT_TRUE(driver.tap(bar->mainButton()));
        driver.settle();
        auto form = bar->inviteView();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->isUpdate, c.isUpdate);
        // Form and caller hold the same record object, so what a successful send writes is seen
        // through c.record further down.
        EXPECT_EQ(form->model(), c.record);
        EXPECT_EQ(form->superview(), bar->coverBtn());
        EXPECT_EQ(bar->coverBtn()->superview(), host->view());
        if (c.isUpdate) {
            form->inviteTime()->setText("2026-12-20 10:00");
        } else {
            form->postID = kOpenId;
            fillForm(*form, kOpenName, "王经理", "2026-12-18 14:30", "13900139000", kOpenAddress);
        }
        ASSERT_TRUE(tap("sendBtn"));
        ASSERT_TRUE(waitForRequest(c.action));
        // A request that has been recorded is not yet an answer that was handled. The form being
        // gone shows that the success path has run, and the checks below depend on it.
        ASSERT_TRUE(waitFor([&] { return !bar->inviteView(); }));
        // Exactly one refresh per sent form: none would leave the host showing old data, and a
        // second would load it twice.
        EXPECT_EQ(refreshed, 1);
        EXPECT_TRUE(c.record->IsInvite);
        EXPECT_EQ(bar->coverBtn(), nullptr);
        // The calls of this round have to finish before its host, bar and counter go out of scope.
        ASSERT_TRUE(allAnswersLanded());
    }
}

}  // namespace
