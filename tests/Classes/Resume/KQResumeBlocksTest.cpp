/*
 * Checks the blocks a resume page is made of: the head, the job intention, and the work and
 * education entries. Each test fills a record or a JSON entry, hands it to a block loaded from its
 * nib through setModel, and reads back the texts shown. Where height matters, the block is laid
 * out first and its frame compared with that of its last line. The entry blocks also write to the
 * record they are given, so their tests look at the record as well as at the labels.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/request/NSString+DesUtilities.h"
#include "Classes/Resume/KQResumeHeadView.h"
#include "Classes/Resume/KQResumeInfomation.h"
#include "Classes/Resume/KQRuseumEdu.h"
#include "Classes/Resume/KQRuseumWorkExperience.h"
#include "platform/base/RecordMapper.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/StackConstraints.h"

namespace {

using Text = std::optional<std::string>;

// Lays the block out at its fitting height, as a host's stack does.
double layOut(ui::View& block) {
    // Returns the height the block settled on, and leaves the frames of its subviews ready to be
    // compared.
    return ui::layOutAtFittingHeight(block);
}

TEST(KQResumeHeadViewTest, ShowsTheRecordAndEndsTwelveBelowItsLastLine) {
    struct Case {
        const char* what;
        Text gender, nativeLand, signature, postName;
        const char* sex;
        const char* native;
        const char* shownSignature;
    };
    // An absent gender reads the same as "1". The native place keeps its leading space and tells
    // absent from empty: nullopt gives " 未填写", while "" gives just " ". The signature makes no
    // such difference, and both end in its placeholder.
    const std::vector<Case> cases = {
        {"male, all filled", "1", "广东", "认真细致", "珠宝设计师", "男", " 广东", "认真细致"},
        {"female", "0", "广东", "认真细致", "", "女", " 广东", "认真细致"},
        {"no gender, nothing filled", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "男", " 未填写",
         "个性签名未填写"},
        {"empty texts are not 'not filled'", "", "", "", std::nullopt, "男", " ", "个性签名未填写"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto record = std::make_shared<KQReceiveResumeModel>();
        record->gender = c.gender;
        record->NativeLand = c.nativeLand;
        record->Signature = c.signature;
        record->PostName = c.postName;
        record->RealName = "林晓";
        record->Birthday = "1990-05-20";
        record->Living = "广东-深圳-罗湖区";
        record->Phone = "13800138000";
        record->WorkYears = "3-5年";
        // Left unset in every case, so the marital status shows the not-filled title next to a
        // work experience that is filled.
        record->MaritalStatus = std::nullopt;
        auto head = KQResumeHeadView::loadFromNib();
        ASSERT_NE(head, nullptr);
        head->setModel(record);
        EXPECT_EQ(head->sex()->text(), c.sex);
        EXPECT_EQ(head->nativePlace()->currentTitle(), c.native);
        EXPECT_EQ(head->workExperience()->currentTitle(), " 3-5年");
        EXPECT_EQ(head->maritalStatus()->currentTitle(), " 未填写");
        EXPECT_EQ(head->signature()->text(), c.shownSignature);
        EXPECT_EQ(head->name()->text(), "林晓");
        // The age changes with today's date, so the expected text is computed from the same
        // birthday at run time; a fixed number would fail after the next birthday.
        EXPECT_EQ(head->age()->text(), std::to_string(Des::age("1990-05-20")) + "岁");
        EXPECT_EQ(head->nowInAddress()->text(), "广东-深圳-罗湖区");
        EXPECT_EQ(head->phone()->text(), "13800138000");
        // An absent and an empty post name count alike: both hide the row. Only the first case,
        // with "珠宝设计师", shows it.
        const bool sentFor = !c.postName.value_or("").empty();
        EXPECT_EQ(head->postNameView()->isHidden(), !sentFor);
        if (sentFor) EXPECT_EQ(head->postName()->text(), "投-" + *c.postName);
        const double height = layOut(*head);
        // The head ends below whichever line is the last one visible: the post row when there is
        // one, otherwise the signature. The cast gives both branches of the conditional one
        // pointer type.
        const auto last = sentFor ? head->postNameView() : std::static_pointer_cast<ui::View>(head->signature());
        EXPECT_DOUBLE_EQ(height, last->frame().maxY() + KQResumeHeadView::kBottomGap);
        EXPECT_GT(head->signature()->frame().y(), head->education()->frame().maxY());
    }
}

TEST(KQResumeHeadViewTest, TheGenderIsReadUnderEitherKey) {
    struct Case {
        const char* json;
        const char* sex;
    };
    // The last case sends both spellings with opposite values. "Gender":"0" wins over
    // "gender":"1", so the label reads 女.
    const std::vector<Case> cases = {
        {R"({"Gender":"0"})", "女"},
        {R"({"gender":"0"})", "女"},
        {R"({"Gender":"1"})", "男"},
        {R"({"gender":"1","Gender":"0"})", "女"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto record = std::make_shared<KQReceiveResumeModel>(
            base::recordFromJson<KQReceiveResumeModel>(nlohmann::json::parse(c.json)));
        auto head = KQResumeHeadView::loadFromNib();
        ASSERT_NE(head, nullptr);
        head->setModel(record);
        EXPECT_EQ(head->sex()->text(), c.sex);
    }
}

TEST(KQResumeHeadViewTest, ALongSignatureGrowsTheHead) {
    auto record = std::make_shared<KQReceiveResumeModel>();
    record->Signature = "短";
    auto head = KQResumeHeadView::loadFromNib();
    head->setModel(record);
    // The height with a one-character signature is the baseline for the growth checked below.
    const double one = layOut(*head);
    std::string longer;
    // Twelve copies of a 15-character sentence make 180 characters, enough to wrap over several
    // lines.
    for (int i = 0; i < 12; ++i) longer += "热爱珠宝设计，擅长手绘与建模。";
    record->Signature = longer;
    // The same view gets the same record object a second time, so setModel has to refresh the text
    // even though the pointer has not changed.
    head->setModel(record);
    EXPECT_GT(layOut(*head), one + 30);
    // The gap is written out as 12 here, so a change of kBottomGap alone makes this test fail.
    EXPECT_DOUBLE_EQ(head->frame().height(), head->signature()->frame().maxY() + 12);
}

TEST(KQResumeInfomationTest, ShowsTheIntentionUnchangedAtItsNibHeight) {
    auto record = std::make_shared<KQReceiveResumeModel>();
    record->JobType = "全职";
    record->Area = "深圳";
    record->Position = "珠宝设计师";
    record->Salary = "50000元/年";
    record->DutyTime = "一周内";
    auto info = KQResumeInfomation::loadFromNib();
    info->setModel(record);
    EXPECT_EQ(info->workType()->text(), "全职");
    EXPECT_EQ(info->intentionArea()->text(), "深圳");
    EXPECT_EQ(info->intentionPost()->text(), "珠宝设计师");
    EXPECT_EQ(info->ExpectSalary()->text(), "50000元/年");
    EXPECT_EQ(info->postTime()->text(), "一周内");
    // The test runs no layout pass, so this is the height the block has straight after loading and
    // filling.
    EXPECT_DOUBLE_EQ(info->frame().height(), KQResumeInfomation::kHeight);
}

TEST(KQResumeEntryBlocksTest, MonthsAreRewrittenInTheHostsRecordAndShownAgainTheSame) {
    auto resume = std::make_shared<KQReceiveResumeModel>();
    resume->workExperienceInfo = std::vector<KQWorkExperienceModel>(1);
    // A reference into the vector's own storage: adding entries to workExperienceInfo after this
    // point could leave it dangling.
    KQWorkExperienceModel& work = resume->workExperienceInfo->front();
    work.ExperienceCompany = "A";
    work.Position = "B";
    work.StartTime = "2014-03";
    work.EndTime = "2016-07";
    work.ExperienceContent = "镶嵌";
    auto block = KQRuseumWorkExperience::loadFromNib();
    // The block holds the element inside the host's record.
    block->setModel(std::shared_ptr<KQWorkExperienceModel>(resume, &work));
    EXPECT_EQ(block->companyName()->text(), "A-B");
    EXPECT_EQ(block->time()->text(), "2014.03-2016.07");
    EXPECT_EQ(block->neirong()->text(), "工作内容：镶嵌");
    // Showing the block changed the host's data: "2014-03" became "2014.03" in the record itself,
    // not just in the label.
    EXPECT_EQ(resume->workExperienceInfo->front().StartTime, "2014.03");
    EXPECT_EQ(resume->workExperienceInfo->front().EndTime, "2016.07");
    // The pointer shares ownership of the whole resume while pointing at one element, so the entry
    // lives as long as the block holds it. The months already contain dots by now, and a second
    // pass must leave them unchanged.
    block->setModel(std::shared_ptr<KQWorkExperienceModel>(resume, &work));
    EXPECT_EQ(block->time()->text(), "2014.03-2016.07");
    // The block has no space below xuxian: its fitting height is exactly that view's bottom edge.
    EXPECT_DOUBLE_EQ(layOut(*block), block->xuxian()->frame().maxY());
}

TEST(KQResumeEntryBlocksTest, ADictionaryShowsLikeAMappedRecord) {
    const nlohmann::json entry = {{"ID", "5"},
                                  {"EducationalInstitutions", "地质大学"},
                                  {"Specialty", "宝石学"},
                                  {"SpecialtyDesc", "鉴定"},
                                  {"StartTime", "2008-09"},
                                  {"EndTime", "2012-06"}};
    auto fromDictionary = KQRuseumEdu::loadFromNib();
    fromDictionary->setModel(entry);
    auto fromRecord = KQRuseumEdu::loadFromNib();
    KQEduModel record;
    record.EducationalInstitutions = "地质大学";
    record.Specialty = "宝石学";
    record.SpecialtyDesc = "鉴定";
    record.StartTime = "2008-09";
    record.EndTime = "2012-06";
    // The block receives a copy, so the dates are rewritten there and the local record keeps its
    // dashes.
    fromRecord->setModel(std::make_shared<KQEduModel>(record));
    // Both ways in must give the same four texts, so one set of expectations serves both blocks.
    for (const auto& block : {fromDictionary, fromRecord}) {
        EXPECT_EQ(block->companyName()->text(), "地质大学");
        EXPECT_EQ(block->name()->text(), " - 宝石学");
        EXPECT_EQ(block->time()->text(), "2008.09-2012.06");
        EXPECT_EQ(block->neirong()->text(), "专业描述：鉴定");
    }
    // The constant JSON entry cannot be changed, so the rewritten date is found in the record the
    // block mapped from it. The ID, which no label shows, has to survive the mapping too.
    EXPECT_EQ(fromDictionary->model()->StartTime, "2008.09");
    EXPECT_EQ(fromDictionary->model()->ID, "5");

    auto work = KQRuseumWorkExperience::loadFromNib();
    // Without an EndTime the range stays open: "2012-07" becomes "2012.07-", with the dash kept
    // and nothing after it.
    work->setModel(nlohmann::json{{"ExperienceCompany", "C"}, {"Position", "D"}, {"StartTime", "2012-07"}});
    EXPECT_EQ(work->companyName()->text(), "C-D");
    EXPECT_EQ(work->time()->text(), "2012.07-");
}

}  // namespace
