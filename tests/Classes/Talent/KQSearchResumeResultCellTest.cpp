/*
 * Feeds the resume result cell with records parsed from JSON and reads back its labels, tag titles
 * and tag frames. The first test passes one cell through records that lack different fields, so a
 * value left over from the previous record shows up as a mismatch. The second gives a cell a fixed
 * size and checks the row of tags against titles of growing length. Both hand the record over with
 * setModel; frames are read only after layoutIfNeeded.
 */
#include "Classes/Talent/KQSearchResumeResultCell.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "Classes/Kit/request/NSString+DesUtilities.h"
#include "platform/base/RecordMapper.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace {

TEST(KQSearchResumeResultCellTest, ShowsTheResumesFieldsAndTagsAndForgetsTheLastRecord) {
    const struct {
        nlohmann::json record;
        const char* sex;
        const char* area;
    } cases[] = {
        {{{"Gender", "1"}, {"Area", "广东省-深圳市"}, {"Birthday", "1995-03-08"}}, "男", "广东省-深圳市"},
        {{{"Gender", "0"}, {"Birthday", "2002-07-23"}}, "女", ""},
        {{{"Birthday", "不是日期"}}, "女", ""},
    };
    // One cell for every case, as a reused cell gets them.
    auto cell = KQSearchResumeResultCell::make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record.dump());
        // A copy is completed with the fields common to the cases, so the trace above names just
        // the part that varies.
        nlohmann::json fields = c.record;
        fields["PostName"] = "珠宝设计师";
        fields["RealName"] = "张雅琪";
        fields["NativeLand"] = "广东省-梅州市-梅江区";
        fields["SelfIntroduction"] = "擅长JewelCAD与Rhino建模。";
        fields["WorkYears"] = "3年";
        fields["EducationalBackground"] = "大专";
        fields["Salary"] = "6000元/月";
        auto record =
            std::make_shared<KQReceiveResumeModel>(base::recordFromJson<KQReceiveResumeModel>(fields));
        cell->setModel(record);
        EXPECT_EQ(cell->positionName()->text(), "珠宝设计师");
        EXPECT_EQ(cell->personName()->text(), "张雅琪");
        // "1" gives 男, while "0" and an absent Gender both give 女.
        EXPECT_EQ(cell->sex()->text(), c.sex);
        // The age moves with today's date, so the expected number comes from the same helper and
        // birthday instead of a fixed figure.
        EXPECT_EQ(cell->age()->text(), std::to_string(Des::age(record->Birthday.value_or(""))) + "岁");
        EXPECT_EQ(cell->city()->text(), "广东省-梅州市-梅江区");
        EXPECT_EQ(cell->introduction()->text(), "擅长JewelCAD与Rhino建模。");
        // The second record has no Area, so the title the first one set has to become empty.
        EXPECT_EQ(cell->postCity()->titleForState(0).value_or(""), c.area);
        EXPECT_EQ(cell->workYears()->titleForState(0).value_or(""), "3年");
        EXPECT_EQ(cell->educationalBackground()->titleForState(0).value_or(""), "大专");
        EXPECT_EQ(cell->salary()->titleForState(0).value_or(""), record->FormatSalary().value_or(""));
    }
    // The cell still shows the last case here: a birthday that is no date counts as age 0.
    EXPECT_EQ(cell->age()->text(), "0岁");
}

TEST(KQSearchResumeResultCellTest, EachTagIsWideEnoughForItsWholeTitleAndNoneOverlaps) {
    const struct {
        const char* area;
        const char* workYears;
    } cases[] = {
        {"深圳", "1年"},
        {"广东省-深圳市", "应届毕业生"},
        {"广西壮族自治区-桂林市", "10年以上"},
    };
    auto cell = KQSearchResumeResultCell::make();
    cell->setFrame(ui::Rect::make(0, 0, 375, KQSearchResumeResultCell::kRowHeight));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.area);
        auto record = std::make_shared<KQReceiveResumeModel>(
            base::recordFromJson<KQReceiveResumeModel>({{"Area", c.area},
                                                        {"WorkYears", c.workYears},
                                                        {"EducationalBackground", "本科"},
                                                        {"Salary", "面议"}}));
        cell->setModel(record);
        cell->layoutIfNeeded();
        // Right edge of the tag before. Starting at 0 also keeps the first tag from beginning left
        // of the cell; tags may touch but not overlap.
        double right = 0;
        for (const auto& tag :
             {cell->postCity(), cell->workYears(), cell->educationalBackground(), cell->salary()}) {
            const auto frame = tag->frame();
            EXPECT_GE(frame.width(), tag->sizeThatFits({375, 24}).width);
            EXPECT_GE(frame.minX(), right);
            right = frame.maxX();
        }
    }
}

}  // namespace
