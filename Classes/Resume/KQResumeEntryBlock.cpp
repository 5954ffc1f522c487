/*
 * Lays out and fills the block that shows one entry of the resume. build chains the views by pins,
 * each below the one before and the last to the bottom edge, so the block's height can follow its
 * content. fill comes later and writes into labels the block holds only weakly, then asks for a
 * new layout.
 */
#include "Classes/Resume/KQResumeEntryBlock.h"

#include <algorithm>

#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/widgets/KQDashedLine.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace {

constexpr double kEntryBlockInset = 15;

}  // namespace

void KQResumeEntryBlock::rewriteMonth(std::optional<std::string>& month) {
    // Changes the caller's own string: "2019-03" becomes "2019.03", and a second call finds
    // nothing left to replace. An absent month stays absent.
    if (month) std::replace(month->begin(), month->end(), '-', '.');
}

std::string KQResumeEntryBlock::period(const std::optional<std::string>& start,
                                       const std::optional<std::string>& end) {
    // An absent month leaves its side empty, so "2019.03" without an end gives "2019.03-".
    return start.value_or("") + "-" + end.value_or("");
}

void KQResumeEntryBlock::build(KQResumeEntryBlock& block, bool withName) {
    const double width = ui::Screen::main().bounds().width();
    block.setFrame(ui::Rect::make(0, 0, width, 100));
    block.setBackgroundColor(ui::Color::white());
    auto& stack = block.stack;
    const double inner = width - 2 * kEntryBlockInset;
    // On a screen 375 wide, inner is 345: with a name the title takes 189.75 and the name starts
    // at 204.75, ending 15 short of the right edge.
    auto title = KQFormControls::label(
        block, "companyName", ui::Rect::make(kEntryBlockInset, 0, withName ? inner * 0.55 : inner, 22), 15,
        ui::Color::rgb255(51, 51, 51));
    stack.pinTop(title, nullptr, 12);
    stack.fixedHeight(title, 22);
    // Side pins only when the title has the row to itself; beside a name they would stretch it
    // across that label.
    if (!withName) stack.pinSides(title, kEntryBlockInset, kEntryBlockInset);
    block.companyName_ = title;
    if (withName) {
        auto major = KQFormControls::label(
            block, "name", ui::Rect::make(kEntryBlockInset + inner * 0.55, 0, inner * 0.45, 22), 14,
            ui::Color::rgb255(102, 102, 102));
        stack.pinTop(major, nullptr, 12);
        stack.fixedHeight(major, 22);
        block.name_ = major;
    }
    auto time = KQFormControls::label(block, "time", ui::Rect::make(kEntryBlockInset, 0, inner, 18), 13,
                                      ui::Color::rgb255(153, 153, 153));
    stack.pinTop(time, title, 4);
    stack.pinSides(time, kEntryBlockInset, kEntryBlockInset);
    stack.fixedHeight(time, 18);
    block.time_ = time;
    auto content = KQFormControls::label(block, "neirong", ui::Rect::make(kEntryBlockInset, 0, inner, 18), 13,
                                         ui::Color::rgb255(102, 102, 102));
    // Zero lifts the line limit, and this label alone gets no fixed height, so long text can push
    // the dashed line down.
    content->setNumberOfLines(0);
    stack.pinTop(content, time, 6);
    stack.pinSides(content, kEntryBlockInset, kEntryBlockInset);
    block.neirong_ = content;
    auto line = KQDashedLine(block, ui::Rect::make(kEntryBlockInset, 0, inner, 1));
    stack.pinTop(line, content, 12);
    stack.pinSides(line, kEntryBlockInset, kEntryBlockInset);
    stack.fixedHeight(line, 1);
    stack.pinBottom(line, 0);
    block.xuxian_ = line;
}

void KQResumeEntryBlock::fill(const std::string& title, const std::string& nameText, const std::string& timeText,
                              const std::string& content) {
    // A block built without the name label has nothing to lock there, so nameText is dropped.
    if (auto label = companyName()) label->setText(title);
    if (auto label = name()) label->setText(nameText);
    if (auto label = time()) label->setText(timeText);
    if (auto label = neirong()) label->setText(content);
    ui::setNeedsLayoutUpwards(this);
}
