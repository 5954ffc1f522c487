/*
 * Compares the option lists of the forms, text by text and in order, with literal copies kept
 * here. One table pairs a list function with its expected rows, and one loop calls that function,
 * clears what came back and calls it again. An option that is added, renamed or moved therefore
 * fails until the copy here is changed with it.
 */
#include "Classes/Kit/forms/KQArrayConst.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using List = std::vector<std::string>;

struct Case {
    const char* name;
    // A plain function pointer, so a list function that took a parameter would no longer fit the
    // table.
    List (*make)();
    List rows;
};

TEST(KQArrayConst, EachListComesFreshAndInTheFormsOrder) {
    const Case cases[] = {
        {"salaryRange",
         KQArrayConst::salaryRangeArray,
         {"面议", "1500元以下", "1500-2999元", "3000-4999元", "5000-7999元", "8000-9999元", "10000-14999元",
          "15000-19999元", "20000-29999元", "30000-49999元", "50000-99999元", "100000元以上"}},
        {"sex", KQArrayConst::sexArray, {"男", "女"}},
        {"jobHuntingStatus",
         KQArrayConst::jobHuntingStatusArray,
         {"目前正在找工作", "半年内无换工作计划", "一年内无换工作计划", "观望有好的机会再考虑",
          "我暂时不想找工作"}},
        {"workExperience",
         KQArrayConst::workExperienceArray,
         {"在读学生", "应届毕业生", "1年", "2年", "3-4年", "5-7年", "8-9年", "10年以上"}},
        {"educationalBackground",
         KQArrayConst::educationalBackgroundArray,
         {"初中", "高中", "中技", "中专", "大专", "本科", "硕士", "MBA", "博士", "其他"}},
        {"idCardType", KQArrayConst::idCardTypeArray, {"身份证", "护照", "军人证", "香港身份证", "其他"}},
        {"maritalStatus", KQArrayConst::maritalStatusArray, {"已婚", "未婚", "保密"}},
        {"salaryUnits", KQArrayConst::salaryUnitsArray, {"元/小时", "元/日", "元/月", "元/年"}},
        {"workType", KQArrayConst::workTypeArray, {"全职", "兼职", "实习"}},
        {"reportDutyTime",
         KQArrayConst::reportDutyTimeArray,
         {"即时", "一周以内", "一个月内", "1-3个月", "三个月之后", "待定"}},
        {"companyType", KQArrayConst::companyTypeArray, {"国有企业", "三资企业", "集体企业", "民营企业"}},
        {"companySize",
         KQArrayConst::companySizeArray,
         {"1-20人", "21-50人", "51-100人", "101-500人", "501-1000人", "1000人以上"}},
    };
    for (const auto& c : cases) {
        // Names the list in a failure message, since the same two checks run for every row of the
        // table.
        SCOPED_TRACE(c.name);
        List first = c.make();
        EXPECT_EQ(first, c.rows);
        first.clear();  // a caller changing its copy leaves the next caller's list whole
        EXPECT_EQ(c.make(), c.rows);
    }
    // The size is pinned apart from the table: "面议" plus eleven ranges makes 12.
    EXPECT_EQ(KQArrayConst::salaryRangeArray().size(), 12u);
}

}  // namespace
