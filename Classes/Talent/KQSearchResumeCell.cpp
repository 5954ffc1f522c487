/*
 * Makes and fills a two-line row for a stored search: its criteria on top, its hit count below.
 * Cells come from the registered nib through the table or from make directly, and both ways end in
 * make, which adds the two labels. setModel then writes the texts and layoutSubviews places them.
 */
#include "Classes/Talent/KQSearchResumeCell.h"

#include <algorithm>

#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQSearchPositonModel.h"
#include "platform/base/Text.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/TableView.h"

namespace {

constexpr double kResumeCellInset = 15;

}  // namespace

void KQSearchResumeCell::registerNib() {
    if (ui::Nib::isRegistered(KQSearchHistoryCell::kNibName)) return;
    // The factory uses the shared reuse identifier, so cellWithTableView can find these cells
    // again.
    ui::Nib::registerNib(KQSearchHistoryCell::kNibName, [] {
        return make(ui::TableViewCellStyle::Default, KQSearchHistoryCell::kReuseIdentifier);
    });
}

std::shared_ptr<KQSearchResumeCell> KQSearchResumeCell::cellWithTableView(ui::TableView& table) {
    // The cast gives null both when the table has no cell and when the cell is of another class;
    // either way a new one is made.
    auto cell = std::dynamic_pointer_cast<KQSearchResumeCell>(
        table.dequeueReusableCellWithIdentifier(KQSearchHistoryCell::kReuseIdentifier));
    return cell ? cell : make(ui::TableViewCellStyle::Value1, kOwnReuseIdentifier);
}

std::shared_ptr<KQSearchResumeCell> KQSearchResumeCell::make(ui::TableViewCellStyle style,
                                                             std::string reuseIdentifier) {
    auto cell = std::make_shared<KQSearchResumeCell>(style, std::move(reuseIdentifier));
    // A cell made in code gets the nib's labels too, so that every row shows its search.
    auto& content = *cell->contentView();
    cell->history_ = KQFormControls::label(content, "history", {}, 15, ui::Color::black());
    cell->positionNum_ = KQFormControls::label(content, "positionNum", {}, 12, ui::Color::gray());
    return cell;
}

std::string KQSearchResumeCell::historyText(const KQSearchPositonModel& model) {
    // The plus signs stay even when a field is absent: keyword Java, area 上海, no time and job type
    // 全职 give "Java"+上海++全职.
    return "\"" + model.keyWord.value_or("") + "\"+" + model.area.value_or("") + "+" +
           model.publicTime.value_or("") + "+" + model.jobType.value_or("");
}

KQSearchResumeCell::KQSearchResumeCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {}

void KQSearchResumeCell::setModel(std::shared_ptr<KQSearchPositonModel> model) {
    model_ = std::move(model);
    // A null model is kept, but the labels go on showing their earlier texts.
    if (!model_) return;
    if (auto label = history()) label->setText(historyText(*model_));
    if (auto label = positionNum()) label->setText(base::text::format("约%i个职位", model_->positionNum));
}

void KQSearchResumeCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const ui::Rect content = contentView()->bounds();
    // A content width of 320 leaves 290 between the insets; below 30 the width is held at 0.
    const double width = std::max(0.0, content.width() - 2 * kResumeCellInset);
    // The labels are checked because a cell constructed without make has none.
    if (auto label = history()) label->setFrame(ui::Rect::make(kResumeCellInset, 8, width, 20));
    if (auto label = positionNum()) label->setFrame(ui::Rect::make(kResumeCellInset, 30, width, 16));
}
