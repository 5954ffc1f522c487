/*
 * Shows an interview letter in a table cell whose height follows its texts. setModel fills the
 * four labels from the record and asks for a layout, layoutSubviews stacks them below a head row,
 * and fittingHeight answers from those frames or, when they are out of date, by measuring the same
 * texts again. Both ways must add up the same spacing, so a change to the stacking in one belongs
 * in the other too.
 */
#include "Classes/Resume/KQManagerMailCell.h"

#include <algorithm>
#include <cmath>

#include "Classes/Kit/categories/NSString+DesMeasure.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Resume/KQManagerMailModel.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace {

constexpr double kMailCellInset = 15;
constexpr double kMailCellTop = 10;
constexpr double kHeadHeight = 20;
constexpr double kMailCellGap = 6;
constexpr double kTimeWidth = 120;
constexpr double kMailTextSize = 14;

// Rounded up, so that a fractional height does not cut off the last line. The font size has to
// stay the one the two letter labels are built with.
double textHeight(const std::string& text, double width) {
    return std::ceil(Des::sizeWithFont(text, ui::Font::systemFont(kMailTextSize), width).height);
}

}  // namespace

KQManagerMailCell::KQManagerMailCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

std::shared_ptr<KQManagerMailCell> KQManagerMailCell::make(std::string reuseIdentifier) {
    auto cell = std::make_shared<KQManagerMailCell>(std::move(reuseIdentifier));
    cell->build();
    return cell;
}

void KQManagerMailCell::registerWithTable(ui::TableView& table) {
    table.registerClass([](const std::string& identifier) { return make(identifier); }, kReuseIdentifier);
}

void KQManagerMailCell::build() {
    // Both make and setModel come here, so a cell constructed without make still gets its labels,
    // and a repeated call adds none.
    if (companyName()) return;
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    auto& content = *contentView();
    companyName_ = KQFormControls::label(content, "companyName", {}, 15, ui::Color::black());
    time_ = KQFormControls::label(content, "time", {}, 12, ui::Color::gray(), ui::TextAlignment::Right);
    for (auto* outlet : {&chenghu_, &neirong_}) {
        auto label = KQFormControls::label(content, outlet == &chenghu_ ? "chenghu" : "neirong", {},
                                           kMailTextSize, ui::Color::darkGray());
        label->setNumberOfLines(0);
        *outlet = label;
    }
}

std::string KQManagerMailCell::salutation(const KQManagerMailModel& letter) {
    return letter.UserName.value_or("") + " 先生/小姐，您好！";
}

std::string KQManagerMailCell::letterText(const KQManagerMailModel& letter) {
    return "      非常高兴您关注我公司，你的简历已查阅，觉得比较符合我司的用人要求，现邀请您应聘我司" +
           letter.PostName.value_or("") + "岗位。面试时间：" + letter.InterviewTime.value_or("") +
           "，联系电话：" + letter.PostPhone.value_or("") + "，面试地址：" + letter.Address.value_or("") +
           "。期待您的到来。";
}

void KQManagerMailCell::setModel(std::shared_ptr<KQManagerMailModel> model) {
    model_ = std::move(model);
    // Forgets the last layout even when the same record is set again, since its texts may have
    // changed in place; fittingHeight then measures afresh.
    laidOutModel_ = nullptr;
    build();
    if (!model_) return;
    companyName()->setText(model_->CompanyName.value_or(""));
    time()->setText(model_->CreateDateTime.value_or(""));
    chenghu()->setText(salutation(*model_));
    neirong()->setText(letterText(*model_));
    setNeedsLayout();
}

double KQManagerMailCell::textWidth(double cellWidth) {
    // A cell 320 wide leaves 290; one narrower than both insets gives 0.
    return std::max(0.0, cellWidth - 2 * kMailCellInset);
}

void KQManagerMailCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    if (!companyName()) return;
    const double width = textWidth(bounds().width());
    companyName()->setFrame(
        ui::Rect::make(kMailCellInset, kMailCellTop, std::max(0.0, width - kTimeWidth), kHeadHeight));
    // At 320 wide the company takes 170 from x 15 and the time 120 from x 185, ending at 305.
    time()->setFrame(
        ui::Rect::make(kMailCellInset + width - kTimeWidth, kMailCellTop, kTimeWidth, kHeadHeight));
    double y = kMailCellTop + kHeadHeight + kMailCellGap;
    for (const auto& label : {chenghu(), neirong()}) {
        const double height = textHeight(label->text(), width);
        label->setFrame(ui::Rect::make(kMailCellInset, y, width, height));
        y += height + kMailCellGap;
    }
    // Record and width together tell fittingHeight that the frames still hold. The raw pointer is
    // only compared, never followed.
    laidOutModel_ = model_.get();
    laidOutWidth_ = bounds().width();
}

double KQManagerMailCell::fittingHeight() const {
    if (!model_) return kMailCellTop + kHeadHeight;
    // The height cache measures right after laying the cell out: the texts are measured once.
    if (laidOutModel_ == model_.get() && laidOutWidth_ == bounds().width() && neirong())
        return neirong()->frame().maxY();
    const double width = textWidth(bounds().width());
    // The same sum as the letter label's maxY after a layout: texts 17 and 68 high give 10 + 20 +
    // 6 + 17 + 6 + 68 = 127.
    return kMailCellTop + kHeadHeight + kMailCellGap + textHeight(salutation(*model_), width) + kMailCellGap +
           textHeight(letterText(*model_), width);
}
