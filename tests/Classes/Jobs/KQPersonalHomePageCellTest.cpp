/*
 * Fills one cell with positions and then with resumes, both mapped from JSON, and compares its
 * four labels after every filling. A filling has to overwrite all four labels and drop the record
 * of the other kind, or text from the case before would remain.
 */
#include "Classes/Jobs/KQPersonalHomePageCell.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "Classes/Kit/models/KQSearResultModel.h"
#include "platform/base/RecordMapper.h"
#include "platform/ui/Label.h"

namespace {

// The order is fixed, since the `labels` of a case are compared with it position by position.
std::vector<std::string> shown(const KQPersonalHomePageCell& cell) {
    return {cell.positonName()->text(), cell.companyName()->text(), cell.salary()->text(), cell.area()->text()};
}

TEST(KQPersonalHomePageCellTest, EachFillingSetsAllFourLabels) {
    struct Case {
        const char* what;
        bool position;
        const char* json;
        std::vector<std::string> labels;
    };
    // Pay is shortened, 5000-8000元/月 to 5-8千/月 and 50000元/年 to 5万元/年, while 面议 stays as it is. A
    // missing area reads 未填写 for a position but stays blank for a resume, and missing resume
    // details leave their slashes, as in 女//.
    const std::vector<Case> cases = {
        {"a position", true,
         R"({"PostName":"珠宝设计师","CompanyName":"金辉珠宝","Payroll":"5000-8000元/月","Area":"广东-深圳 福田区"})",
         {"珠宝设计师", "金辉珠宝", "5-8千/月", "广东-深圳"}},
        {"a position without area or pay", true, R"({"PostName":"质检员","CompanyName":"金辉珠宝"})",
         {"质检员", "金辉珠宝", "", "未填写"}},
        {"a woman's resume", false,
         R"({"RealName":"林晓雨","PostName":"珠宝设计师","gender":"0","EducationalBackground":"本科",)"
         R"("WorkYears":"3-5年","Salary":"50000元/年","Living":"广东-深圳-罗湖区"})",
         {"林晓雨（珠宝设计师）", "女/本科/3-5年", "5万元/年", "广东-深圳-罗湖区"}},
        {"a resume with only Gender", false, R"({"RealName":"周","PostName":"","Gender":"0"})",
         {"周（）", "女//", "", ""}},
        {"a man's resume", false, R"({"RealName":"陈","PostName":"销售","gender":"1","Salary":"面议"})",
         {"陈（销售）", "男//", "面议", ""}},
    };
    // One cell through every filling, as a reused row is.
    auto cell = KQPersonalHomePageCell::make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto json = nlohmann::json::parse(c.json);
        if (c.position) {
            cell->setModel(std::make_shared<KQSearResultModel>(base::recordFromJson<KQSearResultModel>(json)));
            EXPECT_NE(cell->model(), nullptr);
            EXPECT_EQ(cell->companyModel(), nullptr);
        } else {
            cell->setCompanyModel(
                std::make_shared<KQReceiveResumeModel>(base::recordFromJson<KQReceiveResumeModel>(json)));
            // The first resume follows a position, so a null model() here shows that
            // setCompanyModel dropped the earlier record.
            EXPECT_NE(cell->companyModel(), nullptr);
            EXPECT_EQ(cell->model(), nullptr);
        }
        EXPECT_EQ(shown(*cell), c.labels);
    }
}

}  // namespace
