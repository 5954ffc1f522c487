#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

struct KQSearchPositonModel;

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// A history row of the search tab: a clock image and the stored search as
// "“keyword” + area + job type".
class KQSearchHistoryTableViewCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "KQSearchHistoryTableViewCell";

    // A cell with its outlets in place.
    static std::shared_ptr<KQSearchHistoryTableViewCell> make(std::string reuseIdentifier = kReuseIdentifier);
    KQSearchHistoryTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                 std::string reuseIdentifier = kReuseIdentifier);
    std::string className() const override { return "KQSearchHistoryTableViewCell"; }

    // The row's text for a stored search; an absent field shows empty.
    [[nodiscard]] static std::string historyText(const KQSearchPositonModel& model);

    [[nodiscard]] std::shared_ptr<ui::ImageView> imgView() const { return imgView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> textLab() const { return textLab_.lock(); }

    void layoutSubviews() override;

  private:
    std::weak_ptr<ui::ImageView> imgView_;
    std::weak_ptr<ui::Label> textLab_;
    std::weak_ptr<ui::View> separator_;
};
