#pragma once

#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/Nib.h"

// A button with its image above its title: the image takes the top 65% of the content and
// the title the rest, overlapping the image by 5 points.
class KQCustomeBtn : public ui::Button, public ui::NibAwaking {
  public:
    static constexpr double kImageShare = 0.65;
    static constexpr double kTitleOverlap = 5;

    explicit KQCustomeBtn(ui::Rect frame = {});
    // Made in code: a centred image, an 11-point centred title, grey normal and teal
    // selected title colours.
    static std::shared_ptr<KQCustomeBtn> make(ui::Rect frame = {});
    std::string className() const override { return "KQCustomeBtn"; }

    // From a nib: an aspect-fit image and a centred title; the nib sets font and colours.
    void awakeFromNib() override;

    ui::Rect imageRectForContentRect(const ui::Rect& contentRect) const override;
    ui::Rect titleRectForContentRect(const ui::Rect& contentRect) const override;
};
