/*
 * Builds a bordered, rounded tile with one centred label, all in the constructor; callers then
 * write the text through textLabel(). The content view owns the label and the cell holds it
 * weakly.
 */
#include "Classes/Jobs/KQSimpleTextCollectionViewCell.h"

#include "Classes/Kit/widgets/KQTheme.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

KQSimpleTextCollectionViewCell::KQSimpleTextCollectionViewCell(ui::Rect frame)
    : ui::CollectionViewCell(frame) {
    auto& content = *contentView();
    content.layer().cornerRadius = 3;
    content.layer().borderWidth = 0.5;
    content.layer().borderColor = KQThemeColor();
    content.setClipsToBounds(true);
    auto label = std::make_shared<ui::Label>(content.bounds());
    label->setAccessibilityLabel("textLabel");
    label->setFont(ui::Font::systemFont(13));
    label->setTextColor(KQThemeColor());
    label->setTextAlignment(ui::TextAlignment::Center);
    // Keeps the label as large as the tile when the tile is resized after construction.
    label->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    content.addSubview(label);
    textLabel_ = label;
}
