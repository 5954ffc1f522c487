/*
 * Lays out the position part of a page as one column of blocks inside a scroll view. build asks
 * scrollView for the scroll view and its content view, adds the summary, strip, welfare tags and
 * two text boxes, and takes each block's top from the frame of the one before it. finishContent
 * must come last, because the content's height is known only when the last text has been measured.
 * Blocks are placed once, so a text that changes later does not move those below it.
 */
#include "Classes/Jobs/KQPositionTab.h"

#include <cmath>
#include <string>
#include <vector>

#include "Classes/Jobs/KQFuliView.h"
#include "Classes/Jobs/KQPositionInfo.h"
#include "Classes/Kit/categories/NSString+DesMeasure.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQSearResultModel.h"
#include "Classes/Kit/request/NSString+DesUtilities.h"
#include "platform/base/Text.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

namespace {

constexpr double kTextInset = 16;

// A white block: a heading, and under it a text of any number of lines. Its height ends at the
// text's bottom.
std::shared_ptr<ui::View> textBlock(ui::View& content, double y, const std::string& heading,
                                    const std::string& text) {
    // The content view must already have its final width, since the text is measured against it.
    // The block starts with no height and gets its real frame once the body is placed.
    const double width = content.bounds().width();
    auto block = std::make_shared<ui::View>(ui::Rect::make(0, y, width, 0));
    block->setBackgroundColor(ui::Color::white());
    block->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    auto title = KQFormControls::label(*block, heading, ui::Rect::make(kTextInset, 10, width - 2 * kTextInset, 18),
                                       14, ui::Color::rgb255(172, 172, 172));
    title->setText(heading);
    const auto font = ui::Font::systemFont(13);
    const double textWidth = width - 2 * kTextInset;
    // Measured with the same font size and width as the body label below; the two must change
    // together or the text may not fit. A measured height of 31.2 gives 32 + 15 = 47, and with the
    // body starting at 34 the block is 81 high.
    const double height = std::ceil(Des::sizeWithFont(text, font, textWidth).height) + 15;
    auto body = KQFormControls::label(*block, heading + "Text",
                                      ui::Rect::make(kTextInset, 10 + 18 + 6, textWidth, height), 13,
                                      ui::Color::rgb255(126, 126, 126));
    // 0 lifts the limit on the number of lines.
    body->setNumberOfLines(0);
    body->setText(text);
    block->setFrame(ui::Rect::make(0, y, width, body->frame().maxY()));
    content.addSubview(block);
    return block;
}

}  // namespace

namespace KQPositionTab {

std::pair<std::shared_ptr<ui::ScrollView>, std::shared_ptr<ui::View>> scrollView(ui::View& root, double bottomInset,
                                                                               const char* outlet) {
    const auto bounds = root.bounds();
    // Root needs its size before this call: 600 high with an inset of 55 gives a scroll view 545
    // high.
    auto scroll =
        std::make_shared<ui::ScrollView>(ui::Rect::make(0, 0, bounds.width(), bounds.height() - bottomInset));
    scroll->setAccessibilityLabel(outlet);
    scroll->setBackgroundColor(ui::Color::groupTableViewBackground());
    scroll->showsVerticalScrollIndicator = false;
    scroll->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    root.addSubview(scroll);
    // The content keeps a height of 0 until finishContent is called.
    auto content = std::make_shared<ui::View>(ui::Rect::make(0, 0, bounds.width(), 0));
    content->setBackgroundColor(ui::Color::groupTableViewBackground());
    scroll->addSubview(content);
    return {scroll, content};
}

void finishContent(ui::ScrollView& scroll, ui::View& content, double bottom) {
    content.setFrame(ui::Rect::make(0, 0, content.frame().width(), bottom));
    // The content size is as wide as the content view, so the page scrolls only vertically.
    scroll.setContentSize({content.frame().width(), bottom});
}

Views build(ui::View& root, double bottomInset, const char* outlet, const std::shared_ptr<KQSearResultModel>& model) {
    auto [scroll, content] = scrollView(root, bottomInset, outlet);
    const double width = content->bounds().width();
    // The model must not be null, as it is read from here on.
    const KQSearResultModel& item = *model;

    auto info = KQPositionInfo::loadFromNib();
    info->setFrame(ui::Rect::make(0, 0, width, KQPositionInfo::kHeight));
    content->addSubview(info);
    // Set after the frame, because the summary limits its title by its own width.
    info->setModel(model);

    auto strip = std::make_shared<ui::View>(ui::Rect::make(0, info->frame().maxY() + 5, width, 15));
    strip->setBackgroundColor(ui::Color::white());
    strip->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    content->addSubview(strip);

    std::vector<std::string> welfare;
    if (item.Welfare) welfare = base::text::split(*item.Welfare, ",");
    const double fuliHeight = KQFuliView::kRowHeight * KQFuliView::rowsForCount(welfare.size()) + 5;
    auto fuli = std::make_shared<KQFuliView>();
    fuli->setAccessibilityLabel("fuliView");
    // The tags start 10 points above the strip's bottom and so overlap it: the strip runs from 205
    // to 220 and the tags begin at 210.
    fuli->setFrame(ui::Rect::make(0, strip->frame().maxY() - 10, width, fuliHeight));
    fuli->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    content->addSubview(fuli);
    // Moved only now, since the number of tags was needed for the height above.
    fuli->setArrs(std::move(welfare));

    // An absent text becomes an empty one, so the box and its heading are still shown.
    auto duties = textBlock(*content, fuli->frame().maxY() + 5, "岗位职责",
                            Des::addNewLine(item.JobDescription.value_or("")));
    auto requirements = textBlock(*content, duties->frame().maxY() + 5, "任职资格",
                                  Des::addNewLine(item.Requirements.value_or("")));
    finishContent(*scroll, *content, requirements->frame().maxY());
    return {scroll, info, fuli};
}

}  // namespace KQPositionTab
