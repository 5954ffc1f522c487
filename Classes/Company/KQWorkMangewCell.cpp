/*
 * Builds a position row's views once in make, fills them from a record in setModel and places them
 * in layoutSubviews. The views are created with empty frames, so nothing has a size until the
 * layout pass. The cell keeps only weak references to its subviews, which is why each accessor's
 * result is tested before use. The action buttons are created without a handler; whoever uses the
 * cell attaches one.
 */
#include "Classes/Company/KQWorkMangewCell.h"

#include <algorithm>
#include <cmath>

#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQPositionInfoModel.h"
#include "platform/base/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextLayout.h"

namespace {

constexpr double kWorkCellInset = 15;
constexpr double kTimeWidth = 140;
// The counts above end at 60 + 20 = 80, so the bar starts 8 points below them. With a content
// height of kRowHeight, 130, it is 42 points high.
constexpr double kActionBarTop = 88;
constexpr double kBadgeSize = 18;
const ui::Color kActionColor = ui::Color::rgb255(80, 80, 80);
const ui::Color kCountColor = ui::Color::rgb255(126, 126, 126);

// Passes no action and an empty frame: the frame comes from layoutSubviews.
std::shared_ptr<ui::Button> textButton(ui::View& parent, const std::string& outlet, const std::string& title,
                                       double fontSize, const ui::Color& color) {
    auto button = KQFormControls::button(parent, outlet, {}, title, nullptr);
    button->setTitleColor(color);
    button->titleLabel()->setFont(ui::Font::systemFont(fontSize));
    return button;
}

}  // namespace

KQWorkMangewCell::KQWorkMangewCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

std::shared_ptr<KQWorkMangewCell> KQWorkMangewCell::make(std::string reuseIdentifier) {
    auto cell = std::make_shared<KQWorkMangewCell>(std::move(reuseIdentifier));
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    auto& content = *cell->contentView();
    content.setBackgroundColor(ui::Color::white());
    cell->name_ = KQFormControls::label(content, "name", {}, 16, nameColor(true));
    cell->time_ = KQFormControls::label(content, "time", {}, 12, kCountColor, ui::TextAlignment::Right);
    cell->workTypeExpeSalary_ = KQFormControls::label(content, "workTypeExpeSalary", {}, 13, kCountColor);
    cell->deliver_ = textButton(content, "deliver", "", 12, kCountColor);
    cell->explore_ = textButton(content, "explore", "", 12, kCountColor);
    for (const auto& count : {cell->deliver(), cell->explore()})
        count->contentHorizontalAlignment = ui::ControlContentHorizontalAlignment::Left;

    auto bar = std::make_shared<ui::View>();
    bar->setAccessibilityLabel("actionBar");
    bar->setBackgroundColor(ui::Color::rgb255(248, 248, 248));
    content.addSubview(bar);
    cell->actionBar_ = bar;
    cell->goResumeBtn_ = textButton(*bar, "goResumeBtn", "收到的简历", 13, kActionColor);
    cell->editPositonBtn_ = textButton(*bar, "editPositonBtn", "编辑", 13, kActionColor);
    cell->stateBtn_ = textButton(*bar, "stateBtn", kCloseTitle, 13, kActionColor);
    cell->refreshBtn_ = textButton(*bar, "refreshBtn", "刷新", 13, kActionColor);
    auto badge = textButton(*bar, "resumeCount", "", 11, ui::Color::white());
    badge->setBackgroundColor(ui::Color::rgb255(232, 64, 60));
    // Half the side turns the 18 point square into a circle of radius 9; clipping keeps the
    // background inside it.
    badge->layer().cornerRadius = kBadgeSize / 2;
    badge->setClipsToBounds(true);
    // Stays hidden until setModel finds a count that is not zero.
    badge->setHidden(true);
    cell->resumeCount_ = badge;
    return cell;
}

void KQWorkMangewCell::registerWithTable(ui::TableView& table) {
    table.registerClass([](const std::string& identifier) { return make(identifier); }, kReuseIdentifier);
}

ui::Color KQWorkMangewCell::nameColor(bool open) {
    return open ? ui::Color::black().withAlpha(0.9) : ui::Color::lightGray();
}

// Writes every part that depends on the record, the badge's hidden state included, so a reused
// cell carries nothing over from its previous row. A null record is stored, but the views then
// keep what they last showed.
void KQWorkMangewCell::setModel(std::shared_ptr<KQPositionInfoModel> model) {
    model_ = std::move(model);
    if (!model_) return;
    const KQPositionInfoModel& position = *model_;
    if (auto label = name()) {
        label->setText(position.PostName);
        label->setTextColor(nameColor(position.isOpen()));
    }
    if (auto label = workTypeExpeSalary())
        label->setText(position.JobType + "   " + position.ExperienceYear + "   " + position.FormatPayroll());
    if (auto button = deliver()) button->setTitle(base::text::format("  投递：%i", position.DeliveryCount));
    if (auto button = explore()) button->setTitle(base::text::format("  浏览：%i", position.ReadCount));
    if (auto label = time()) label->setText(position.CreateDateTime);
    if (auto badge = resumeCount()) {
        // The count is held as text: it is parsed only to decide whether the badge shows, and the
        // badge displays the text itself.
        const bool none = base::text::intValue(position.NewCount) == 0;
        badge->setHidden(none);
        badge->setTitle(none ? std::string() : position.NewCount);
    }
    if (auto button = stateBtn()) button->setTitle(position.isOpen() ? kCloseTitle : kOpenTitle);
}

void KQWorkMangewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    const double height = contentView()->bounds().height();
    // At a width of 375 the title gets 375 - 30 - 140 = 205 points and ends at x = 220, exactly
    // where the time label starts. The lower bound of 0 keeps the width from going negative while
    // the cell is narrower than 170.
    if (auto label = name())
        label->setFrame(
            ui::Rect::make(kWorkCellInset, 12, std::max(0.0, width - 2 * kWorkCellInset - kTimeWidth), 20));
    if (auto label = time())
        label->setFrame(ui::Rect::make(width - kWorkCellInset - kTimeWidth, 12, kTimeWidth, 20));
    if (auto label = workTypeExpeSalary())
        label->setFrame(ui::Rect::make(kWorkCellInset, 38, width - 2 * kWorkCellInset, 18));
    if (auto button = deliver()) button->setFrame(ui::Rect::make(kWorkCellInset - 6, 60, 100, 20));
    if (auto button = explore()) button->setFrame(ui::Rect::make(kWorkCellInset + 100, 60, 100, 20));
    auto bar = actionBar_.lock();
    if (!bar) return;
    bar->setFrame(ui::Rect::make(0, kActionBarTop, width, std::max(0.0, height - kActionBarTop)));
    // Four equal slots: a width of 375 gives 93.75 points each.
    const double slot = width / 4;
    const double barHeight = bar->bounds().height();
    int index = 0;
    for (const auto& button : {goResumeBtn(), editPositonBtn(), stateBtn(), refreshBtn()}) {
        if (button) button->setFrame(ui::Rect::make(slot * index, 0, slot, barHeight));
        // Advances even when a button is missing, so the others keep their own slots.
        ++index;
    }
    // The count sits just after the centred title, never on it.
    if (auto badge = resumeCount()) {
        auto received = goResumeBtn();
        const double title = received ? ui::singleLineWidth(received->currentTitle().value_or(""),
                                                            received->titleLabel()->font())
                                      : 0;
        // A title centred in the first slot ends at (slot + title) / 2. With a slot of 93.75 and a
        // title 65 wide that is 79.375, rounded up to 80, and the badge starts at 82. No slot
        // offset is added because the first slot begins at x = 0.
        badge->setFrame(ui::Rect::make(std::ceil((slot + title) / 2) + 2, 3, kBadgeSize, kBadgeSize));
    }
}
