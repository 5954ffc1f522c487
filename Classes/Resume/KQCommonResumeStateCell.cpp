/*
 * Builds, fills and places the views of one application row. The table gets a factory that goes
 * through make, which creates the subviews right after construction; setModel copies the record
 * into them and asks for a layout, and layoutSubviews sets frames from fixed measures and the
 * current width. The content view keeps the subviews alive, while the cell holds weak pointers to
 * them. A live postName is the sign, for both build and layoutSubviews, that the views exist.
 */
#include "Classes/Resume/KQCommonResumeStateCell.h"

#include <algorithm>

#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Resume/KQResumeStateCellModel.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageShapes.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace {
constexpr double kStateCellInset = 10;
constexpr double kStateCellHeadSide = 60;
constexpr double kMarkSide = 8;
// Width shared by the date, the salary and the state, which are all aligned to the right edge.
constexpr double kRightColumn = 100;
}  // namespace

KQCommonResumeStateCell::KQCommonResumeStateCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

// The constructor adds no subviews, so a cell made without this function stays bare until its
// first setModel.
std::shared_ptr<KQCommonResumeStateCell> KQCommonResumeStateCell::make(std::string reuseIdentifier) {
    auto cell = std::make_shared<KQCommonResumeStateCell>(std::move(reuseIdentifier));
    cell->build();
    return cell;
}

void KQCommonResumeStateCell::registerWithTable(ui::TableView& table, const std::string& identifier) {
    table.registerClass([](const std::string& reuse) { return make(reuse); }, identifier);
}

void KQCommonResumeStateCell::build() {
    // Makes repeated calls harmless: make and setModel both call build, and a second set of views
    // would lie over the first.
    if (postName()) return;
    auto& content = *contentView();
    auto head = std::make_shared<ui::ImageView>();
    head->setAccessibilityLabel("headImg");
    content.addSubview(head);
    headImg_ = head;
    auto mark = std::make_shared<ui::ImageView>(ui::circleImage(ui::Color::red_(), kMarkSide));
    mark->setAccessibilityLabel("redImg");
    // Hidden until setModel finds an unread status in a record.
    mark->setHidden(true);
    content.addSubview(mark);
    redImg_ = mark;
    postName_ = KQFormControls::label(content, "postName", {}, 15, ui::Color::black());
    operateDate_ = KQFormControls::label(content, "operateDate", {}, 12, ui::Color::gray(), ui::TextAlignment::Right);
    companyName_ = KQFormControls::label(content, "companyName", {}, 13, ui::Color::darkGray());
    payroll_ = KQFormControls::label(content, "payroll", {}, 13, ui::Color::rgb255(250, 100, 40),
                                     ui::TextAlignment::Right);
    postCity_ = KQFormControls::label(content, "postCity", {}, 12, ui::Color::gray());
    interviewTime_ = KQFormControls::label(content, "interviewTime", {}, 12, ui::Color::gray());
    interviewAddress_ = KQFormControls::label(content, "interviewAddress", {}, 12, ui::Color::gray());
    disposeStatus_ = KQFormControls::label(content, "disposeStatus", {}, 13, ui::Color::rgb255(250, 100, 40),
                                           ui::TextAlignment::Right);
}

void KQCommonResumeStateCell::setModel(std::shared_ptr<KQResumeStateCellModel> model) {
    model_ = std::move(model);
    build();
    // A null record is kept, but the views go on showing the previous one.
    if (!model_) return;
    const KQResumeStateCellModel& row = *model_;
    // Absent optional fields become empty texts here and below, so a reused cell keeps nothing
    // from the row it showed before.
    KQLoadeRemoteImage::kq_setPortraitWithURLString(*headImg(), row.Path.value_or(""),
                                                    ui::ImageBox(kStateCellHeadSide, kStateCellHeadSide),
                                                    KQLoadeRemoteImage::PictureOf::Company);
    // Set both ways on each fill, as a reused cell may still show the mark of another record.
    redImg()->setHidden(!row.PersonalUnreadStatus);
    postName()->setText(row.PostName.value_or(""));
    postCity()->setText(KQResumeStateTexts::city(row.PostCity));
    companyName()->setText(row.CompanyName.value_or(""));
    payroll()->setText(row.FormatPayroll().value_or(""));
    operateDate()->setText(KQResumeStateTexts::operateDate(row.OperateDate));
    disposeStatus()->setText(row.DisposeStatus.value_or(""));
    interviewTime()->setText(KQResumeStateTexts::interviewTime(row.InterViewTime));
    interviewAddress()->setText(row.InterViewAddress.value_or(""));
    setNeedsLayout();
}

void KQCommonResumeStateCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    // A layout can come before build has run; there is nothing to place then.
    if (!postName()) return;
    const double width = contentView()->bounds().width();
    const double left = kStateCellInset * 2 + kStateCellHeadSide;
    const double right = width - kStateCellInset;
    // At a width of 320, left is 80 and right is 310, so middle is 310 - 100 - 80 - 6 = 124. The
    // texts end at 204, 6 short of the right column at 210. On a very narrow cell the width stops
    // at 0 instead of turning negative.
    const double middle = std::max(0.0, right - kRightColumn - left - 6);
    headImg()->setFrame(ui::Rect::make(kStateCellInset, (kRowHeight - kStateCellHeadSide) / 2,
                                       kStateCellHeadSide, kStateCellHeadSide));
    // Centres the mark on the picture's top right corner: the picture spans x 10 to 70 and starts
    // at y 15, so the mark of side 8 starts at 66, 11.
    redImg()->setFrame(ui::Rect::make(kStateCellInset + kStateCellHeadSide - kMarkSide / 2,
                                      (kRowHeight - kStateCellHeadSide) / 2 - kMarkSide / 2, kMarkSide,
                                      kMarkSide));
    postName()->setFrame(ui::Rect::make(left, 12, middle, 20));
    operateDate()->setFrame(ui::Rect::make(right - kRightColumn, 12, kRightColumn, 20));
    companyName()->setFrame(ui::Rect::make(left, 36, middle, 18));
    payroll()->setFrame(ui::Rect::make(right - kRightColumn, 36, kRightColumn, 18));
    // The third line splits the middle column: city and interview time take 40 each with gaps of
    // 4, and the address gets what is left from 88 on, 36 of the 124 in the example above.
    postCity()->setFrame(ui::Rect::make(left, 58, 40, 18));
    interviewTime()->setFrame(ui::Rect::make(left + 44, 58, 40, 18));
    interviewAddress()->setFrame(ui::Rect::make(left + 88, 58, std::max(0.0, middle - 88), 18));
    disposeStatus()->setFrame(ui::Rect::make(right - kRightColumn, 58, kRightColumn, 18));
}
