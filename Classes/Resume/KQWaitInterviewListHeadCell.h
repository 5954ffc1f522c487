#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Label;
}

// The day head of the interview list (the prototype "headView"): "M月d日  weekday".
class KQWaitInterviewListHeadCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "headView";
    static constexpr double kHeight = 55;

    explicit KQWaitInterviewListHeadCell(std::string reuseIdentifier = kReuseIdentifier);
    static std::shared_ptr<KQWaitInterviewListHeadCell> make(std::string reuseIdentifier = kReuseIdentifier);
    std::string className() const override { return "KQWaitInterviewListHeadCell"; }

    // A day text "yyyy/M/d" as the head writes it, "M月d日  EEEE"; "" when it is no such day.
    [[nodiscard]] static std::string titleForDay(const std::string& day);

    [[nodiscard]] std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_.lock(); }
    void layoutSubviews() override;

  private:
    std::weak_ptr<ui::Label> titleLabel_;
};
