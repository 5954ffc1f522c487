#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TableViewCell.h"

struct KQSearResultModel;

namespace ui {
class Label;
class TableView;
class View;
}  // namespace ui

// One favourite position: its title with the time it was collected, company and salary, the
// place, the requirement line with the distance, the duties and the company's badge.
class KQMyFavoriteJobCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "FavoriteJobCell";
    static constexpr double kRowHeight = 136;

    explicit KQMyFavoriteJobCell(std::string reuseIdentifier = kReuseIdentifier);
    // A cell with its outlets in place.
    static std::shared_ptr<KQMyFavoriteJobCell> make(std::string reuseIdentifier = kReuseIdentifier);
    static void registerWithTable(ui::TableView& table);
    std::string className() const override { return "KQMyFavoriteJobCell"; }

    // Keeps the item and shows it. Empty education and experience become "不限" and an empty
    // company nature "未填写" on the item itself, so later readers of the item see them so.
    void setModel(std::shared_ptr<KQSearResultModel> model);
    [[nodiscard]] const std::shared_ptr<KQSearResultModel>& model() const { return model_; }

    // The part of the area before its first blank; "未填写" without an area.
    [[nodiscard]] static std::string areaText(const std::optional<std::string>& area);

    [[nodiscard]] std::shared_ptr<ui::Label> positionName() const { return positionName_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> companyName() const { return companyName_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> salary() const { return salary_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> area() const { return area_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> aptitudes() const { return aptitudes_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> tagLabel() const { return tagLabel_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> responsibility() const { return responsibility_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::View> tagView() const { return tagView_.lock(); }

    void layoutSubviews() override;

  private:
    void build();

    std::shared_ptr<KQSearResultModel> model_;
    std::weak_ptr<ui::Label> positionName_;
    std::weak_ptr<ui::Label> companyName_;
    std::weak_ptr<ui::Label> salary_;
    std::weak_ptr<ui::Label> area_;
    std::weak_ptr<ui::Label> aptitudes_;
    std::weak_ptr<ui::Label> tagLabel_;
    std::weak_ptr<ui::Label> responsibility_;
    std::weak_ptr<ui::View> tagView_;
};
