#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

struct KQSearResultModel;

namespace ui {
class Label;
class TableView;
}  // namespace ui

// A position in the company tab's list: title, salary as the backend writes it, the date and a
// line of city, experience and kind of work.
class KQCompanyPostListCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "KQCompanyPostListCell";
    static constexpr double kRowHeight = 64;

    using ui::TableViewCell::TableViewCell;
    static std::shared_ptr<KQCompanyPostListCell> make(std::string reuseIdentifier = kReuseIdentifier);
    static void registerWithTable(ui::TableView& table);
    std::string className() const override { return "KQCompanyPostListCell"; }

    void setModel(std::shared_ptr<KQSearResultModel> model);
    [[nodiscard]] const std::shared_ptr<KQSearResultModel>& model() const { return model_; }

    // "city/experience/kind of work": the city is the last "-" piece of the area's first word.
    [[nodiscard]] static std::string postInfoText(const KQSearResultModel& item);

    [[nodiscard]] std::shared_ptr<ui::Label> postName() const { return postName_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> createDate() const { return createDate_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> postInfo() const { return postInfo_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> salary() const { return salary_.lock(); }

    void layoutSubviews() override;

  private:
    void build();

    std::shared_ptr<KQSearResultModel> model_;
    std::weak_ptr<ui::Label> postName_;
    std::weak_ptr<ui::Label> createDate_;
    std::weak_ptr<ui::Label> postInfo_;
    std::weak_ptr<ui::Label> salary_;
};
