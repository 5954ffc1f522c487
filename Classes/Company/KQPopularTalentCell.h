#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

struct KQReceiveResumeModel;

namespace ui {
class TableView;
}

// A popular talent on the company's home tab: the portrait, the name, and below it the wanted
// position with the years of work and the education, then where the seeker lives.
class KQPopularTalentCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "cell";
    static constexpr double kRowHeight = 70;
    // The portrait: a square inside the row, with room above and below it.
    static constexpr double kPortraitSide = 54;

    explicit KQPopularTalentCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Subtitle,
                                 std::string reuseIdentifier = kReuseIdentifier);
    std::string className() const override { return "KQPopularTalentCell"; }
    // Registers the cell with the table under kReuseIdentifier.
    static void registerWithTable(ui::TableView& table);

    void setModel(std::shared_ptr<KQReceiveResumeModel> model);
    [[nodiscard]] const std::shared_ptr<KQReceiveResumeModel>& model() const { return model_; }

    // "珠宝设计师 | 3年 | 本科" of the parts present.
    [[nodiscard]] static std::string detailText(const KQReceiveResumeModel& model);

    void layoutSubviews() override;

  private:
    std::shared_ptr<KQReceiveResumeModel> model_;
};
