/*
 * Maps JSON list entries to the resume record and checks the texts it derives for gender, city,
 * time and status. Each case goes through base::recordFromJson, so the key names are tested along
 * with the derivation. The time text depends on the current day, which is why the fixture switches
 * the clock.
 */
#include "Classes/Talent/KQCommonResumeManageCellModel.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "platform/base/Clock.h"
#include "platform/base/Date.h"
#include "platform/base/RecordMapper.h"

namespace {

class CommonResumeRecordTest : public ::testing::Test {
  protected:
    // The clock setting is global, so TearDown must restore the real one for the tests that
    // follow.
    void SetUp() override { base::Clock::useManual(); }
    void TearDown() override { base::Clock::useReal(); }
};

TEST_F(CommonResumeRecordTest, AListEntryReadsByKeyAndGivesItsRowTexts) {
    const std::string today = base::dates::format(base::Date::now(), "yyyy/MM/dd");
    struct Case {
        const char* name;
        nlohmann::json entry;
        const char* gender;
        const char* city;
        const char* time;
        const char* status;
        bool unread;
    };
    // The expected city is what follows the last dash in the part before any blank: "广东省-深圳市 宝安区"
    // gives "深圳市". Today's change shows its hour and minute, another day its month and day, an
    // unreadable time nothing.
    const Case cases[] = {
        {"a woman, changed today, unread",
         {{"Gender", "0"},
          {"NativeLand", "广东省-深圳市 宝安区"},
          {"UpdateDate", today + " 09:05:00"},
          {"DisposeStatus", "未查看"},
          {"EnterpriseUnreadStatus", true}},
         "女",
         "深圳市",
         "09时05分",
         "【未查看】",
         true},
        {"a man from a region without blank, changed on 7 March",
         {{"Gender", "1"},
          {"NativeLand", "湖南省-长沙市-岳麓区"},
          {"UpdateDate", "2021/03/07 18:30:00"},
          {"DisposeStatus", "已查看"}},
         "男",
         "岳麓区",
         "03月07日",
         "【已查看】",
         false},
        {"an empty gender, a region without dash, an unreadable time",
         {{"Gender", ""}, {"NativeLand", "上海"}, {"UpdateDate", "2021-03-07"}},
         "女",
         "上海",
         "",
         "【】",
         false},
        {"nothing at all", nlohmann::json::object(), "女", "", "", "【】", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto record = base::recordFromJson<KQCommonResumeManageCellModel>(c.entry);
        EXPECT_EQ(record.genderText(), c.gender);
        EXPECT_EQ(record.cityText(), c.city);
        EXPECT_EQ(record.timeText(), c.time);
        EXPECT_EQ(record.statusText(), c.status);
        EXPECT_EQ(record.EnterpriseUnreadStatus, c.unread);
    }
}

}  // namespace
