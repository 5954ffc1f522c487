#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace ui {
class Button;
}

// A position's welfare tags in three columns of 25-point rows, on white. The host makes it, sets
// the texts once and gives it heightForCount() points. The tags cannot be tapped.
class KQFuliView : public ui::View {
  public:
    static constexpr double kRowHeight = 25;

    KQFuliView();
    std::string className() const override { return "KQFuliView"; }

    // Makes one tag per text, in order.
    void setArrs(std::vector<std::string> arrs);
    [[nodiscard]] const std::vector<std::string>& arrs() const { return arrs_; }
    [[nodiscard]] const std::vector<std::shared_ptr<ui::Button>>& btnArr() const { return btnArr_; }

    // Rows of three, the last one possibly short.
    [[nodiscard]] static int rowsForCount(size_t count) { return static_cast<int>((count + 2) / 3); }

    void layoutSubviews() override;

  private:
    std::vector<std::string> arrs_;
    std::vector<std::shared_ptr<ui::Button>> btnArr_;
};
