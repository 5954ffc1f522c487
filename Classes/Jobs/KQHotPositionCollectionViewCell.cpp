/*
 * Builds a rounded grey tile with a centred label, whose text the collection's data source sets.
 */
#include "Classes/Jobs/KQHotPositionCollectionViewCell.h"

#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

KQHotPositionCollectionViewCell::KQHotPositionCollectionViewCell(ui::Rect frame) : ui::CollectionViewCell(frame) {
    auto& content = *contentView();
    content.setBackgroundColor(ui::Color::groupTableViewBackground());
    // Half the 30-point item height, so the tile's ends are half circles.
    content.layer().cornerRadius = 15;
    content.setClipsToBounds(true);
    auto label = std::make_shared<ui::Label>(content.bounds());
    label->setAccessibilityLabel("textLabel");
    label->setFont(ui::Font::systemFont(13));
    label->setTextColor(ui::Color::rgb255(51, 51, 51));
    label->setTextAlignment(ui::TextAlignment::Center);
    // The frame may still be empty at construction; the flexible sizes let the label grow with the
    // tile.
    label->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    content.addSubview(label);
    textLabel_ = label;
}
