/*
 * Sends invitations, a letter and a reschedule through the company's pages while the backend gives
 * its demo answers, then reads the seeker's lists to see what arrived. The fixture holds the
 * shared steps: ask makes one call as whoever is signed in, seekerRows wraps it in a change of
 * account, and chooseOpenPosition picks a row once a page has opened the chooser. Sending comes
 * before reading, and each test waits for the success message in between. The last test uses no
 * fixture: it reads the demo's JSON files and compares the telephone numbers they hold for the
 * same company or position.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/request/NSString+DesUtilities.h"
#include "Classes/Talent/KQChooseInvitePositonController.h"
#include "Classes/Talent/KQInterviewInviteController.h"
#include "Classes/Talent/KQInterviewManageResumeController.h"
#include "Classes/Talent/KQInviteView.h"
#include "Classes/Talent/KQResumeInfoController.h"
#include "platform/base/RecordMapper.h"
#include "platform/base/Text.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "tests/Classes/Talent/TalentInviteTesting.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Invitations against the demo backend's own answers: what the company sends lands in the
// demo seeker's lists.
class KQInvitationDemoTest : public kqx::testing::TalentInviteTest {
  protected:
    // The base fixture goes first and the demo answers are switched on after it, so they are in
    // place before a test body makes its first call.
    void SetUp() override {
        TalentInviteTest::SetUp();
        answerAsDemo();
    }

    // One call as the signed-in account, its envelope once it came (nullopt: none came).
    std::optional<nlohmann::json> ask(const std::string& action, KQBackendRequest::Headers fields) {
        auto account = KQAccountTool::account();
        auto headers = KQBackendRequest::accountHeaders(account.get());
        // The account's headers stay in front and the caller's fields follow in the order given.
        // fields is a copy of its own, so its pairs can be moved out.
        for (auto& field : fields) headers.push_back(std::move(field));
        // Shared with the callback, which keeps its own reference: an answer that comes after the
        // wait has given up still writes into live memory, where a captured local would be gone.
        auto answer = std::make_shared<std::optional<nlohmann::json>>();
        // The failure callback does nothing, so a failed call looks like one that was never
        // answered: the wait runs out and the caller gets nullopt.
        KQBackendRequest::post(
            KQService::Center, kMemberContacts, action, headers,
            [answer](const nlohmann::json& envelope) { *answer = envelope; }, [] {});
        if (!waitFor([&] { return answer->has_value(); })) return std::nullopt;
        return *answer;
    }
    // The demo seeker's rows of a list ("2": interviews) or its letters, as the seeker reads them.
    nlohmann::json seekerRows(const std::string& action, const std::string& resumeType = {}) {
        // The seeker is signed in for this one call, and the company again before the result is
        // looked at, so the test goes on as the company even when no answer came.
        signIn(kSeekerId, "0");
        KQBackendRequest::Headers fields;
        // An empty type leaves the header out altogether instead of sending it without a value;
        // the letters are asked for in this way.
        if (!resumeType.empty()) fields.emplace_back("ResumeType", resumeType);
        // A single page of 100 rows is asked for and no further one. The letter test compares
        // counts before and after sending, so the seeker's list has to fit into it.
        fields.emplace_back("PageIndex", "1");
        fields.emplace_back("PageSize", "100");
        auto answer = ask(action, fields);
        signInAsCompany();
        // No answer and an envelope without userInfo both come out as an empty array. Callers can
        // loop without a check, but they have to assert that they found their row.
        return answer ? answer->value("userInfo", nlohmann::json::array()) : nlohmann::json::array();
    }
    // The first position of the chooser on top that may still be offered, chosen by a tap.
    std::shared_ptr<KQInvitePositonModel> chooseOpenPosition() {
        auto chooser = std::dynamic_pointer_cast<KQChooseInvitePositonController>(
            driver.navigationController()->topViewController());
        // The cast gives null when another page is on top, and then nothing is waited for. With
        // the chooser there, its rows exist only once the lookup has been answered.
        if (!chooser || !positionsAnswered()) return nullptr;
        for (size_t row = 0; row < chooser->dataArr().size(); ++row) {
            auto position = chooser->dataArr()[row];
            // The index in dataArr doubles as the row in section 0, so positions that are passed
            // over still count towards the row that gets tapped.
            if (!position->canInvite()) continue;
            if (!driver.selectRow(chooser->tableView(), 0, static_cast<int>(row))) return nullptr;
            driver.settle();
            return position;
        }
        return nullptr;
    }
};

TEST_F(KQInvitationDemoTest, AnInlineInvitationReachesTheSeekersInterviewList) {
    // An empty page serves as the root, and the resume page is pushed over it: the chooser is
    // later looked for on top of that navigation stack.
    show(std::make_shared<ui::ViewController>());
    auto page = std::make_shared<KQResumeInfoController>();
    page->setModel(candidate());
    push(page);
    page->invite();
    driver.settle();
    ASSERT_TRUE(tap("selectInvitePostBtn"));
    driver.settle();
    auto position = chooseOpenPosition();
    ASSERT_NE(position, nullptr);
    auto form = page->inviteView();
    ASSERT_NE(form, nullptr);
    // The rows read back below are matched by this ID, so the form must hold the position that was
    // tapped before anything is sent.
    ASSERT_EQ(form->postID, position->ID);
    form->contactPerson()->setText("王经理");
    form->inviteTime()->setText(wallDayAt(6, "15:00"));
    form->contactTel()->setText("13900139000");
    form->inviteAddress()->setText(kOpenAddress);
    ASSERT_TRUE(tap("sendBtn"));
    // The seeker's list is read only after the form has reported success; read earlier, it might
    // not hold the invitation yet.
    ASSERT_TRUE(waitForHud(KQInviteView::kSentText));

    bool listed = false;
    for (const auto& row : seekerRows("GetEmploymentMessage", "2"))
        if (KQBackendRequest::text(row, "PositionId") == *position->ID) {
            listed = true;
            EXPECT_EQ(KQBackendRequest::text(row, "Status"), "4");
            // The first 16 characters are the date and the minutes, as in "2026/12/18 15:00"; what
            // follows them is not compared. The list writes slashes where the form takes hyphens,
            // hence the format given to wallDayAt.
            EXPECT_EQ(KQBackendRequest::text(row, "InterViewTime").substr(0, 16),
                      wallDayAt(6, "15:00", "%Y/%m/%d"));
        }
    // The checks in the loop run for a matching row only, so without this flag a list lacking the
    // invitation would pass.
    EXPECT_TRUE(listed);
}

// The form fills the numbers from the chosen position and checks them as typed ones: the demo's
// positions give numbers the check takes, so an invitation goes without retyping them.
TEST_F(KQInvitationDemoTest, EveryDemoPositionsNumbersPassTheFormAsTheChooserFillsThem) {
    show(std::make_shared<ui::ViewController>());
    auto page = std::make_shared<KQResumeInfoController>();
    page->setModel(candidate());
    push(page);
    page->invite();
    driver.settle();
    ASSERT_TRUE(tap("selectInvitePostBtn"));
    driver.settle();
    auto chooser = std::dynamic_pointer_cast<KQChooseInvitePositonController>(
        driver.navigationController()->topViewController());
    ASSERT_NE(chooser, nullptr);
    // Waited for here as well as in chooseOpenPosition, because the rows are gone through before
    // that helper is called.
    ASSERT_TRUE(positionsAnswered());
    ASSERT_FALSE(chooser->dataArr().empty());
    // Positions that can no longer be offered are checked too, not just the one chosen below.
    for (const auto& offered : chooser->dataArr()) {
        SCOPED_TRACE(offered->ID.value_or(""));
        EXPECT_TRUE(Des::isValidateTelList(offered->PostPhone.value_or("")));
    }
    auto position = chooseOpenPosition();
    ASSERT_NE(position, nullptr);
    auto form = page->inviteView();
    ASSERT_NE(form, nullptr);
    // The form turns a freely written number into digits when it fills the field. The demo's
    // numbers are in that spelling already, so the text has to arrive unchanged.
    EXPECT_EQ(form->contactTel()->text(), position->PostPhone.value_or(""));
    // Only the time is set; contact, telephone and address go out as the chooser filled them.
    form->inviteTime()->setText(wallDayAt(6, "16:00"));
    ASSERT_TRUE(tap("sendBtn"));
    EXPECT_TRUE(waitForHud(KQInviteView::kSentText));
}

TEST_F(KQInvitationDemoTest, ALetterReachesTheSeekersLetters) {
    // The demo seeker may have letters already, so the count is taken before sending and one more
    // is expected afterwards.
    const size_t before = seekerRows("GetHRLetter").size();
    show(std::make_shared<ui::ViewController>());
    auto letter = std::make_shared<KQInterviewInviteController>();
    letter->setModel(candidate());
    push(letter);
    ASSERT_TRUE(tap("positonBtn"));
    driver.settle();
    auto position = chooseOpenPosition();
    ASSERT_NE(position, nullptr);
    letter->time()->setText(wallDayAt(7, "09:30"));
    ASSERT_TRUE(tap("sendBtn"));
    ASSERT_TRUE(waitForHud(KQInterviewInviteController::kSentText));

    auto letters = seekerRows("GetHRLetter");
    ASSERT_EQ(letters.size(), before + 1);
    bool found = false;
    // The new letter may stand anywhere in the list, so it is looked for by position name and time
    // together. Letters give the time as it was typed, and the whole text is compared.
    for (const auto& row : letters)
        found = found || (KQBackendRequest::text(row, "PostName") == position->PostName.value_or("") &&
                          KQBackendRequest::text(row, "InterviewTime") == wallDayAt(7, "09:30"));
    EXPECT_TRUE(found);
}

// An interview arranged elsewhere may give its numbers as "0755-82345678、13912345678、": the
// check of invitations used to hold the reschedule back with the telephone message, though the
// number is locked and not sent.
TEST_F(KQInvitationDemoTest, AnArrangedInterviewMovesWhateverItsLockedFieldsHold) {
    auto details =
        ask("GetCompanyResumeDetails", {{"ToUserId", kSeekerId}, {"PositionId", "810002"}, {"IsShow", "1"}});
    ASSERT_TRUE(details);
    // ask also returns the envelope of a refusal, so acceptance is checked apart from arrival, and
    // the backend's message is printed if it fails.
    ASSERT_TRUE(KQBackendRequest::accepted(*details)) << KQBackendRequest::message(*details);
    auto record = std::make_shared<KQReceiveResumeModel>(
        base::recordFromJson<KQReceiveResumeModel>(KQBackendRequest::lastUserInfo(*details)));
    // back() on an empty list is undefined behaviour, so the record must be known to hold an
    // interview before its last one is changed.
    ASSERT_TRUE(record->intervieInfo && !record->intervieInfo->empty());
    record->intervieInfo->back().InterViewContactPhone = "0755-82345678、13912345678、";

    show(std::make_shared<ui::ViewController>());
    auto page = std::make_shared<KQInterviewManageResumeController>();
    page->setModel(record);
    push(page);
    page->changeInterviewTime();
    driver.settle();
    auto form = page->inviteView();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(positionsAnswered());
    // The lookup has been answered by now, and the hyphen is still there: the form shows the
    // interview's own number as it stands, not the position's.
    EXPECT_NE(form->contactTel()->text().find('-'), std::string::npos);
    form->inviteTime()->setText("");
    // Locked fields are let through, but an empty time still stops the reschedule.
    form->send();
    EXPECT_TRUE(hudShows(KQInviteView::kIncompleteText));
    const std::string moved = wallDayAt(8, "16:00");
    form->inviteTime()->setText(moved);
    ASSERT_TRUE(tap("sendBtn"));
    ASSERT_TRUE(waitForHud(KQInviteView::kSentText));
    // The page's own record takes the new time in the form's spelling, while the seeker's list
    // below gives it with slashes.
    EXPECT_EQ(record->InterviewTime, moved);

    bool listed = false;
    for (const auto& row : seekerRows("GetEmploymentMessage", "2"))
        listed = listed || (KQBackendRequest::text(row, "PositionId") == "810002" &&
                            KQBackendRequest::text(row, "InterViewTime").substr(0, 16) ==
                                wallDayAt(8, "16:00", "%Y/%m/%d"));
    EXPECT_TRUE(listed);
}

// One number, one spelling: a company writes its telephone freely ("0755-82345678"), while a
// position and an interview carry what the posting and invitation forms send, digits and "、".
// The demo's interviews and letters used to give the company's free spelling, and interviews of
// one company the number of another.
TEST(KQDemoTelephones, PositionsInterviewsAndLettersSpellTheirCompanysNumbersAsTheFormsSendThem) {
    const std::filesystem::path folder = kqx::testing::demoDataFolder();
    // parse throws on a file that is missing or broken, so the test fails here instead of
    // comparing empty data.
    auto read = [&folder](const char* name) { return nlohmann::json::parse(std::ifstream(folder / name)); };
    const auto companies = read("companies.json");
    const auto positions = read("positions.json");
    const auto applications = read("applications.json");
    // The posting form's default for each company.
    std::map<std::string, std::string> companyNumber;
    for (const auto& company : companies["companies"])
        companyNumber[KQBackendRequest::text(company, "CompanyId")] =
            Des::telListFromText(KQBackendRequest::text(company, "Tel"));
    std::map<std::string, std::string> positionPhone, positionCompany;
    for (const auto& position : positions["positions"]) {
        const std::string id = KQBackendRequest::text(position, "ID");
        const std::string phone = KQBackendRequest::text(position, "PostPhone");
        SCOPED_TRACE("position " + id);
        EXPECT_TRUE(Des::isValidateTelList(phone)) << phone;
        const std::string company = KQBackendRequest::text(position, "CompanyId");
        // Only the first number has to be the company's; a position may add others after "、". A
        // company that is not in the map reads as an empty string here.
        EXPECT_EQ(base::text::split(phone, "、").front(), companyNumber[company]);
        positionPhone[id] = phone;
        positionCompany[id] = company;
    }
    // With no positions the loop above would check nothing and still pass.
    ASSERT_FALSE(positionPhone.empty());
    // An interview gives a mobile or its own company's number.
    size_t interviews = 0;
    for (const auto& seeker : applications["applications"])
        for (const auto& item : seeker["items"]) {
            if (!item.contains("Interview")) continue;
            const std::string position = KQBackendRequest::text(item, "PositionId");
            const std::string phones = KQBackendRequest::text(item["Interview"], "Phones");
            SCOPED_TRACE("interview for " + position + ": " + phones);
            ++interviews;
            EXPECT_TRUE(Des::isValidateTelList(phones));
            // Checked before the map is read with [], which would quietly add an empty company for
            // an unknown position.
            ASSERT_EQ(positionCompany.count(position), 1u);
            for (const auto& number : base::text::split(phones, "、")) {
                // "13912345678" has 11 digits and starts with 1, so it counts as a mobile.
                // "075582345678" has 12 and must equal the number of the company that owns the
                // position.
                const bool mobile = number.size() == 11 && number.front() == '1';
                EXPECT_TRUE(mobile || number == companyNumber[positionCompany[position]]) << number;
            }
        }
    EXPECT_GT(interviews, 0u);
    for (const auto& seeker : applications["letters"])
        for (const auto& letter : seeker["items"]) {
            const std::string position = KQBackendRequest::text(letter, "PositionId");
            SCOPED_TRACE("letter for " + position);
            // A letter repeats its position's whole list of numbers, so the texts are compared as
            // they are, without splitting.
            EXPECT_EQ(KQBackendRequest::text(letter, "PostPhone"), positionPhone[position]);
        }
}

}  // namespace
