/*
 * Places a section header's title, prompt and edit button at fixed positions and leaves the
 * title's text and the prompt's visibility to the screen that uses it.
 */
#include "Classes/Community/KQTagHead.h"

#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

KQTagHead::KQTagHead(ui::Rect frame) : ui::CollectionReusableView(frame) {
    auto title = std::make_shared<ui::Label>(ui::Rect::make(15, 10, 90, 20));
    title->setAccessibilityLabel("titleLabel");
    title->setFont(ui::Font::boldSystemFont(15));
    title->setTextColor(ui::Color::rgb255(51, 51, 51));
    addSubview(title);
    titleLabel = title;
    auto prompt = std::make_shared<ui::Label>(ui::Rect::make(105, 10, 255, 20));
    prompt->setAccessibilityLabel("promptLabel");
    prompt->setFont(ui::Font::systemFont(12));
    prompt->setTextColor(ui::Color::rgb255(153, 153, 153));
    prompt->setText(kPrompt);
    prompt->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    addSubview(prompt);
    promptLabel = prompt;
    // Covers x = 305 to 360, the right end of the prompt's 105 to 360, so showing both at once
    // would make them overlap.
    auto edit = std::make_shared<ui::Button>(ui::Rect::make(305, 8, 55, 24));
    edit->setAccessibilityLabel("editBtn");
    edit->setTitle("编辑");
    // Shown once the owner selects the button.
    edit->setTitle("完成", ui::ControlStateSelected);
    edit->setTitleColor(ui::Color::rgb255(19, 181, 177));
    edit->setHidden(true);
    edit->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
    addSubview(edit);
    editBtn = edit;
}
