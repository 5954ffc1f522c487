/*
 * Checks the position and company records: how they are read from server answers, converted into
 * each other and turned into display text. An answer is an envelope whose userInfo array holds the
 * rows; positions take the whole list, a company takes the last element, and a malformed envelope
 * gives an empty result. The remaining tests cover static helpers that split and join addresses,
 * regions and coordinates, and map certificate codes to text. They work on literal values and
 * share no state.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Classes/Kit/models/KQCompanyInfoModel.h"
#include "Classes/Kit/models/KQPositionDetailsModel.h"
#include "Classes/Kit/models/KQPositionInfoModel.h"
#include "Classes/Kit/models/KQSearResultModel.h"
#include "platform/base/RecordMapper.h"

namespace {

// --- Position record

TEST(KQPositionInfoModelTest, FormatPayrollConvertsOnlyYearlyAmounts) {
    struct Case {
        const char* payroll;
        const char* shown;
    };
    // Yearly amounts are divided by 10000 with decimals kept: 15000 becomes 1.5 and 123456 becomes
    // 12.3456. A single yearly amount fills both ends of the range, so 120000 shows as 12-12.
    // Other units, free text and a range with the currency sign after its first number pass
    // through unchanged.
    const Case cases[] = {
        {"", ""},
        {"面议", "面议"},
        {"10k", "10k"},
        {"3000-5000元/月", "3000-5000元/月"},
        {"50-80元/小时", "50-80元/小时"},
        {"150-200元/日", "150-200元/日"},
        {"1500-2999元", "1500-2999元"},
        {"3000元-5000元/年", "3000元-5000元/年"},
        {"100000-200000元/年", "10-20万元/年"},
        {"15000-25000元/年", "1.5-2.5万元/年"},
        {"123456-200000元/年", "12.3456-20万元/年"},
        {"120000元/年", "12-12万元/年"},
    };
    for (const Case& c : cases) {
        KQPositionInfoModel record;
        record.Payroll = c.payroll;
        EXPECT_EQ(record.FormatPayroll(), c.shown) << c.payroll;
    }
}

// Mixes numbers and texts on purpose of type conversion: Hiring is a number but is read as text,
// ReadCount is a text but is read as a number. The key Unknown has no field and is ignored.
nlohmann::json answerRow() {
    return {{"ID", "9001"},          {"JobType", "全职"},        {"PostName", "珠宝设计师"},
            {"PostType", "设计"},     {"Hiring", 3},              {"Payroll", "8000-12000元/月"},
            {"Welfare", "五险一金,包住"}, {"ExperienceYear", "3-4年"}, {"PostEmail", "hr@example.cn"},
            {"PostPhone", "0755123"}, {"JobDescription", "a$@$b"}, {"Requirements", "c"},
            {"PostStatus", "1"},      {"AcademicRequirements", "大专"}, {"CompanyName", "金饰"},
            {"CompanyType", "民营企业"}, {"CompanySize", "21-50人"}, {"CreateDateTime", "2026/12/01"},
            {"timeFlag", "x"},        {"DeliveryCount", 12},      {"ReadCount", "40"},
            {"PostCity", "广东-深圳-罗湖区 水贝一路"}, {"Longitude", "114.1"}, {"Latitude", "22.5"},
            {"NewCount", 2},          {"Unknown", "ignored"}};
}

TEST(KQPositionInfoModelTest, ListAnswerMapsByPropertyName) {
    const auto records = KQPositionInfoModel::recordsOfAnswer({{"status", "0"}, {"userInfo", {answerRow(), nlohmann::json::object()}}});
    ASSERT_EQ(records.size(), 2u);
    const KQPositionInfoModel& row = records[0];
    EXPECT_EQ(row.ID, "9001");
    EXPECT_EQ(row.Hiring, "3");
    EXPECT_EQ(row.DeliveryCount, 12);
    EXPECT_EQ(row.ReadCount, 40);
    EXPECT_EQ(row.NewCount, "2");
    EXPECT_EQ(row.PostCity, "广东-深圳-罗湖区 水贝一路");
    EXPECT_TRUE(row.isOpen());
    // A key missing from the answer leaves its field empty.
    EXPECT_EQ(records[1].ID, "");
    EXPECT_EQ(records[1].DeliveryCount, 0);

    // A missing userInfo, a text in its place and an envelope that is an array each give an empty
    // list, so callers need no check of their own.
    EXPECT_TRUE(KQPositionInfoModel::recordsOfAnswer({{"status", "1"}}).empty());
    EXPECT_TRUE(KQPositionInfoModel::recordsOfAnswer({{"userInfo", "nonsense"}}).empty());
    EXPECT_TRUE(KQPositionInfoModel::recordsOfAnswer(nlohmann::json::array()).empty());
}

TEST(KQPositionInfoModelTest, DetailsConversionKeepsTheSharedKeysOnly) {
    const KQPositionInfoModel row = base::recordFromJson<KQPositionInfoModel>(answerRow());
    const KQPositionDetailsModel details = row.positionDetailsModel();
    const nlohmann::json carried = base::recordToJson(details);
    // The keys both records have. Row fields such as Hiring, PostStatus and ReadCount are not
    // carried over to the details.
    const std::set<std::string> shared = {"ID",           "PostName",       "JobType",       "JobDescription",
                                          "Requirements", "PostCity",       "AcademicRequirements",
                                          "ExperienceYear", "Welfare",      "Payroll",       "CompanyName",
                                          "CompanyType",  "CompanySize",    "Longitude",     "Latitude",
                                          "PostEmail",    "PostPhone"};
    std::set<std::string> keys;
    for (const auto& [key, value] : carried.items()) {
        // Only fields holding a text are collected, so details fields the conversion left unset do
        // not count as carried.
        if (value.is_string()) keys.insert(key);
    }
    EXPECT_EQ(keys, shared);
    EXPECT_EQ(details.ID, "9001");
    EXPECT_EQ(details.Payroll, "8000-12000元/月");
    EXPECT_EQ(details.PostPhone, "0755123");
    EXPECT_FALSE(details.Tel.has_value());
    EXPECT_FALSE(details.Address.has_value());

    const KQSearResultModel item = row.searResultModel();
    EXPECT_EQ(item.ID, "9001");
    EXPECT_EQ(item.Welfare, "五险一金,包住");
    EXPECT_EQ(item.JobDescription, "a$@$b");
    // The list record holds this as the text "3"; the search result holds it as a number again.
    EXPECT_EQ(item.Hiring, 3);
}

TEST(KQPositionInfoModelTest, TheFormsCopyLeavesTheListsRecordAlone) {
    auto listed = std::make_shared<KQPositionInfoModel>(base::recordFromJson<KQPositionInfoModel>(answerRow()));
    // Copies the record, not the pointer. With a copied pointer the edits below would change the
    // row in the list too.
    auto copy = std::make_shared<KQPositionInfoModel>(*listed);
    copy->PostName = "改过的名字";
    copy->Payroll = "面议";
    EXPECT_EQ(listed->PostName, "珠宝设计师");
    EXPECT_EQ(listed->Payroll, "8000-12000元/月");
}

// --- Company record

TEST(KQCompanyInfoModelTest, TheRecordIsTheLastElement) {
    const nlohmann::json envelope = {
        {"status", "1"},
        {"userInfo", {{{"CompanyName", "first"}}, {{"CompanyName", "last"}, {"CompanyId", 3000000000LL}}}}};
    auto record = KQCompanyInfoModel::fromAnswer(envelope);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->CompanyName, "last");
    // Values above 2^31 survive the mapping, as numbers and as texts.
    EXPECT_EQ(record->CompanyId, 3000000000LL);
    // This is 2^53 + 1, which a double cannot hold: it would round to 9007199254740992. The text
    // must therefore be read as an integer all the way.
    auto fromText = KQCompanyInfoModel::fromAnswer({{"userInfo", {{{"CompanyId", "9007199254740993"}}}}});
    ASSERT_TRUE(fromText.has_value());
    EXPECT_EQ(fromText->CompanyId, 9007199254740993LL);

    // An empty array, a missing key, elements that are not objects and a null envelope each give
    // no record.
    EXPECT_FALSE(KQCompanyInfoModel::fromAnswer({{"status", "1"}, {"userInfo", nlohmann::json::array()}}));
    EXPECT_FALSE(KQCompanyInfoModel::fromAnswer({{"status", "1"}}));
    EXPECT_FALSE(KQCompanyInfoModel::fromAnswer({{"userInfo", {1, 2}}}));
    EXPECT_FALSE(KQCompanyInfoModel::fromAnswer(nullptr));
}

TEST(KQCompanyInfoModelTest, AddressSplitsAtTheFirstBlank) {
    struct Case {
        const char* address;
        std::optional<std::string> region;
        const char* street;
    };
    // The first blank is dropped and later ones stay in the street. What precedes it counts as the
    // region even without dashes, as in the second row. With no blank the whole text is the street
    // and the region is absent, while a trailing blank gives an empty street.
    const Case cases[] = {
        {"广东-深圳-罗湖区 水贝一路 8 号", "广东-深圳-罗湖区", "水贝一路 8 号"},
        {"水贝一路 8号", "水贝一路", "8号"},
        {"水贝一路8号", std::nullopt, "水贝一路8号"},
        {"", std::nullopt, ""},
        {"广东-深圳 ", "广东-深圳", ""},
    };
    for (const Case& c : cases) {
        const auto split = KQCompanyInfoModel::splitAddress(c.address);
        EXPECT_EQ(split.region, c.region) << c.address;
        EXPECT_EQ(split.street, c.street) << c.address;
    }
    EXPECT_EQ(KQCompanyInfoModel::addressText("广东-深圳-罗湖区", "水贝一路"), "广东-深圳-罗湖区 水贝一路");
    EXPECT_EQ(KQCompanyInfoModel::regionText({"广东", "深圳", "罗湖区"}), "广东-深圳-罗湖区");
    // An empty or absent district is left out together with its dash, so no trailing dash appears.
    EXPECT_EQ(KQCompanyInfoModel::regionText({"广东", "深圳", ""}), "广东-深圳");
    EXPECT_EQ(KQCompanyInfoModel::regionText({"广东", "深圳", std::nullopt}), "广东-深圳");
}

TEST(KQCompanyInfoModelTest, LocationNeedsOneCoordinateThatIsNotZero) {
    // Coordinates are written in the order given, with six decimals. One of them may be zero; only
    // when both are is there no location.
    EXPECT_EQ(KQCompanyInfoModel::locationText("22.5", "0"), "22.500000,0.000000");
    EXPECT_EQ(KQCompanyInfoModel::locationText("0", "114.1"), "0.000000,114.100000");
    EXPECT_EQ(KQCompanyInfoModel::locationText("0", "0"), std::nullopt);
    EXPECT_EQ(KQCompanyInfoModel::locationText("", ""), std::nullopt);
    // Text that is not a number counts as zero, so this pair is the same as two zeros.
    EXPECT_EQ(KQCompanyInfoModel::locationText("abc", "0.0"), std::nullopt);
    // Splitting keeps the texts as they are, without reformatting. Without a comma the whole text
    // is the first part and the second is empty.
    EXPECT_EQ(KQCompanyInfoModel::splitLocation("22.543096,114.057865"),
              std::make_pair(std::string("22.543096"), std::string("114.057865")));
    EXPECT_EQ(KQCompanyInfoModel::splitLocation("22.5"), std::make_pair(std::string("22.5"), std::string()));
    EXPECT_EQ(KQCompanyInfoModel::splitLocation(""), std::make_pair(std::string(), std::string()));
}

TEST(KQCompanyInfoModelTest, RegionPickerStartsOnLuohuForAnEmptyRegion) {
    const KKAdrress start = KQCompanyInfoModel::regionPickerStart("");
    // Empty input must start at the same place as the default region text, which keeps the two
    // from drifting apart.
    EXPECT_EQ(start, KQCompanyInfoModel::regionPickerStart(KQCompanyInfoModel::defaultRegionText()));
    EXPECT_EQ(start.area, "罗湖区");
    const KKAdrress two = KQCompanyInfoModel::regionPickerStart("广东省-广州市");
    EXPECT_EQ(two.provice, "广东省");
    EXPECT_EQ(two.city, "广州市");
    // Two parts fill province and city and leave the district unset rather than empty.
    EXPECT_FALSE(two.area.has_value());
    // Four parts fit no region, so the result is an empty address rather than the first three
    // parts.
    EXPECT_EQ(KQCompanyInfoModel::regionPickerStart("a-b-c-d"), KKAdrress{});
}

TEST(KQCompanyInfoModelTest, CertificateStates) {
    struct Case {
        const char* code;
        const char* text;
        bool offered;
    };
    // Upload is refused only for "1" and "2". An empty code reads like "0", and an unknown one
    // such as "7" has no text but still offers the upload.
    const Case cases[] = {{"0", "未登记", true},  {"1", "审核中", false}, {"2", "已通过", false},
                          {"3", "未通过", true},  {"", "未登记", true},   {"7", "", true}};
    for (const Case& c : cases) {
        EXPECT_EQ(KQCompanyInfoModel::certificateStateText(c.code), c.text) << c.code;
        EXPECT_EQ(KQCompanyInfoModel::certificateUploadOffered(c.code), c.offered) << c.code;
    }
    KQCompanyInfoModel record;
    // Three different values, so a slot that reads its neighbour's field fails the checks below.
    record.BusinessLicenseStatus = "2";
    record.TaxRegistrationStatus = "1";
    record.OrganizationCodeStatus = "0";
    EXPECT_EQ(record.certificateStatus(KQCompanyInfoModel::kBusinessLicenseSlot), "2");
    EXPECT_EQ(record.certificateStatus(KQCompanyInfoModel::kTaxRegistrationSlot), "1");
    EXPECT_EQ(record.certificateStatus(KQCompanyInfoModel::kOrganizationCodeSlot), "0");
    // An unknown slot gives empty text, which certificateUploadOffered() would treat as open for
    // upload.
    EXPECT_EQ(record.certificateStatus("9"), "");
}

}  // namespace
