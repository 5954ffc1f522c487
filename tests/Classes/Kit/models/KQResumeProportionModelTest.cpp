/*
 * Checks counters that carry a number and a label in one text, such as "3/待处理", and the mapping of
 * the whole record from JSON. The getters ending in N return the part before the first slash and
 * those ending in D the part after the last one, computed from the stored text.
 */
#include "Classes/Kit/models/KQResumeProportionModel.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using Text = std::optional<std::string>;

TEST(KQResumeProportionModelTest, CountersSplitAtTheFirstAndLastSlash) {
    struct Case {
        Text counter;
        Text number;
        Text text;
    };
    // In "1/2/全部" the middle piece "2" is dropped. A slash at either end leaves that side empty,
    // not absent.
    const Case cases[] = {
        {"3/待处理", "3", "待处理"},
        {"0/面试", "0", "面试"},
        {"12", "12", "12"},           // no "/": the whole text in both
        {"", "", ""},
        {"1/2/全部", "1", "全部"},     // first part and last part
        {"/空", "", "空"},
        {"7/", "7", ""},
        {std::nullopt, std::nullopt, std::nullopt},  // missing stays missing
    };
    // The same counter goes into three fields, so all three getter pairs are held to one splitting
    // rule.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counter.value_or("<missing>"));
        KQResumeProportionModel model;
        model.WaitHandle = c.counter;
        model.Intervie = c.counter;
        model.ResumeBank = c.counter;
        EXPECT_EQ(model.WaitHandleN(), c.number);
        EXPECT_EQ(model.WaitHandleD(), c.text);
        EXPECT_EQ(model.IntervieN(), c.number);
        EXPECT_EQ(model.IntervieD(), c.text);
        EXPECT_EQ(model.ResumeBankN(), c.number);
        EXPECT_EQ(model.ResumeBankD(), c.text);
    }
}

TEST(KQResumeProportionModelTest, MapsByPropertyNameNumbersAsTextsMissingFieldsAbsent) {
    // nlohmann::json turns this braced list into an object only because every element is a pair
    // starting with a string. One entry of another shape would make it an array, which maps to an
    // empty record as shown below.
    auto model = KQResumeProportionModel::fromJson(nlohmann::json{
        {"WaitHandle", "2/待处理"}, {"Intervie", "1/面试"}, {"MySelfCount", 5}, {"Companynum", "4"},
        {"Unknown", "ignored"}});
    EXPECT_EQ(model.WaitHandle, "2/待处理");
    EXPECT_EQ(model.Intervie, "1/面试");
    EXPECT_EQ(model.MySelfCount, "5");
    EXPECT_EQ(model.Companynum, "4");
    EXPECT_FALSE(model.ResumeBank.has_value());
    EXPECT_FALSE(model.Employment.has_value());

    // Anything but an object maps to an empty record.
    auto none = KQResumeProportionModel::fromJson(nlohmann::json::array());
    EXPECT_FALSE(none.WaitHandle.has_value());
    EXPECT_FALSE(none.MySelfCount.has_value());
}

}  // namespace
