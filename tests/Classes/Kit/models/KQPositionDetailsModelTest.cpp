/*
 * Checks how one position record is filled from JSON and read back through its fields and getters.
 * The tests parse literal JSON, let base::recordFromJson build a KQPositionDetailsModel, and
 * compare the result with expected values. Texts are optional, so absent, empty and filled are
 * three separate states, and the fallback getters depend on that difference.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "Classes/Kit/models/KQPositionDetailsModel.h"
#include "platform/base/RecordMapper.h"

namespace {

using Text = std::optional<std::string>;

// The company's telephone and e-mail fall back to the position's own only when absent: an empty
// company value is shown as empty.
TEST(KQPositionDetailsModelTest, TelAndEmailFallBackOnlyWhenAbsent) {
    struct Case {
        const char* answer;
        Text tel;
        Text email;
    };
    // In the last row a JSON null counts as present and reads as an empty text: Tel gives "" and
    // not 13800000000, while Email, missing under both keys, stays nullopt.
    const Case cases[] = {
        {R"({"Tel":"0755-1、0755-2","PostPhone":"13800000000","Email":"hr@x.cn","PostEmail":"p@x.cn"})",
         "0755-1、0755-2", "hr@x.cn"},
        {R"({"PostPhone":"13800000000","PostEmail":"p@x.cn"})", "13800000000", "p@x.cn"},
        {R"({"Tel":"","PostPhone":"13800000000","Email":"","PostEmail":"p@x.cn"})", "", ""},
        {R"({})", std::nullopt, std::nullopt},
        {R"({"Tel":null,"PostPhone":"13800000000"})", "", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto details = base::recordFromJson<KQPositionDetailsModel>(nlohmann::json::parse(c.answer));
        EXPECT_EQ(details.getTel(), c.tel) << c.answer;
        EXPECT_EQ(details.getEmail(), c.email) << c.answer;
    }
}

TEST(KQPositionDetailsModelTest, MapsTheLastRecordOfADetailsAnswer) {
    // The wanted record is the last array element, so back() must reach ID "77" and not "1". The
    // values come in mixed JSON types on purpose: number 1 and text "1" both read as 1, and the
    // text "false" reads as false although it is not empty.
    const auto userInfo = nlohmann::json::parse(R"([{"ID":"1"},{
        "ID":"77","CompanyId":"c9","PostName":"营业员","PostCity":"广东-深圳-罗湖 东门","Payroll":"面议",
        "IsNeedCall":1,"CollectType":"1","ResumeStatus":0,"IsApply":true,"IsAttention":"false",
        "Longitude":"114.1","Latitude":"22.5","DisplayTag":"认证企业","Extra":{"x":1}}])");
    const auto details = base::recordFromJson<KQPositionDetailsModel>(userInfo.back());
    EXPECT_EQ(details.ID, "77");
    EXPECT_EQ(details.CompanyId, "c9");
    EXPECT_EQ(details.PostCity, "广东-深圳-罗湖 东门");
    EXPECT_EQ(details.IsNeedCall, 1);
    EXPECT_EQ(details.CollectType, 1);
    EXPECT_TRUE(details.IsApply);
    EXPECT_FALSE(details.IsAttention);
    EXPECT_EQ(details.FormatPayroll(), "面议");
    EXPECT_EQ(details.DisplayTag, "认证企业");
    // A missing key leaves the property empty: no text, 0, false.
    EXPECT_FALSE(details.Website.has_value());
    const auto bare = base::recordFromJson<KQPositionDetailsModel>(nlohmann::json::object());
    EXPECT_FALSE(bare.PostName.has_value());
    EXPECT_EQ(bare.ResumeStatus, 0);
    EXPECT_FALSE(bare.IsApply);
    EXPECT_FALSE(bare.FormatPayroll().has_value());
}

}  // namespace
