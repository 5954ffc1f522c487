// The demo backend's side of a company's introduction, contacts and certificates.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

#include "sandbox/BackendServer.h"
#include "sandbox/DemoBackend.h"
#include "tests/sandbox/ClientCodec.h"
#include "tests/sandbox/DemoIds.h"
#include "tests/sandbox/DemoServerTest.h"
#include "tests/sandbox/LoopbackClient.h"

namespace sandbox {
namespace {

using sandbox::testing::requestForm;
using Values = std::vector<std::pair<std::string, std::string>>;

using testing::kCompany;
using testing::kSeeker;

// A complete contact form that tests copy and alter. Tel is entry 0, which tests replace by index,
// so it must stay first. Fax, Website and Email are empty and the form is still accepted.
Values contactValues() {
    return {{"Tel", "0755-1111"},  {"Fax", ""},          {"Website", ""},          {"Email", ""},
            {"Address", "广东-深圳-南山区 科技园"}, {"Latitude", "22.54"}, {"Longitude", "113.95"}};
}

// Changes the demo company's introduction, contacts, certificates and logo, and checks each change
// by reading the company record again. Plain actions go through call(), files through upload() or
// a multipart post. A refused change is checked by comparing the whole record before and after, so
// no field may differ.
class CompanyProfileBackendTest : public sandbox::testing::DemoServerTest {
  protected:
    nlohmann::json call(const std::string& action, const Values& values, const std::string& userId = kCompany) {
        httplib::Headers headers;
        for (const auto& [name, value] : values) headers.emplace(name, requestForm(value));
        return signedInCall("center", "MemberContacts/" + action, headers, userId);
    }
    // Reads the record anew from the backend at each call, so a test sees the present state and
    // keeps an earlier copy itself to compare.
    nlohmann::json record() { return call("GetCompanyInfo", {})["userInfo"].back(); }
    // fileFlag lists the slots being sent, separated by commas, and each part is named after its
    // slot: "2,4" goes with parts "2" and "4".
    nlohmann::json upload(const std::string& fileFlag, const httplib::MultipartFormDataItems& parts) {
        httplib::Headers headers = {{"userId", requestForm(std::string(kCompany) + "|6F1C0A2B9D3E4F50")},
                                    {"userPwd", requestForm("demo123")},
                                    {"fileFlag", requestForm(fileFlag)}};
        auto client = sandbox::testing::loopbackClient(port_);
        auto result = client.Post("/center/api/MemberContacts/UpdateCompanyCertificationV2", headers, parts);
        if (!result) return nullptr;
        return testing::dealWithData(result->body).value_or(nullptr);
    }
};

TEST_F(CompanyProfileBackendTest, TheIntroductionAndTheContactsChangeTheRecordTheCompanyReadsBack) {
    Values introduction = {{"CompanyName", "金辉珠宝集团"}, {"CompanyType", "民营企业"}, {"CompanySize", ""},
                           {"CompanyInformation", "新介绍"}};
    // The introduction form carries the contacts too, so one request changes both groups of
    // fields.
    for (const auto& value : contactValues()) introduction.push_back(value);
    ASSERT_EQ(call("UpdateCompanyIntroduction", introduction)["status"], "1");
    auto saved = record();
    EXPECT_EQ(saved["CompanyName"], "金辉珠宝集团");
    EXPECT_EQ(saved["CompanyInformation"], "新介绍");
    EXPECT_EQ(saved["Address"], "广东-深圳-南山区 科技园");

    Values contact = contactValues();
    // Only Tel differs from what was saved. The name read afterwards shows that a contact change
    // leaves the introduction alone.
    contact[0].second = "0755-2222";
    ASSERT_EQ(call("UpdateCompanyContact", contact)["status"], "1");
    saved = record();
    EXPECT_EQ(saved["Tel"], "0755-2222");
    EXPECT_EQ(saved["CompanyName"], "金辉珠宝集团");
}

TEST_F(CompanyProfileBackendTest, MissingRequiredValuesOrASeekerAreRefusedAndChangeNothing) {
    const auto before = record();
    Values noTel = contactValues();
    noTel[0].second = "";
    EXPECT_EQ(call("UpdateCompanyContact", noTel)["status"], "0");
    Values noName = {{"CompanyName", ""}, {"CompanyType", "民营企业"}};
    for (const auto& value : contactValues()) noName.push_back(value);
    EXPECT_EQ(call("UpdateCompanyIntroduction", noName)["status"], "0");
    EXPECT_EQ(call("UpdateCompanyContact", contactValues(), kSeeker)["status"], "0");
    // Three refusals, for a missing phone, a missing name and a seeker as caller, and then the
    // record must equal the first copy in every field.
    EXPECT_EQ(record(), before);
}

TEST_F(CompanyProfileBackendTest, CertificatesAreKeptServedAndPutUnderReviewUnlessASlotIsLocked) {
    // Four leading JPEG bytes and 100 filler bytes, 104 in all. The explicit length fixes how many
    // bytes are taken from the literal.
    const std::string jpeg = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(100, 'c');
    // The demo record: licence accepted (2), tax registration under review (1), code open (0).
    const auto before = record();
    // Slot 2 is already accepted and slot 4 is open. One locked slot refuses the whole upload, so
    // slot 4 must stay unchanged as well.
    auto refused = upload("2,4", {{"2", jpeg, "2.jpeg", "image/jpeg"}, {"4", jpeg, "4.jpeg", "image/jpeg"}});
    EXPECT_EQ(refused["status"], "0");
    EXPECT_EQ(record(), before);
    // The declared type is image/jpeg, but the content is not, and the upload is refused. The next
    // line names a slot that does not exist.
    EXPECT_EQ(upload("4", {{"4", "not a jpeg", "4.jpeg", "image/jpeg"}})["status"], "0");
    EXPECT_EQ(upload("9", {{"9", jpeg, "9.jpeg", "image/jpeg"}})["status"], "0");

    ASSERT_EQ(upload("4", {{"4", jpeg, "4.jpeg", "image/jpeg"}})["status"], "1");
    const auto after = record();
    // The same slot and file that failed together with slot 2 now pass alone, and the state goes
    // from 0 to 1.
    EXPECT_EQ(after["OrganizationCodeStatus"], "1");
    const std::string name = after.value("OrganizationCodeStatusImage", "");
    ASSERT_FALSE(name.empty());
    // The record holds only a file name; the address is built from it, and the served bytes must
    // equal the uploaded ones.
    EXPECT_EQ(served("http://127.0.0.1:" + std::to_string(port_) + "/portraits/" + name), jpeg);
}

TEST_F(CompanyProfileBackendTest, ACompanysLogoBecomesItsRecordsPicture) {
    const std::string jpeg = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(100, 'l');
    httplib::Headers headers = {{"userId", requestForm(std::string(kCompany) + "|6F1C0A2B9D3E4F50")},
                                {"userPwd", requestForm("demo123")},
                                {"type", requestForm("1")}};
    auto client = sandbox::testing::loopbackClient(port_);
    auto result = client.Post("/center/api/MemberContacts/UpdateHeadPortraitV2", headers,
                              httplib::MultipartFormDataItems{{"image", jpeg, "icon.jpeg", "image/jpeg"}});
    // Stops the test if there was no reply, because the next line reads through result.
    ASSERT_TRUE(result);
    auto answer = testing::dealWithData(result->body).value_or(nullptr);
    ASSERT_EQ(answer["status"], "1");
    // The answer gives the new picture's path, and the record must show the same one.
    EXPECT_EQ(record()["Path"], answer["HeadPortraitPath"]);
}

}  // namespace
}  // namespace sandbox
