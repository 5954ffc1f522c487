#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TableViewCell.h"

struct KQSearResultModel;

namespace ui {
class Button;
class TableView;
class ImageView;
class Label;
}  // namespace ui

// One position of a list (the search results, the seeker's home lists): logo, title, company with
// the authenticated-company mark, date, salary, the city and three requirement tags, the distance
// of a nearby search, and the tick of the results' batch collect and apply. The lists register
// it under kReuseIdentifier and fill it by setting the item.
class KQSearchResultCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "KQSearchResultCell";
    static constexpr double kRowHeight = 92;
    // What an empty education or experience requirement reads as.
    static constexpr const char* kAnyRequirement = "不限";

    KQSearchResultCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                       std::string reuseIdentifier = kReuseIdentifier);
    // A cell with its outlets in place.
    static std::shared_ptr<KQSearchResultCell> make(std::string reuseIdentifier = kReuseIdentifier);
    // Registers the cell with a list's table under kReuseIdentifier.
    static void registerWithTable(ui::TableView& table);
    std::string className() const override { return "KQSearchResultCell"; }

    // Keeps the item and shows it. Empty education and experience requirements of the item become
    // "不限" on the item itself, so later readers of the same item see them so.
    void setModel(std::shared_ptr<KQSearResultModel> model);
    [[nodiscard]] const std::shared_ptr<KQSearResultModel>& model() const { return model_; }

    // The texts the cell shows for an item.
    // "yyyy-MM-dd" as "MM月dd日"; anything else gives "".
    [[nodiscard]] static std::string createDateText(const std::optional<std::string>& createDateTime);
    // The city of a "-"-joined region path before its first blank ("广东-深圳 福田区" -> "深圳");
    // "未填写" when there is no area at all.
    [[nodiscard]] static std::string cityText(const std::optional<std::string>& area);
    // Kilometres as "350米" below one, else "12.3千米"; empty stays empty.
    [[nodiscard]] static std::string distanceText(const std::optional<std::string>& distance);

    // Outlets.
    [[nodiscard]] std::shared_ptr<ui::ImageView> companyImg() const { return companyImg_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> positonName() const { return positonName_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> companyName() const { return companyName_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> createDate() const { return createDate_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> salary() const { return salary_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> distance() const { return distance_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> postCity() const { return postCity_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> experienceYear() const { return experienceYear_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> academicRequirements() const {
        return academicRequirements_.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::Button> jobType() const { return jobType_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::ImageView> tagImg() const { return tagImg_.lock(); }
    // Hidden until a list that ticks positions shows it while filling the row (the row is laid
    // out after that) and sets its tag, target and state.
    [[nodiscard]] std::shared_ptr<ui::Button> selectedBtn() const { return selectedBtn_.lock(); }

    void layoutSubviews() override;

  private:
    // Makes the outlets once.
    void build();

    std::shared_ptr<KQSearResultModel> model_;
    std::weak_ptr<ui::ImageView> companyImg_;
    std::weak_ptr<ui::Label> positonName_;
    std::weak_ptr<ui::Label> companyName_;
    std::weak_ptr<ui::Label> createDate_;
    std::weak_ptr<ui::Label> salary_;
    std::weak_ptr<ui::Label> distance_;
    std::weak_ptr<ui::Button> postCity_;
    std::weak_ptr<ui::Button> experienceYear_;
    std::weak_ptr<ui::Button> academicRequirements_;
    std::weak_ptr<ui::Button> jobType_;
    std::weak_ptr<ui::ImageView> tagImg_;
    std::weak_ptr<ui::Button> selectedBtn_;
};
