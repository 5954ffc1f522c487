/*
 * Shows one position in two rows: title and salary above, city line and date below. make() builds
 * the labels, setModel() fills them and asks for layout, and layoutSubviews() shares out the width
 * from the salary's measured text. The labels are held weakly and live in the content view.
 * Because a table reuses its cells, building happens once while filling happens for each item.
 */
#include "Classes/Jobs/KQCompanyPostListCell.h"

#include <algorithm>
#include <cmath>

#include "Classes/Jobs/KQSearchResultCell.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQSearResultModel.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextLayout.h"

namespace {
constexpr double kPostCellInset = 15;
constexpr double kPostCellGap = 8;
// The salary column is as wide as its band (a raw band such as "100000-200000元/年" runs far
// past a fixed column), but the title keeps at least this much.
constexpr double kPostNameMinWidth = 110;
// Short bands still get this much, unless the title's minimum leaves less.
constexpr double kSalaryMinWidth = 90;
}  // namespace

std::shared_ptr<KQCompanyPostListCell> KQCompanyPostListCell::make(std::string reuseIdentifier) {
    auto cell = std::make_shared<KQCompanyPostListCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    cell->build();
    return cell;
}

void KQCompanyPostListCell::registerWithTable(ui::TableView& table) {
    table.registerClass([](const std::string& identifier) { return make(identifier); }, kReuseIdentifier);
}

void KQCompanyPostListCell::build() {
    // postName_ doubles as the "already built" mark, so calling again from setModel() adds no
    // second set of labels.
    if (postName()) return;
    auto& content = *contentView();
    postName_ = KQFormControls::label(content, "postName", {}, 16, ui::Color::black());
    salary_ = KQFormControls::label(content, "salary", {}, 14, ui::Color::rgb255(250, 100, 40),
                                    ui::TextAlignment::Right);
    postInfo_ = KQFormControls::label(content, "postInfo", {}, 13, ui::Color::darkGray());
    createDate_ =
        KQFormControls::label(content, "createDate", {}, 12, ui::Color::gray(), ui::TextAlignment::Right);
}

std::string KQCompanyPostListCell::postInfoText(const KQSearResultModel& item) {
    // Both slashes are written even when a part is missing: no experience gives "city//kind of
    // work".
    return KQSearchResultCell::cityText(item.Area) + "/" + item.ExperienceYear.value_or("") + "/" +
           item.JobType.value_or("");
}

void KQCompanyPostListCell::setModel(std::shared_ptr<KQSearResultModel> model) {
    model_ = std::move(model);
    // A null model is kept, but the labels stay as they are.
    if (!model_) return;
    build();
    const KQSearResultModel& item = *model_;
    postName()->setText(item.PostName.value_or(""));
    salary()->setText(item.Payroll.value_or(""));
    createDate()->setText(KQSearchResultCell::createDateText(item.CreateDateTime));
    postInfo()->setText(postInfoText(item));
    // The column widths depend on the salary text, so a new text needs a new layout even when the
    // cell's size is unchanged.
    setNeedsLayout();
}

void KQCompanyPostListCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    // A cell constructed without make() has no labels until its first model, and layout may come
    // earlier.
    if (!postName()) return;
    const double width = contentView()->bounds().width();
    const double right = width - kPostCellInset;
    const double salaryText = std::ceil(ui::singleLineWidth(salary()->text(), salary()->font()));
    // At width 320, right is 305 and the salary may take at most 305 - 15 - 8 - 110 = 172. A text
    // of 40 gets 90, one of 200 gets 172 and leaves the title exactly 110. Below width 148 that
    // limit turns negative, so the outer max holds it at 0.
    const double salaryWidth =
        std::max(0.0, std::min(std::max(kSalaryMinWidth, salaryText),
                               right - kPostCellInset - kPostCellGap - kPostNameMinWidth));
    salary()->setFrame(ui::Rect::make(right - salaryWidth, 10, salaryWidth, 22));
    postName()->setFrame(ui::Rect::make(
        kPostCellInset, 10, std::max(0.0, right - salaryWidth - kPostCellInset - kPostCellGap), 22));
    createDate()->setFrame(ui::Rect::make(right - 90, 36, 90, 18));
    postInfo()->setFrame(ui::Rect::make(kPostCellInset, 36, right - 90 - kPostCellInset - 8, 18));
}
