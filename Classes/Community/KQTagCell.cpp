/*
 * Lays a centred label over the whole content view and a two-point line along its bottom edge; the
 * view tree holds both, the cell just points to them weakly.
 */
#include "Classes/Community/KQTagCell.h"

#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

KQTagCell::KQTagCell(ui::Rect frame) : ui::CollectionViewCell(frame) {
    auto& content = *contentView();
    auto label = std::make_shared<ui::Label>(content.bounds());
    label->setAccessibilityLabel("textLabel");
    label->setFont(ui::Font::systemFont(14));
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    content.addSubview(label);
    textLabel_ = label;
    const ui::Rect bounds = content.bounds();
    auto line = std::make_shared<ui::View>(ui::Rect::make(0, bounds.size.height - 2, bounds.size.width, 2));
    line->setAccessibilityLabel("underline");
    line->setBackgroundColor(ui::Color::white());
    // The flexible top margin keeps the line at the bottom when the height changes.
    line->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin);
    // Whoever wants the underline has to show it.
    line->setHidden(true);
    content.addSubview(line);
    underline_ = line;
}
