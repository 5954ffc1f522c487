#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

struct KQReceiveResumeModel;

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

// A resume found by the company's resume search: portrait, wanted position, name, sex, age,
// home town and self-introduction, and the wanted area, working years, education and pay as
// grey tags.
class KQSearchResumeResultCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "KQSearchResumeResultCell";
    static constexpr double kRowHeight = 120;

    explicit KQSearchResumeResultCell(std::string reuseIdentifier = kReuseIdentifier);
    static std::shared_ptr<KQSearchResumeResultCell> make(std::string reuseIdentifier = kReuseIdentifier);
    std::string className() const override { return "KQSearchResumeResultCell"; }

    // Shows every field of the record, each time (a reused cell showed another one).
    void setModel(std::shared_ptr<KQReceiveResumeModel> model);
    [[nodiscard]] const std::shared_ptr<KQReceiveResumeModel>& model() const { return model_; }

    [[nodiscard]] std::shared_ptr<ui::ImageView> headImg() const { return headImg_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> positionName() const { return positionName_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> personName() const { return personName_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> sex() const { return sex_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> age() const { return age_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> city() const { return city_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> introduction() const { return introduction_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> postCity() const { return postCity_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> workYears() const { return workYears_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> educationalBackground() const {
        return educationalBackground_.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::Button> salary() const { return salary_.lock(); }

    void layoutSubviews() override;

  private:
    std::shared_ptr<KQReceiveResumeModel> model_;
    std::weak_ptr<ui::ImageView> headImg_;
    std::weak_ptr<ui::Label> positionName_;
    std::weak_ptr<ui::Label> personName_;
    std::weak_ptr<ui::Label> sex_;
    std::weak_ptr<ui::Label> age_;
    std::weak_ptr<ui::Label> city_;
    std::weak_ptr<ui::Label> introduction_;
    std::weak_ptr<ui::Button> postCity_;
    std::weak_ptr<ui::Button> workYears_;
    std::weak_ptr<ui::Button> educationalBackground_;
    std::weak_ptr<ui::Button> salary_;
};
