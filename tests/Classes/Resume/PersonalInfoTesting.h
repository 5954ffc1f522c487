#pragma once

#include <nlohmann/json.hpp>

// The seeker's personal information as the backend answers it, with every field the form shows
// and its checks need.
inline nlohmann::json personalInfoRecord() {
    return {{"RealName", "林晓"},
            {"Gender", "1"},
            {"Birthday", "1990-05-20"},
            {"Phone", "13912345678"},
            {"NativeLand", "广东省-广州市-天河区"},
            {"JobStatus", "目前正在找工作"},
            {"Living", "广东省-深圳市-罗湖区"},
            {"WorkYears", "5-7年"},
            {"EducationalBackground", "本科"},
            {"CardType", "身份证"},
            {"CardId", "440301199005201234"},
            {"Email", "linxiao@example.com"},
            {"Salary", "8000-9999元"},
            {"MaritalStatus", "已婚"},
            {"SelfIntroduction", "十年珠宝设计经验"},
            {"CompanyName", ""},
            {"IsSecrecy", true}};
}
