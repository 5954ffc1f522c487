#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "Classes/Kit/models/KQPositionDetailsModel.h"
#include "Classes/Kit/models/KQSearResultModel.h"
#include "platform/base/RecordMapper.h"

namespace {

using Text = std::optional<std::string>;

TEST(KQSearResultModelTest, FormatPayrollAgreesForListItemsAndDetails) {
    const std::pair<Text, Text> cases[] = {
        {std::nullopt, std::nullopt},
        {"", ""},
        {"面议", "面议"},
        {"5000以上", "5000以上"},
        {"3000-5000元/月", "3-5千/月"},
        {"3500-4500元/月", "3.5-4.5千/月"},
        {"3550-4500元/月", "3.6-4.5千/月"},
        {"3000元/月", "3-3千/月"},
        {"2250-2250元/月", "2.3-2.3千/月"},  // 22.5 rounds away from zero
        {"2249-10000元/月", "2.2-10千/月"},
        {"100000-200000元/年", "10-20万/年"},
        {"80000-125000元/年", "8-12万/年"},  // "%.0lf" writes 12.5 as 12
        {"150-200元/天", "150-200/天"},
        {"3000-5000元", "3000-5000"},
        {"3000-5000元/月 ", "3000-5000/月 "},  // the unit must match exactly
        {"面议-5000元/月", "0-5千/月"},        // a piece that is no number reads as 0
        {"-5000元/月", "0-5千/月"},
        {"1-2-3元/时", "1-3/时"},  // first and last piece
        {"元/月", "0-0千/月"},
    };
    for (const auto& [payroll, expected] : cases) {
        KQSearResultModel item;
        item.Payroll = payroll;
        KQPositionDetailsModel details;
        details.Payroll = payroll;
        EXPECT_EQ(item.FormatPayroll(), expected) << payroll.value_or("<absent>");
        EXPECT_EQ(details.FormatPayroll(), expected) << payroll.value_or("<absent>");
    }
}

// Every fallback distinguishes an absent value from an empty one in its own way; the items are
// mapped from real answer objects, where "absent" is a missing key.
TEST(KQSearResultModelTest, FallbacksOfTwinFields) {
    struct Case {
        const char* answer;
        Text fromCompanyId;
        Text postEmail;
        Text area;
        Text companyUrl;
    };
    const Case cases[] = {
        {R"({"FromCompanyId":"c1","ToCompanyId":"c2","PostEmail":"p@x.cn","CompanyEmail":"c@x.cn",
             "Area":"广东-深圳 南山","PostCity":"深圳","CompanyUrl":"http://l/1.png","headPath":"http://h/2.png"})",
         "c1", "p@x.cn", "广东-深圳 南山", "http://l/1.png"},
        // empty own values: the first three fall back, the logo address stays empty
        {R"({"FromCompanyId":"","ToCompanyId":"c2","PostEmail":"","CompanyEmail":"c@x.cn",
             "Area":"","PostCity":"深圳","CompanyUrl":"","headPath":"http://h/2.png"})",
         "c2", "c@x.cn", "深圳", ""},
        // absent own values: all four fall back
        {R"({"ToCompanyId":"c2","CompanyEmail":"c@x.cn","PostCity":"深圳","headPath":"http://h/2.png"})",
         "c2", "c@x.cn", "深圳", "http://h/2.png"},
        // nothing on either side stays absent
        {R"({})", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        // a JSON null reads as an empty text
        {R"({"FromCompanyId":null,"ToCompanyId":"c2","CompanyUrl":null,"headPath":"h"})", "c2", std::nullopt,
         std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const auto item = base::recordFromJson<KQSearResultModel>(nlohmann::json::parse(c.answer));
        EXPECT_EQ(item.getFromCompanyId(), c.fromCompanyId) << c.answer;
        EXPECT_EQ(item.getPostEmail(), c.postEmail) << c.answer;
        EXPECT_EQ(item.getArea(), c.area) << c.answer;
        EXPECT_EQ(item.getCompanyUrl(), c.companyUrl) << c.answer;
    }
}

TEST(KQSearResultModelTest, MapsAListAnswerByPropertyName) {
    const auto answer = nlohmann::json::parse(R"([
        {"ID":"981","PostName":"珠宝设计师","Hiring":3,"IsNeedCall":true,"IsApply":"True","IsSecrecy":1,
         "Payroll":"3000-5000元/月","distance":"1.25","Unknown":"ignored","isRead":false},
        {"ID":1002,"Hiring":"0","IsNeedCall":"false"}
    ])");
    const auto items = base::recordsFromJson<KQSearResultModel>(answer);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].ID, "981");
    EXPECT_EQ(items[0].PostName, "珠宝设计师");
    EXPECT_EQ(items[0].Hiring, 3);
    EXPECT_TRUE(items[0].IsNeedCall);
    EXPECT_EQ(items[0].IsApply, "True");
    EXPECT_TRUE(items[0].IsSecrecy);
    EXPECT_EQ(items[0].distance, "1.25");
    EXPECT_EQ(items[0].FormatPayroll(), "3-5千/月");
    EXPECT_FALSE(items[0].CompanyName.has_value());
    EXPECT_EQ(items[1].ID, "1002");  // numbers read as their text
    EXPECT_EQ(items[1].Hiring, 0);
    EXPECT_FALSE(items[1].IsNeedCall);
    EXPECT_FALSE(items[1].Payroll.has_value());
    EXPECT_FALSE(items[1].FormatPayroll().has_value());
}

}  // namespace
