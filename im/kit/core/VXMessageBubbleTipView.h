#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/View.h"

// The red unread badge pinned to a corner of a conversation row's portrait: a rounded red
// shape with the unread count, or a small red dot when the list shows no numbers. It places
// itself on its parent in one of nine places, sizes itself to its text and draws itself.
//
// Alignments: 0 top left, 1 top right, 2 top centre, 3 centre left, 4 centre right, 5 bottom
// left, 6 bottom right, 7 bottom centre, 8 centre.
class VXMessageBubbleTipView : public ui::View {
  public:
    explicit VXMessageBubbleTipView(ui::Rect frame = {});
    // A badge at the zero rect with the alignment, added as a subview of parent.
    static std::shared_ptr<VXMessageBubbleTipView> initWithParentView(const std::shared_ptr<ui::View>& parent,
                                                                      long alignment);

    std::string className() const override { return "VXMessageBubbleTipView"; }

    // Number mode: 1..99 in decimal, 100 and more three middle dots; dot mode: one blank.
    // Zero or less hides the badge and keeps the text.
    void setBubbleTipNumber(int32_t number);
    // Shows the badge, keeps the text, lays out at once.
    void setBubbleTipText(const std::optional<std::string>& text);
    const std::optional<std::string>& bubbleTipText() const { return bubbleTipText_; }

    // Equal to the current value: nothing. Otherwise stores it, sets the autoresizing mask
    // that keeps the badge at its place (values outside 0-8 keep the mask) and lays out.
    void setBubbleTipAlignment(long alignment);
    long bubbleTipAlignment() const { return bubbleTipAlignment_; }

    void setBubbleTipTextColor(const ui::Color& color);
    const ui::Color& bubbleTipTextColor() const { return bubbleTipTextColor_; }
    void setBubbleTipTextShadowOffset(ui::Size offset);
    ui::Size bubbleTipTextShadowOffset() const { return bubbleTipTextShadowOffset_; }
    void setBubbleTipTextShadowColor(const ui::Color& color);
    const ui::Color& bubbleTipTextShadowColor() const { return bubbleTipTextShadowColor_; }
    void setBubbleTipTextFont(const ui::Font& font);
    const ui::Font& bubbleTipTextFont() const { return bubbleTipTextFont_; }
    void setBubbleTipBackgroundColor(const ui::Color& color);
    const ui::Color& bubbleTipBackgroundColor() const { return bubbleTipBackgroundColor_; }
    void setBubbleTipPositionAdjustment(ui::Point adjustment);
    ui::Point bubbleTipPositionAdjustment() const { return bubbleTipPositionAdjustment_; }

    // Kept only: the overlay is never drawn.
    ui::Color bubbleTipOverlayColor = ui::Color::white(1, 0.3);
    // When not empty, the badge places itself on this rectangle's size instead of its
    // superview's.
    ui::Rect frameToPositionInRelationWith;
    // Takes effect at the next count, layout and drawing.
    bool isShowNotificationNumber = false;

    // The text's size: 20 wide for three characters, 16 for two, 10 for one, else measured;
    // the measured height; both rounded up.
    ui::Size sizeOfTextForCurrentSettings() const;

    void layoutSubviews() override;
    void draw(ui::Canvas& canvas, const ui::Rect& rect) const override;
    std::string accessibilityText() const override;

  private:
    std::string shownText() const;

    std::optional<std::string> bubbleTipText_;
    long bubbleTipAlignment_ = -1;
    ui::Color bubbleTipTextColor_ = ui::Color::white();
    ui::Size bubbleTipTextShadowOffset_{0, 0};
    ui::Color bubbleTipTextShadowColor_ = ui::Color::clear();
    ui::Font bubbleTipTextFont_ = ui::Font::boldSystemFont(ui::Font::smallSystemFontSize());
    ui::Color bubbleTipBackgroundColor_ = ui::Color::red_();
    ui::Point bubbleTipPositionAdjustment_{0, 0};
};
