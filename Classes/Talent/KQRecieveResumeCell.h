#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TableViewCell.h"

struct KQReceiveResumeModel;

namespace ui {
class Label;
}  // namespace ui

// An applicant of the applicant management: the name (grey once invited), "type/years/sex",
// when the application came ("HH:mm" today, else "MM-dd") and "应聘职位：position".
class KQRecieveResumeCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "KQRecieveResumeCell";
    static constexpr double kRowHeight = 70;

    explicit KQRecieveResumeCell(std::string reuseIdentifier = kReuseIdentifier);
    static std::shared_ptr<KQRecieveResumeCell> make(std::string reuseIdentifier = kReuseIdentifier);
    std::string className() const override { return "KQRecieveResumeCell"; }

    // "yyyy-MM-dd HH:mm" (seconds after it ignored) written "HH:mm" today, else "MM-dd"; empty
    // when it does not read so.
    [[nodiscard]] static std::string timeText(const std::optional<std::string>& createDateTime);

    void setModel(std::shared_ptr<KQReceiveResumeModel> model);
    [[nodiscard]] const std::shared_ptr<KQReceiveResumeModel>& model() const { return model_; }

    [[nodiscard]] std::shared_ptr<ui::Label> name() const { return name_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> typeTimeGender() const { return typeTimeGender_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> time() const { return time_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> positonName() const { return positonName_.lock(); }

    void layoutSubviews() override;

  private:
    void build();

    std::shared_ptr<KQReceiveResumeModel> model_;
    std::weak_ptr<ui::Label> name_;
    std::weak_ptr<ui::Label> typeTimeGender_;
    std::weak_ptr<ui::Label> time_;
    std::weak_ptr<ui::Label> positonName_;
};
