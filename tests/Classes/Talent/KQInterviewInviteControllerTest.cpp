/*
 * Walks a company from a candidate's resume page into the interview letter, through choosing a
 * position and a time, to sending it. The resume page, the letter and the position chooser share
 * one navigation stack, and the letter reports success by marking the candidate's record and
 * popping back to the resume page. The fixture keeps that page, so tests can check what it shows
 * afterwards. Position and time have to be filled before sending, or the letter shows an error and
 * no request leaves.
 */
#include "Classes/Talent/KQInterviewInviteController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/Kit/forms/KKDateTimePicker.h"
#include "Classes/Talent/KQChooseInvitePositonController.h"
#include "Classes/Talent/KQResumeInfoController.h"
#include "platform/base/Date.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toolbar.h"
#include "tests/Classes/Talent/TalentInviteTesting.h"

namespace {

class KQInterviewInviteControllerTest : public kqx::testing::TalentInviteTest {
  protected:
    // The resume info page a company opened from its collected resumes, its letter screen on top.
    std::shared_ptr<KQInterviewInviteController> openLetter(
        const std::shared_ptr<KQReceiveResumeModel>& record) {
        show(std::make_shared<ui::ViewController>());
        // Kept in the fixture because the sending test compares it with the top controller after
        // the letter has popped.
        page = std::make_shared<KQResumeInfoController>();
        // The page shares this record with the test, which is how a test can later see the
        // invitation marked on it.
        page->setModel(record);
        page->setIsFromeSearchResume(true);
        push(page);
        auto item = page->navigationItem().rightBarButtonItem();
        // A function that returns a value can't use ASSERT_NE, so this records the failure and the
        // check below avoids the null press.
        EXPECT_NE(item, nullptr);
        if (item) item->press();
        driver.settle();
        return std::dynamic_pointer_cast<KQInterviewInviteController>(
            driver.navigationController()->topViewController());
    }
    // A `positionId` of 0 stands for a record without a position and leaves its id and name empty.
    // Phone and address are filled either way, so a test that wants them missing has to clear
    // them.
    static std::shared_ptr<KQReceiveResumeModel> receivedFor(int32_t positionId) {
        auto record = candidate(positionId ? std::to_string(positionId) : "", positionId ? kOpenName : "");
        record->PositionManagementId = positionId;
        record->PostPhone = "13900139000";
        record->PostAddress = "深圳市罗湖区水贝二路";
        return record;
    }
    void pickTime(const std::string& time) {
        ASSERT_TRUE(tap("timeBtn"));
        driver.settle();
        auto picker =
            std::dynamic_pointer_cast<KKDateTimePicker>(driver.findByClassName("KKDateTimePicker", true));
        ASSERT_NE(picker, nullptr);
        // `time` must fit the pattern, because the parsed result is dereferenced straight away.
        picker->picker->setDate(base::dates::parse(time, "yyyy-MM-dd HH:mm")->secondsSince1970);
        // Setting the date is not enough, the picker has to be confirmed as well. The tap goes by
        // position, so reordering the toolbar's items would break it.
        ASSERT_TRUE(driver.tap(picker->toolbar()->viewForItem(4)));
        driver.settle();
    }

    std::shared_ptr<KQResumeInfoController> page;
};

TEST_F(KQInterviewInviteControllerTest, TheLetterGreetsTheCandidateAndShowsWhatTheRecordNames) {
    struct Case {
        const char* what;
        int32_t positionId;
        const char* position;
    } cases[] = {
        {"received for a position", 810001, kOpenName},
        {"no position", 0, KQInterviewInviteController::kPositionPrompt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto letter = openLetter(receivedFor(c.positionId));
        ASSERT_NE(letter, nullptr);
        EXPECT_EQ(letter->title(), "面试邀请");
        EXPECT_EQ(letter->chenghu()->text(), "      林晓雨先生/小姐，您好！");
        EXPECT_EQ(letter->name()->text(), "林晓雨");
        EXPECT_EQ(letter->company()->text(), kCompanyName);
        EXPECT_EQ(letter->positon()->text(), c.position);
        // The id is the number turned into text, so a letter without a position holds "0" here and
        // not an empty string.
        EXPECT_EQ(letter->model1()->ID, std::to_string(c.positionId));
        EXPECT_EQ(letter->time()->text(), KQInterviewInviteController::kTimePrompt);
        EXPECT_EQ(letter->phone()->text(), "13900139000");
        EXPECT_EQ(letter->adress()->text(), "深圳市罗湖区水贝二路");
        auto confirm = letter->navigationItem().rightBarButtonItem();
        ASSERT_NE(confirm, nullptr);
        EXPECT_EQ(confirm->title, "确认");
    }
}

TEST_F(KQInterviewInviteControllerTest, PhoneAndAddressHintInGreyUntilTheChosenPositionBringsThem) {
    auto record = receivedFor(0);
    // One field is absent and the other empty, so both ways of having no value must lead to the
    // same hint.
    record->PostPhone.reset();
    record->PostAddress = "";
    auto letter = openLetter(record);
    ASSERT_NE(letter, nullptr);
    for (const auto& row : {letter->phone(), letter->adress()}) {
        SCOPED_TRACE(row->accessibilityLabel());
        EXPECT_EQ(row->text(), KQInterviewInviteController::kPositionDetailHint);
        EXPECT_EQ(row->textColor(), ui::Color::rgb255(187, 187, 187));
    }
    // Taken while the hint is showing, to prove below that the colour changes along with the text.
    const ui::Color hint = letter->phone()->textColor();

    ASSERT_TRUE(tap("positonBtn"));
    driver.settle();
    auto chooser = std::dynamic_pointer_cast<KQChooseInvitePositonController>(
        driver.navigationController()->topViewController());
    ASSERT_NE(chooser, nullptr);
    // The chooser's rows come from the backend, so there is nothing to select until this answer
    // has landed.
    ASSERT_TRUE(positionsAnswered());
    ASSERT_TRUE(driver.selectRow(chooser->tableView(), 0, 0));
    driver.settle();
    EXPECT_EQ(letter->phone()->text(), kOpenPhone);
    EXPECT_EQ(letter->adress()->text(), kOpenAddress);
    for (const auto& row : {letter->phone(), letter->adress()}) EXPECT_NE(row->textColor(), hint);
}

TEST_F(KQInterviewInviteControllerTest, APromptStillShowingIsRefusedLikeNothingChosen) {
    // With both missing the position is named first, so the first two cases expect the same error.
    struct Case {
        const char* what;
        int32_t positionId;
        bool pickTime;
        const char* error;
    } cases[] = {
        {"no position, no time", 0, false, KQInterviewInviteController::kNoPositionText},
        {"no position", 0, true, KQInterviewInviteController::kNoPositionText},
        {"no time", 810001, false, KQInterviewInviteController::kNoTimeText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto letter = openLetter(receivedFor(c.positionId));
        ASSERT_NE(letter, nullptr);
        if (c.pickTime) pickTime("2026-12-19 10:00");
        ASSERT_TRUE(tap("sendBtn"));
        EXPECT_TRUE(hudShows(c.error));
        driver.settle(2);
    }
    // Counted once after the loop, so it covers all three refusals.
    EXPECT_EQ(requestCount("AddHRLetter"), 0u);
}

TEST_F(KQInterviewInviteControllerTest, ALetterForAChosenPositionMarksTheCandidateInvitedAndPops) {
    auto record = receivedFor(0);
    auto letter = openLetter(record);
    ASSERT_NE(letter, nullptr);
    ASSERT_TRUE(tap("positonBtn"));
    driver.settle();
    auto chooser = std::dynamic_pointer_cast<KQChooseInvitePositonController>(
        driver.navigationController()->topViewController());
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->inviteID, kSeekerId);
    ASSERT_TRUE(positionsAnswered());
    ASSERT_TRUE(driver.selectRow(chooser->tableView(), 0, 0));
    driver.settle();
    // Choosing a row has to close the chooser by itself and bring back the same letter, not a new
    // one.
    ASSERT_EQ(driver.navigationController()->topViewController(), letter);
    EXPECT_EQ(letter->positon()->text(), kOpenName);
    EXPECT_EQ(letter->phone()->text(), kOpenPhone);
    EXPECT_EQ(letter->adress()->text(), kOpenAddress);
    pickTime("2026-12-19 10:00");
    EXPECT_EQ(letter->time()->text(), "2026-12-19 10:00");

    ASSERT_TRUE(tap("sendBtn"));
    ASSERT_TRUE(waitForHud(KQInterviewInviteController::kSentText));
    auto sent = backend->lastRequest("AddHRLetter");
    ASSERT_TRUE(sent);
    // Compares whole lists, so an extra, missing or reordered field fails, not just a wrong name.
    EXPECT_EQ(headerNames(*sent), (std::vector<std::string>{"FromCompanyId", "ToUserId", "InterviewTime",
                                                            "PositionManagementId", "userId", "userPwd"}));
    EXPECT_EQ(sent->valueOr("FromCompanyId"), kCompanyId);
    EXPECT_EQ(sent->valueOr("ToUserId"), kSeekerId);
    EXPECT_EQ(sent->valueOr("InterviewTime"), "2026-12-19 10:00");
    EXPECT_EQ(sent->valueOr("PositionManagementId"), kOpenId);
    EXPECT_EQ(sent->userId, kCompanyId);
    // The notice can show before the pop is done, so the navigation settles before the stack is
    // read.
    driver.settle();
    // The letter changes the shared record, and the resume page must show it: both of its invite
    // buttons read "已邀请" and can't be pressed again.
    EXPECT_TRUE(record->IsInvite);
    EXPECT_EQ(driver.navigationController()->topViewController(), page);
    EXPECT_FALSE(page->inviteBtn()->isEnabled());
    EXPECT_EQ(page->inviteBtn()->currentTitle(), "已邀请");
    EXPECT_EQ(page->navigationItem().rightBarButtonItem()->title, "已邀请");
    EXPECT_FALSE(page->navigationItem().rightBarButtonItem()->enabled);
}

TEST_F(KQInterviewInviteControllerTest, ARefusedLetterSaysItFailedAndStays) {
    refuse("MemberContacts", "AddHRLetter", "重复邀请");
    auto record = receivedFor(810001);
    auto letter = openLetter(record);
    ASSERT_NE(letter, nullptr);
    pickTime("2026-12-19 10:00");
    // Holding the answer keeps the letter on its way for as long as the second press needs;
    // otherwise the refusal could land first and the press would be a new attempt.
    backend->holdAnswers(
        [](const sandbox::BackendRequest& request) { return request.action == "AddHRLetter"; });
    ASSERT_TRUE(tap("sendBtn"));
    // The held answer proves that the first letter has reached the backend before the second
    // press.
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    // A second "确认" while the letter is on its way sends nothing.
    letter->navigationItem().rightBarButtonItem()->press();
    driver.settle();
    // Checked before the release, while the first letter is still unanswered.
    EXPECT_EQ(requestCount("AddHRLetter"), 1u);
    backend->releaseHeld();
    // The notice is the screen's own text and is not taken from the backend's message.
    ASSERT_TRUE(waitForHud(KQInterviewInviteController::kRefusedText));
    EXPECT_EQ(driver.navigationController()->topViewController(), letter);
    // A refused letter must leave the record unmarked, so that the candidate can still be invited.
    EXPECT_FALSE(record->IsInvite);
}

}  // namespace
