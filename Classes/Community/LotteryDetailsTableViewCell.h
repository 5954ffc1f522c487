#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Label;
}  // namespace ui

// A row of the lottery records, also their column header: five columns, the time of the win, the
// prize's name, the winning code, the quantity with its unit, and whether it was handed out. It
// has no behaviour of its own; the records list fills it.
class LotteryDetailsTableViewCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "cell";

    LotteryDetailsTableViewCell();
    std::string className() const override { return "LotteryDetailsTableViewCell"; }
    void layoutSubviews() override;

    std::weak_ptr<ui::Label> timeLab;
    std::weak_ptr<ui::Label> nameLab;
    std::weak_ptr<ui::Label> numLab;
    std::weak_ptr<ui::Label> countLab;
    std::weak_ptr<ui::Label> handOutLab;
};
