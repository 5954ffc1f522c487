#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TableViewCell.h"

struct KQReceiveResumeModel;
struct KQSearResultModel;

namespace ui {
class Label;
class TableView;
}  // namespace ui

// A row of the home lists with two fillings: a position (title, company, salary, area) or a
// resume summary (name with the position sought, gender/education/experience, salary, residence).
// Each filling sets all four labels, so a reused row shows nothing of its earlier record.
class KQPersonalHomePageCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "KQPersonalHomePageCell";
    static constexpr double kRowHeight = 64;

    KQPersonalHomePageCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                           std::string reuseIdentifier = kReuseIdentifier);
    // A cell with its outlets in place.
    static std::shared_ptr<KQPersonalHomePageCell> make(std::string reuseIdentifier = kReuseIdentifier);
    // Registers the cell with a list's table under kReuseIdentifier.
    static void registerWithTable(ui::TableView& table);
    std::string className() const override { return "KQPersonalHomePageCell"; }

    // A position: PostName, CompanyName, the formatted payroll and the area's first word ("未填写"
    // without an area). The resume record is let go.
    void setModel(std::shared_ptr<KQSearResultModel> model);
    // A resume: "name（position）", "gender/education/years", the formatted salary and the
    // residence. The position record is let go.
    void setCompanyModel(std::shared_ptr<KQReceiveResumeModel> companyModel);
    [[nodiscard]] const std::shared_ptr<KQSearResultModel>& model() const { return model_; }
    [[nodiscard]] const std::shared_ptr<KQReceiveResumeModel>& companyModel() const { return companyModel_; }

    // The area as a position row shows it: the text before its first blank; "未填写" when absent.
    [[nodiscard]] static std::string areaText(const std::optional<std::string>& area);

    // Outlets.
    [[nodiscard]] std::shared_ptr<ui::Label> positonName() const { return positonName_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> companyName() const { return companyName_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> salary() const { return salary_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> area() const { return area_.lock(); }

    void layoutSubviews() override;

  private:
    // Makes the outlets once.
    void build();
    void show(std::string title, std::string company, std::string pay, std::string place);

    std::shared_ptr<KQSearResultModel> model_;
    std::shared_ptr<KQReceiveResumeModel> companyModel_;
    std::weak_ptr<ui::Label> positonName_;
    std::weak_ptr<ui::Label> companyName_;
    std::weak_ptr<ui::Label> salary_;
    std::weak_ptr<ui::Label> area_;
};
