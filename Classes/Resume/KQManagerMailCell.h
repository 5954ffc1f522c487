#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

struct KQManagerMailModel;

namespace ui {
class Label;
class TableView;
}  // namespace ui

// One interview letter written out in full: the company and the date on top, the salutation,
// then the letter's fixed text with the position, time, telephone and address. As high as its
// texts at the table's width (fittingHeight), for the height cache.
class KQManagerMailCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "KQManagerMailCell";

    explicit KQManagerMailCell(std::string reuseIdentifier = kReuseIdentifier);
    static std::shared_ptr<KQManagerMailCell> make(std::string reuseIdentifier = kReuseIdentifier);
    static void registerWithTable(ui::TableView& table);
    std::string className() const override { return "KQManagerMailCell"; }

    // The salutation and the letter of a record.
    [[nodiscard]] static std::string salutation(const KQManagerMailModel& letter);
    [[nodiscard]] static std::string letterText(const KQManagerMailModel& letter);

    // Keeps the letter and writes its texts.
    void setModel(std::shared_ptr<KQManagerMailModel> model);
    [[nodiscard]] const std::shared_ptr<KQManagerMailModel>& model() const { return model_; }

    [[nodiscard]] std::shared_ptr<ui::Label> companyName() const { return companyName_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> time() const { return time_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> chenghu() const { return chenghu_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> neirong() const { return neirong_.lock(); }

    void layoutSubviews() override;
    [[nodiscard]] double fittingHeight() const override;

  private:
    void build();
    // The texts' width in a cell of that width.
    [[nodiscard]] static double textWidth(double cellWidth);

    std::shared_ptr<KQManagerMailModel> model_;
    // What the labels' frames were last laid out for: a measure right after a layout reads them.
    const KQManagerMailModel* laidOutModel_ = nullptr;
    double laidOutWidth_ = -1;
    std::weak_ptr<ui::Label> companyName_;
    std::weak_ptr<ui::Label> time_;
    std::weak_ptr<ui::Label> chenghu_;
    std::weak_ptr<ui::Label> neirong_;
};
