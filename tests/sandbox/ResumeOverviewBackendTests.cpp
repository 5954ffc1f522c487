/*
 * Uploads portraits to the demo backend and asks for the course of an application. An upload is
 * judged by its answer, by fetching the returned address, and by the portrait the seeker's resume
 * then shows; comparing that portrait before and after also proves that a refusal changed nothing.
 * The course is only read, so its tests look at shape, length and repeatability.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <vector>

#include "sandbox/BackendServer.h"
#include "sandbox/DemoBackend.h"
#include "tests/sandbox/ClientCodec.h"
#include "tests/sandbox/DemoIds.h"
#include "tests/sandbox/DemoServerTest.h"
#include "tests/sandbox/LoopbackClient.h"

namespace sandbox {
namespace {

using testing::kSeeker;

// The portrait upload and an application's course as the demo answers them.
class ResumeOverviewBackendTest : public sandbox::testing::DemoServerTest {
  protected:
    // The sign-in and the type go as headers and only the picture is a multipart part. Passing
    // false for withType leaves that one header out while the rest stays valid. No reply or an
    // undecodable one gives null, which fails the status checks.
    nlohmann::json upload(const httplib::MultipartFormDataItems& parts, bool withType = true) {
        httplib::Headers headers = {{"userId", testing::requestForm(std::string(kSeeker) + "|6F1C0A2B9D3E4F50")},
                                    {"userPwd", testing::requestForm("demo123")}};
        if (withType) headers.emplace("type", testing::requestForm("0"));
        auto client = sandbox::testing::loopbackClient(port_);
        auto result = client.Post("/center/api/MemberContacts/UpdateHeadPortraitV2", headers, parts);
        if (!result) return nullptr;
        return testing::dealWithData(result->body).value_or(nullptr);
    }
    nlohmann::json course(const std::string& toUserId, const std::string& positionId) {
        return signedInCall("center", "MemberContacts/GetResumeCourse",
                            {{"ToUserId", testing::requestForm(toUserId)},
                             {"PositionId", testing::requestForm(positionId)}});
    }
    // Takes the portrait from the full resume, not from the upload's answer, so it shows what was
    // really stored. A missing Path reads as "".
    std::string storedPortrait() {
        auto login = signedInCall("home", "HomeContacts/GetClientCVInformation",
                                  {{"ClientUserId", testing::requestForm(kSeeker)}});
        return login["userInfo"].back().value("Path", "");
    }
};

TEST_F(ResumeOverviewBackendTest, AnUploadedJpegIsServedAndBecomesTheAccountsPortrait) {
    // Four opening bytes of a JPEG followed by filler, 204 bytes in all. That is enough to be
    // accepted, so the upload need not be a picture that decodes.
    const std::string jpeg = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(200, 'x');
    auto answer = upload({{"image", jpeg, "icon20261214150000.jpeg", "image/jpeg"}});
    ASSERT_EQ(answer["status"], "1");
    const std::string address = answer.value("HeadPortraitPath", "");
    ASSERT_FALSE(address.empty());
    // Compares the served content byte for byte with what was sent.
    EXPECT_EQ(served(address), jpeg);
    EXPECT_EQ(storedPortrait(), address);
}

// Each case differs from an acceptable upload in one respect, so its refusal has one cause.
TEST_F(ResumeOverviewBackendTest, AnUploadWithoutAJpegOrTypeIsRefusedAndChangesNothing) {
    const std::string before = storedPortrait();
    const std::string jpeg = std::string("\xFF\xD8\xFF\xE0", 4) + "x";
    struct Case {
        const char* what;
        httplib::MultipartFormDataItems parts;
        bool withType;
    };
    // The PNG case keeps a JPEG name and content type, so the bytes have to decide. The large one
    // is 5 + 3 * 1024 * 1024 = 3145733 bytes and starts like a valid picture.
    const std::vector<Case> cases = {
        {"an empty picture", {{"image", "", "a.jpeg", "image/jpeg"}}, true},
        {"another part name", {{"file", jpeg, "a.jpeg", "image/jpeg"}}, true},
        {"not a JPEG", {{"image", "\x89PNG....", "a.jpeg", "image/jpeg"}}, true},
        {"too large", {{"image", jpeg + std::string(3 * 1024 * 1024, 'x'), "a.jpeg", "image/jpeg"}}, true},
        {"no type", {{"image", jpeg, "a.jpeg", "image/jpeg"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto answer = upload(c.parts, c.withType);
        EXPECT_EQ(answer["status"], "0");
        EXPECT_FALSE(answer.contains("HeadPortraitPath"));
    }
    EXPECT_EQ(storedPortrait(), before);
}

TEST_F(ResumeOverviewBackendTest, ACourseHasThreeToFiveStepsTheSameEachTime) {
    // Collects the different lengths. Ten positions must give more than one, so a course of fixed
    // length would fail.
    std::set<size_t> sizes;
    for (const char* position : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}) {
        auto answer = course(kSeeker, position);
        ASSERT_EQ(answer["status"], "1");
        const auto& steps = answer["userInfo"];
        ASSERT_TRUE(steps.is_array());
        EXPECT_GE(steps.size(), 3u);
        EXPECT_LE(steps.size(), 5u);
        sizes.insert(steps.size());
        for (const auto& step : steps) {
            EXPECT_TRUE(step["ID"].is_number_integer());
            EXPECT_FALSE(step.value("OperationName", "").empty());
            EXPECT_FALSE(step.value("OperationDate", "").empty());
            EXPECT_EQ(step.value("ResumeId", ""), kSeeker);
        }
        // A second request has to return identical steps, dates included, so they cannot be drawn
        // at random per call.
        EXPECT_EQ(course(kSeeker, position)["userInfo"], steps);
    }
    EXPECT_GT(sizes.size(), 1u);
    EXPECT_EQ(course(kSeeker, "")["status"], "0");
}

}  // namespace
}  // namespace sandbox
