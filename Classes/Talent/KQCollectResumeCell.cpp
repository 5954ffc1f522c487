/*
 * Shows one collected resume as three lines of labels in a table row. make creates the labels
 * without frames, setModel fills in the texts and asks for a layout, and layoutSubviews places
 * them by the content width. Create cells through make: the constructor alone leaves the label
 * pointers empty, and the other methods then skip every label.
 */
#include "Classes/Talent/KQCollectResumeCell.h"

#include <algorithm>
#include <cmath>

#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQGender.h"
#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "platform/base/Text.h"
#include "platform/ui/Label.h"

namespace {

constexpr double kCollectCellInset = 15;
constexpr double kCollectCellGap = 8;
constexpr double kCollectNameWidth = 90;
constexpr size_t kCollectedDayLength = 10;  // "yyyy-MM-dd"

}  // namespace

KQCollectResumeCell::KQCollectResumeCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

std::shared_ptr<KQCollectResumeCell> KQCollectResumeCell::make(std::string reuseIdentifier) {
    auto cell = std::make_shared<KQCollectResumeCell>(std::move(reuseIdentifier));
    auto& content = *cell->contentView();
    cell->name_ = KQFormControls::label(content, "name", {}, 16, ui::Color::black());
    cell->experience_ = KQFormControls::label(content, "experience", {}, 13, ui::Color::gray());
    cell->genderEdu_ = KQFormControls::label(content, "genderEdu", {}, 13, ui::Color::gray());
    cell->time_ = KQFormControls::label(content, "time", {}, 12, ui::Color::gray(), ui::TextAlignment::Right);
    cell->expectSalary_ = KQFormControls::label(content, "expectSalary", {}, 13, ui::Color::gray());
    cell->positionName_ =
        KQFormControls::label(content, "positionName", {}, 13, ui::Color::gray(), ui::TextAlignment::Right);
    return cell;
}

// A null model is stored but leaves the texts as they were. Missing fields become empty text, so
// nothing of the previous record stays in a reused cell.
void KQCollectResumeCell::setModel(std::shared_ptr<KQReceiveResumeModel> model) {
    model_ = std::move(model);
    if (!model_) return;
    const auto& record = *model_;
    if (auto label = name()) label->setText(record.RealName.value_or(""));
    // The brackets stay even without a value: "3年" shows as "（3年）", a missing one as "（）".
    if (auto label = experience()) label->setText("（" + record.WorkYears.value_or("") + "）");
    if (auto label = genderEdu())
        label->setText(KQGender::maleOnlyForOne(record.Gender) + " " +
                       record.EducationalBackground.value_or(""));
    // Cuts the time off: "2024-05-06 10:20:30" shows as "2024-05-06".
    if (auto label = time())
        label->setText(base::text::utf16Prefix(record.CreateDateTime.value_or(""), kCollectedDayLength));
    if (auto label = expectSalary()) label->setText("期望薪酬：" + record.FormatSalary().value_or(""));
    if (auto label = positionName()) label->setText(record.PostName.value_or(""));
    // The day's width places the work years.
    setNeedsLayout();
}

// Example for a content width of 320: 290 remain inside the insets. A day 70 wide starts at 235,
// and the work years run from 105 to 227, 122 wide.
void KQCollectResumeCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    // Read after the base class has laid out, so that it is the present width of the content view.
    const ui::Rect content = contentView()->bounds();
    // A content view narrower than both insets gives 0, not a negative width.
    const double width = std::max(0.0, content.width() - 2 * kCollectCellInset);
    const double half = width / 2;
    if (auto label = name()) label->setFrame(ui::Rect::make(kCollectCellInset, 10, kCollectNameWidth, 20));
    // The day takes what it needs at the right; the work years ("（应届毕业生）") the rest of the
    // line after the name, so that they show whole also while the rows are being edited.
    double dayLeft = kCollectCellInset + width;
    if (auto label = time()) {
        // Rounded up so that a fraction of a point does not cut the text, and capped at half the
        // line to leave room at the left.
        const double day = std::min(half, std::ceil(label->sizeThatFits({half, 20}).width));
        dayLeft -= day;
        label->setFrame(ui::Rect::make(dayLeft, 10, day, 20));
    }
    // Must follow the day, which fixes dayLeft. On a very narrow row the width ends at 0.
    if (auto label = experience()) {
        const double left = kCollectCellInset + kCollectNameWidth;
        label->setFrame(ui::Rect::make(left, 10, std::max(0.0, dayLeft - kCollectCellGap - left), 20));
    }
    // The lines start at 10, 33 and 54; the last ends at 72, inside the row height of 80.
    if (auto label = genderEdu()) label->setFrame(ui::Rect::make(kCollectCellInset, 33, width, 18));
    if (auto label = expectSalary()) label->setFrame(ui::Rect::make(kCollectCellInset, 54, half, 18));
    if (auto label = positionName()) label->setFrame(ui::Rect::make(kCollectCellInset + half, 54, half, 18));
}
