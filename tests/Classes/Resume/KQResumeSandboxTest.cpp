// The resume's backend as the editors' tests meet it: the app's own requests against the demo
// backend on loopback, with the refusal switch the forms' fault tests flip.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQEduModel.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "platform/base/RecordMapper.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

// Wraps the app's asynchronous request calls in post(), which blocks until an answer or a failure
// comes, so a test can read as a plain sequence. education() is built on it and serves as the
// probe of the backend's state before and after each step.
class KQResumeSandboxTest : public kqx::testing::AccountScreensTest {
  protected:
    // One centre call as the editors make it; the envelope, or null on a transport failure.
    nlohmann::json post(const std::string& action, KQBackendRequest::Headers values = {}) {
        auto account = KQAccountTool::account();
        auto headers = KQBackendRequest::accountHeaders(account.get());
        headers.insert(headers.end(), values.begin(), values.end());
        // Empty means nothing has come yet, while a JSON null means the transport failed; the wait
        // below ends on either. After a timeout value_or(nullptr) also yields null, so a caller
        // sees both cases alike.
        std::optional<nlohmann::json> result;
        KQBackendRequest::post(
            KQService::Center, "MemberContacts", action, headers,
            [&](const nlohmann::json& envelope) { result = envelope; }, [&] { result = nullptr; });
        EXPECT_TRUE(waitFor([&] { return result.has_value(); })) << action;
        return result.value_or(nullptr);
    }

    std::vector<KQEduModel> education() {
        return base::recordsFromJson<KQEduModel>(post("GetVictoryEducation")["userInfo"]);
    }
};

// Both writes are refused first and the list is read again through the demo. Only then is the same
// delete repeated, which shows that the ID was valid and that the refusal alone had stopped it.
TEST_F(KQResumeSandboxTest, ARefusingBackendChangesNothingAndTheDemoAnswersAgainWithItsState) {
    signInAsSeeker();
    const auto before = education();
    // The counts below rest on the demo's two rows: two after the refusals, one after the accepted
    // delete. The ID must be present because it is dereferenced in each write.
    ASSERT_EQ(before.size(), 2u);
    ASSERT_TRUE(before.front().ID);

    refuse("MemberContacts", "UpdateVictoryEducation", "服务器繁忙");
    refuse("MemberContacts", "DeleteVictoryEducation", "服务器繁忙");
    auto refused = post("UpdateVictoryEducation", {{"ID", *before.front().ID},
                                                   {"StartTime", "2000-01"},
                                                   {"EndTime", "2001-01"},
                                                   {"EducationalInstitutions", "x"},
                                                   {"Specialty", "y"},
                                                   {"SpecialtyDesc", ""}});
    EXPECT_EQ(KQBackendRequest::status(refused), "0");
    EXPECT_EQ(KQBackendRequest::message(refused), "服务器繁忙");
    EXPECT_EQ(KQBackendRequest::status(post("DeleteVictoryEducation", {{"ID", *before.front().ID}})), "0");

    answerAsDemo();
    auto after = education();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after.front().StartTime, before.front().StartTime);
    EXPECT_EQ(KQBackendRequest::status(post("DeleteVictoryEducation", {{"ID", *before.front().ID}})), "1");
    EXPECT_EQ(education().size(), 1u) << "the delete lasts";
}

}  // namespace
