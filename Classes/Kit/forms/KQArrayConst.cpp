/*
 * Supplies fixed Chinese option texts as vectors built anew on each call, so a caller may change
 * its copy freely. The entries carry no codes, only text and position, so rewording or reordering
 * them affects callers that store either.
 */
#include "Classes/Kit/forms/KQArrayConst.h"

std::vector<std::string> KQArrayConst::salaryRangeArray() {
    // Index 0 means negotiable and is no amount; the bands start at index 1 and the last one is
    // open-ended.
    return {"面议",          "1500元以下",    "1500-2999元",   "3000-4999元",
            "5000-7999元",   "8000-9999元",   "10000-14999元", "15000-19999元",
            "20000-29999元", "30000-49999元", "50000-99999元", "100000元以上"};
}

std::vector<std::string> KQArrayConst::sexArray() {
    return {"男", "女"};
}

std::vector<std::string> KQArrayConst::jobHuntingStatusArray() {
    return {"目前正在找工作", "半年内无换工作计划", "一年内无换工作计划", "观望有好的机会再考虑",
            "我暂时不想找工作"};
}

std::vector<std::string> KQArrayConst::workExperienceArray() {
    // The first two entries are a current student and a new graduate; years of experience start at
    // index 2.
    return {"在读学生", "应届毕业生", "1年", "2年", "3-4年", "5-7年", "8-9年", "10年以上"};
}

std::vector<std::string> KQArrayConst::educationalBackgroundArray() {
    return {"初中", "高中", "中技", "中专", "大专", "本科", "硕士", "MBA", "博士", "其他"};
}

std::vector<std::string> KQArrayConst::idCardTypeArray() {
    return {"身份证", "护照", "军人证", "香港身份证", "其他"};
}

std::vector<std::string> KQArrayConst::maritalStatusArray() {
    return {"已婚", "未婚", "保密"};
}

std::vector<std::string> KQArrayConst::salaryUnitsArray() {
    return {"元/小时", "元/日", "元/月", "元/年"};
}

std::vector<std::string> KQArrayConst::workTypeArray() {
    return {"全职", "兼职", "实习"};
}

std::vector<std::string> KQArrayConst::reportDutyTimeArray() {
    return {"即时", "一周以内", "一个月内", "1-3个月", "三个月之后", "待定"};
}

std::vector<std::string> KQArrayConst::companyTypeArray() {
    return {"国有企业", "三资企业", "集体企业", "民营企业"};
}

std::vector<std::string> KQArrayConst::companySizeArray() {
    return {"1-20人", "21-50人", "51-100人", "101-500人", "501-1000人", "1000人以上"};
}
