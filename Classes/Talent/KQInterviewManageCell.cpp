/*
 * Shows one candidate's record as a table row and offers to phone the candidate. make() constructs
 * the cell and has build() add the labels and the button, to which the cell keeps weak references.
 * setModel() writes the record's texts, layoutSubviews() gives the views their frames, and the
 * button leads to call(), which reads the record held at the moment of the tap.
 */
#include "Classes/Talent/KQInterviewManageCell.h"

#include <algorithm>

#include "Classes/Jobs/KQPositionContact.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQGender.h"
#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "Classes/Talent/KQCommonResumeManageCellModel.h"
#include "platform/base/WhileAlive.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace {
constexpr double kInterviewCellInset = 15;
constexpr double kInterviewCallSide = 44;
}  // namespace

// The constructor alone adds no labels, and setModel() and layoutSubviews() use them unchecked, so
// a usable cell comes from make().
KQInterviewManageCell::KQInterviewManageCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

std::shared_ptr<KQInterviewManageCell> KQInterviewManageCell::make(std::string reuseIdentifier) {
    auto cell = std::make_shared<KQInterviewManageCell>(std::move(reuseIdentifier));
    cell->build();
    return cell;
}

void KQInterviewManageCell::build() {
    auto& content = *contentView();
    name_ = KQFormControls::label(content, "name", {}, 15, ui::Color::black());
    position_ = KQFormControls::label(content, "position", {}, 13, ui::Color::darkGray());
    genderEduExperience_ = KQFormControls::label(content, "genderEduExperience", {}, 13, ui::Color::gray());
    interViewTime_ = KQFormControls::label(content, "interViewTime", {}, 13, ui::Color::gray());
    auto button =
        KQFormControls::button(content, "call", {}, "拨打",
                               base::whileAlive(*this, [](KQInterviewManageCell& cell) { cell.call(); }));
    button->setTitleColor(ui::Color::rgb255(250, 100, 40));
    callButton_ = button;
}

// A null record leaves the texts as they were and makes call() do nothing. Missing fields become
// empty text but the slashes stay: education "本科" with no years ends in "/本科/".
void KQInterviewManageCell::setModel(std::shared_ptr<KQReceiveResumeModel> model) {
    model_ = std::move(model);
    if (!model_) return;
    const KQReceiveResumeModel& record = *model_;
    name()->setText(record.RealName.value_or(""));
    position()->setText("（" + record.PostName.value_or("") + "）");
    genderEduExperience()->setText(KQGender::maleOnlyForOne(record.getGender()) + "/" +
                                   record.EducationalBackground.value_or("") + "/" +
                                   record.WorkYears.value_or(""));
    interViewTime()->setText("面试时间：" + record.InterviewTime.value_or(""));
    setNeedsLayout();
}

void KQInterviewManageCell::call() {
    if (!model_) return;
    // The number is copied into the alert's block, so the alert dials the number it showed even if
    // the cell has been given another record meanwhile.
    const std::string phone = model_->Phone.value_or("");
    auto alert = ui::AlertView::make("提示", "拨打：" + phone + "？", {}, "取消", {"拨打"});
    alert->clickedHandler = [phone](ui::AlertView& shown, int index) {
        if (index != shown.cancelButtonIndex()) KQPositionContact::dial(phone);
    };
    alert->show();
}

void KQInterviewManageCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    // For a width of 320 the text column is 320 - 30 - 44 = 246 wide and ends at 261, where the
    // button starts; the position label gets 246 - 80 = 166. The clamps keep a narrow or still
    // unsized cell from negative text widths.
    const double text = std::max(0.0, width - 2 * kInterviewCellInset - kInterviewCallSide);
    name()->setFrame(ui::Rect::make(kInterviewCellInset, 8, 80, 20));
    position()->setFrame(ui::Rect::make(kInterviewCellInset + 80, 8, std::max(0.0, text - 80), 20));
    genderEduExperience()->setFrame(ui::Rect::make(kInterviewCellInset, 30, text, 18));
    interViewTime()->setFrame(ui::Rect::make(kInterviewCellInset, 51, text, 18));
    callButton()->setFrame(ui::Rect::make(width - kInterviewCellInset - kInterviewCallSide,
                                          (kRowHeight - kInterviewCallSide) / 2, kInterviewCallSide,
                                          kInterviewCallSide));
}
