/*
 * Checks the résumé record: formatting of its salary, getters that borrow a value from a related
 * key, the shared gender value, and the mapping of nested lists. Apart from the salary table,
 * which sets the field directly, records mostly come from literal JSON through fromJson and
 * base::recordFromJson. Absent and empty texts are told apart throughout, but not every getter
 * treats them alike: the id getters accept an empty value, the portrait getter goes on to its
 * second key.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "platform/base/RecordMapper.h"

namespace {

using Text = std::optional<std::string>;

// nlohmann::json::parse throws on malformed text, so a typing error in a literal fails the test
// instead of passing as an empty record.
KQReceiveResumeModel fromJson(const char* json) {
    return base::recordFromJson<KQReceiveResumeModel>(nlohmann::json::parse(json));
}

TEST(KQReceiveResumeModelTest, FormatSalaryShowsYearlyAmountsInTenThousands) {
    // Only texts ending exactly in "元/年" are converted. The leading number is divided by 10000,
    // written with six decimals, then stripped of trailing zeros: 65000 gives 6.500000 and so
    // "6.5万元/年", 12345.678 gives 1.2345678 and so 1.234568. With no digits in front of the unit
    // the amount reads as 0. Other units pass through unchanged.
    const std::pair<Text, Text> cases[] = {
        {"50000元/年", "5万元/年"},
        {"60000元/年", "6万元/年"},
        {"65000元/年", "6.5万元/年"},
        {"125000元/年", "12.5万元/年"},
        {"1000000元/年", "100万元/年"},
        {"8000元/年", "0.8万元/年"},
        {"123456元/年", "12.3456万元/年"},
        {"12345.678元/年", "1.234568万元/年"},  // six decimals, rounded, before the zeros go
        {"元/年", "0万元/年"},
        {"5,000元/年", "0.0005万元/年"},  // the amount stops at the comma
        {" 90000元/年", "9万元/年"},      // leading blanks skipped
        {"3000元/月", "3000元/月"},
        {"200元/日", "200元/日"},
        {"60000元/年 ", "60000元/年 "},  // the unit must match exactly
        {"60000元", "60000元"},
        {"面议", "面议"},
        {"", ""},
        {std::nullopt, std::nullopt},  // absent stays absent
    };
    for (const auto& [salary, expected] : cases) {
        KQReceiveResumeModel resume;
        resume.Salary = salary;
        EXPECT_EQ(resume.FormatSalary(), expected) << salary.value_or("(absent)");
        EXPECT_EQ(resume.Salary, salary) << "the stored text stays as it came";
    }
}

TEST(KQReceiveResumeModelTest, EachIdGetterFallsBackToTheOtherKeysOnlyWhenAbsent) {
    // With a single key filled, all three getters return it. The fallback happens on reading, so
    // the UserId field itself must still be absent afterwards.
    const auto onlyTo = fromJson(R"({"ToUserId":"238514"})");
    EXPECT_EQ(onlyTo.getUserId(), "238514");
    EXPECT_EQ(onlyTo.getToUserId(), "238514");
    EXPECT_EQ(onlyTo.getFromUserId(), "238514");
    EXPECT_FALSE(onlyTo.UserId.has_value()) << "the getters store nothing";

    // An empty id is present: it wins over the other keys.
    const auto emptyUser = fromJson(R"({"UserId":"","FromUserId":"9"})");
    EXPECT_EQ(emptyUser.getToUserId(), "");
    EXPECT_EQ(emptyUser.getUserId(), "");
    EXPECT_EQ(emptyUser.getFromUserId(), "9");

    // FromUserId is the last resort for both other getters, used here because neither UserId nor
    // ToUserId is present.
    const auto onlyFrom = fromJson(R"({"FromUserId":"7"})");
    EXPECT_EQ(onlyFrom.getUserId(), "7");
    EXPECT_EQ(onlyFrom.getToUserId(), "7");

    // ToUserId before FromUserId for UserId; UserId before FromUserId for ToUserId.
    const auto all = fromJson(R"({"UserId":"1","ToUserId":"2","FromUserId":"3"})");
    EXPECT_EQ(all.getUserId(), "1");
    EXPECT_EQ(all.getToUserId(), "2");
    EXPECT_EQ(all.getFromUserId(), "3");
    const auto toAndFrom = fromJson(R"({"ToUserId":"2","FromUserId":"3"})");
    EXPECT_EQ(toAndFrom.getUserId(), "2");
    const auto userAndFrom = fromJson(R"({"UserId":"1","FromUserId":"3"})");
    EXPECT_EQ(userAndFrom.getToUserId(), "1");

    // With no id under any key the getters give nullopt, not an empty text, so a caller can still
    // tell that there is no id.
    EXPECT_EQ(KQReceiveResumeModel{}.getUserId(), std::nullopt);
}

TEST(KQReceiveResumeModelTest, HeadPathFallsBackToTheSecondPortrait) {
    // Unlike the id getters, an empty headPath falls back as well, so the second key decides
    // whenever the first has no characters. That is why two empty keys give "" while two missing
    // keys give nullopt.
    const std::tuple<const char*, Text> cases[] = {
        {R"({"headPath":"http://h/a.png","OuiPath":"http://h/b.png"})", "http://h/a.png"},
        {R"({"headPath":"","OuiPath":"http://h/b.png"})", "http://h/b.png"},
        {R"({"OuiPath":"http://h/b.png"})", "http://h/b.png"},
        {R"({"headPath":"","OuiPath":""})", ""},
        {R"({})", std::nullopt},
    };
    for (const auto& [json, expected] : cases) EXPECT_EQ(fromJson(json).getHeadPath(), expected) << json;
}

TEST(KQReceiveResumeModelTest, BothGenderKeysShareOneValue) {
    EXPECT_EQ(fromJson(R"({"Gender":"0"})").getGender(), "0");
    EXPECT_EQ(fromJson(R"({"gender":"1"})").getGender(), "1");
    // One answer with both: the capitalised key is filled last.
    EXPECT_EQ(fromJson(R"({"gender":"1","Gender":"0"})").getGender(), "0");
    // Numbers arrive as their text.
    EXPECT_EQ(fromJson(R"({"Gender":0})").getGender(), "0");

    // After setGender both public spellings must read the new value, so code using either field
    // sees the same gender.
    auto resume = fromJson(R"({"Gender":"0"})");
    resume.setGender("1");
    EXPECT_EQ(resume.getGender(), "1");
    EXPECT_EQ(resume.gender, "1");
    EXPECT_EQ(resume.Gender, "1");
    EXPECT_EQ(KQReceiveResumeModel{}.getGender(), std::nullopt);
}

TEST(KQReceiveResumeModelTest, ListsMapToTheirElementRecords) {
    // Scalars are converted to the type of their field: the text "True" becomes true, "42" becomes
    // the number 42, and 1 becomes true for EnterpriseUnreadStatus. A key without a matching field
    // is ignored.
    const auto resume = fromJson(R"({
        "RealName":"林晓雨","IsSecrecy":"True","PositionManagementId":"42","EnterpriseUnreadStatus":1,
        "educationInfo":[{"ID":"e1","EducationalInstitutions":"中国地质大学","Specialty":"宝石学",
                          "SpecialtyDesc":"宝石鉴定","StartTime":"2014-09","EndTime":"2018-06"}, "not a record"],
        "workExperienceInfo":[{"ID":"w1","ExperienceCompany":"金辉珠宝","Position":"设计助理",
                               "ExperienceContent":"手绘","StartTime":"2018-07","EndTime":"2020-03"},
                              {"ID":"w2"}],
        "intervieInfo":[{"ID":9007199254740993,"InterViewTime":"2026-12-01 10:00","EnterpriseScore":"8",
                         "EnterprisesEvaluation":"细致"}],
        "SomethingNew":"ignored"})");
    EXPECT_EQ(resume.RealName, "林晓雨");
    EXPECT_TRUE(resume.IsSecrecy);
    EXPECT_TRUE(resume.EnterpriseUnreadStatus);
    EXPECT_EQ(resume.PositionManagementId, 42);

    // ASSERT rather than EXPECT guards the lists: it ends the test at once, since dereferencing an
    // absent optional or calling front() on an empty vector is undefined behaviour.
    ASSERT_TRUE(resume.educationInfo);
    ASSERT_EQ(resume.educationInfo->size(), 1u) << "elements that are no record are skipped";
    const KQEduModel& edu = resume.educationInfo->front();
    EXPECT_EQ(edu.ID, "e1");
    EXPECT_EQ(edu.EducationalInstitutions, "中国地质大学");
    EXPECT_EQ(edu.Specialty, "宝石学");
    EXPECT_EQ(edu.SpecialtyDesc, "宝石鉴定");
    EXPECT_EQ(edu.StartTime, "2014-09");
    EXPECT_EQ(edu.EndTime, "2018-06");

    ASSERT_TRUE(resume.workExperienceInfo);
    ASSERT_EQ(resume.workExperienceInfo->size(), 2u);
    const KQWorkExperienceModel& work = resume.workExperienceInfo->front();
    EXPECT_EQ(work.ExperienceCompany, "金辉珠宝");
    EXPECT_EQ(work.Position, "设计助理");
    EXPECT_EQ(work.ExperienceContent, "手绘");
    EXPECT_EQ(work.StartTime, "2018-07");
    EXPECT_EQ(resume.workExperienceInfo->back().ID, "w2");
    EXPECT_FALSE(resume.workExperienceInfo->back().Position);

    ASSERT_TRUE(resume.intervieInfo);
    ASSERT_EQ(resume.intervieInfo->size(), 1u);
    const KQInterviewInfoModel& interview = resume.intervieInfo->back();
    // The id is 2^53 + 1, which a double cannot hold. A mapping that went through double would
    // return 9007199254740992.
    EXPECT_EQ(interview.ID, 9007199254740993) << "the 64-bit id keeps every digit";
    EXPECT_EQ(interview.InterViewTime, "2026-12-01 10:00");
    EXPECT_EQ(interview.EnterpriseScore, "8");
    EXPECT_EQ(interview.EnterprisesEvaluation, "细致");

    // An answer without the lists leaves them absent, not empty.
    const auto bare = fromJson(R"({"RealName":"x"})");
    // An optional converts to true as soon as it holds a value, even an empty list, so these
    // checks prove absence and not mere emptiness.
    EXPECT_FALSE(bare.educationInfo);
    EXPECT_FALSE(bare.workExperienceInfo);
    EXPECT_FALSE(bare.intervieInfo);
    EXPECT_FALSE(bare.Salary);
    EXPECT_FALSE(bare.IsInvite);
}

}  // namespace
