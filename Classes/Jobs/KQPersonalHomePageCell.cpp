/*
 * Shows either a position or a received resume in the same four labels. Both setters store their
 * model, drop the other one and pass four finished texts to show(), which creates the labels if
 * needed and asks for a new layout. The frames are worked out later, in layoutSubviews.
 */
#include "Classes/Jobs/KQPersonalHomePageCell.h"

#include <algorithm>
#include <utility>

#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQGender.h"
#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "Classes/Kit/models/KQSearResultModel.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace {

constexpr double kHomeRowInset = 12;
constexpr double kHomeRowSideWidth = 110;

}  // namespace

KQPersonalHomePageCell::KQPersonalHomePageCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {}

std::shared_ptr<KQPersonalHomePageCell> KQPersonalHomePageCell::make(std::string reuseIdentifier) {
    auto cell =
        std::make_shared<KQPersonalHomePageCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    // The labels are added after construction, once a shared_ptr owns the cell.
    cell->build();
    return cell;
}

void KQPersonalHomePageCell::registerWithTable(ui::TableView& table) {
    table.registerClass([](const std::string& identifier) { return make(identifier); }, kReuseIdentifier);
}

void KQPersonalHomePageCell::build() {
    // Makes repeated calls harmless: show() calls this every time, and a second run would stack
    // new labels on the old ones.
    if (positonName()) return;
    auto& content = *contentView();
    positonName_ = KQFormControls::label(content, "positonName", {}, 16, ui::Color::black());
    companyName_ = KQFormControls::label(content, "companyName", {}, 13, ui::Color::darkGray());
    salary_ = KQFormControls::label(content, "salary", {}, 14, ui::Color::rgb255(250, 100, 40), ui::TextAlignment::Right);
    area_ = KQFormControls::label(content, "area", {}, 13, ui::Color::darkGray(), ui::TextAlignment::Right);
}

std::string KQPersonalHomePageCell::areaText(const std::optional<std::string>& area) {
    if (!area) return "未填写";
    // Keeps the part before the first space: "北京 朝阳区" becomes "北京". Without a space, find gives
    // npos and substr returns the whole text.
    return area->substr(0, area->find(' '));
}

void KQPersonalHomePageCell::setModel(std::shared_ptr<KQSearResultModel> model) {
    model_ = std::move(model);
    companyModel_.reset();
    // A null model blanks the labels, so a reused cell doesn't keep the texts of its former row.
    if (!model_) {
        show("", "", "", "");
        return;
    }
    const KQSearResultModel& position = *model_;
    show(position.PostName.value_or(""), position.CompanyName.value_or(""), position.FormatPayroll().value_or(""),
         areaText(position.Area));
}

void KQPersonalHomePageCell::setCompanyModel(std::shared_ptr<KQReceiveResumeModel> companyModel) {
    companyModel_ = std::move(companyModel);
    model_.reset();
    if (!companyModel_) {
        show("", "", "", "");
        return;
    }
    const KQReceiveResumeModel& resume = *companyModel_;
    // Answers carry the gender under "gender" or "Gender".
    const std::string gender = KQGender::femaleOnlyForZero(resume.getGender());
    // Missing parts become empty but the punctuation stays: with no education and "3年" of work,
    // the second line reads gender, "//", "3年".
    show(resume.RealName.value_or("") + "（" + resume.PostName.value_or("") + "）",
         gender + "/" + resume.EducationalBackground.value_or("") + "/" + resume.WorkYears.value_or(""),
         resume.FormatSalary().value_or(""), resume.Living.value_or(""));
}

void KQPersonalHomePageCell::show(std::string title, std::string company, std::string pay, std::string place) {
    build();
    positonName()->setText(std::move(title));
    companyName()->setText(std::move(company));
    salary()->setText(std::move(pay));
    area()->setText(std::move(place));
    setNeedsLayout();
}

void KQPersonalHomePageCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    if (!positonName()) return;
    const double width = contentView()->bounds().width();
    const double right = width - kHomeRowInset;
    // At a width of 320, right is 308 and the text gets 308 - 110 - 12 = 186 points, from 12 to
    // 198, where the side column starts. Below 134 points the result would be negative, so it is
    // held at 0.
    const double textWidth = std::max(0.0, right - kHomeRowSideWidth - kHomeRowInset);
    positonName()->setFrame(ui::Rect::make(kHomeRowInset, 10, textWidth, 20));
    companyName()->setFrame(ui::Rect::make(kHomeRowInset, 36, textWidth, 18));
    salary()->setFrame(ui::Rect::make(right - kHomeRowSideWidth, 10, kHomeRowSideWidth, 20));
    area()->setFrame(ui::Rect::make(right - kHomeRowSideWidth, 36, kHomeRowSideWidth, 18));
}
