#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Label;
}  // namespace ui

// The three-column row of the gold-coin and experience histories (time, kind, amount), also their
// column header. Registered under kReuseIdentifier by each history's table.
class WealthDetailsTableViewCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "cell";
    static constexpr double kRowHeight = 25;
    static constexpr double kHeaderHeight = 20;

    WealthDetailsTableViewCell();
    std::string className() const override { return "WealthDetailsTableViewCell"; }
    void layoutSubviews() override;

    // Every text, colour and the background of the row at that index: odd rows tinted, an
    // amount beginning with "+" in the app's green, any other in black.
    void showMovement(const std::string& time, const std::string& kind, const std::string& amount, int row);
    // The column header: "时间", "类别", "收入/支出" on grey.
    void showColumnTitles();

    std::weak_ptr<ui::Label> timeLab;
    std::weak_ptr<ui::Label> typeLab;
    std::weak_ptr<ui::Label> numLab;
};
