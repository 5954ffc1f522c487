#pragma once

#include <memory>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/TableViewCell.h"

struct KQPositionInfoModel;

namespace ui {
class Button;
class Label;
class TableView;
}  // namespace ui

// One posted position in the company's position list: its title (greyed while closed), the
// kind of work, working years and salary, the counts of applications and views, the time it was
// published, and a bar of four actions (received resumes with the unopened count as a badge,
// edit, close or open, refresh). The list gives each action its target and the row's section
// as the tag.
class KQWorkMangewCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "WorkMangewCell";
    static constexpr double kRowHeight = 130;
    // The state button's titles: an open position can be closed, a closed one opened.
    static constexpr const char* kCloseTitle = "关闭";
    static constexpr const char* kOpenTitle = "开启";

    explicit KQWorkMangewCell(std::string reuseIdentifier = kReuseIdentifier);
    static std::shared_ptr<KQWorkMangewCell> make(std::string reuseIdentifier = kReuseIdentifier);
    static void registerWithTable(ui::TableView& table);
    std::string className() const override { return "KQWorkMangewCell"; }

    // Keeps the record and shows it.
    void setModel(std::shared_ptr<KQPositionInfoModel> model);
    [[nodiscard]] const std::shared_ptr<KQPositionInfoModel>& model() const { return model_; }

    // The title's colour: black at alpha 0.9 while open, light grey otherwise.
    [[nodiscard]] static ui::Color nameColor(bool open);

    [[nodiscard]] std::shared_ptr<ui::Label> name() const { return name_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> workTypeExpeSalary() const { return workTypeExpeSalary_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> deliver() const { return deliver_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> explore() const { return explore_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> time() const { return time_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> resumeCount() const { return resumeCount_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> goResumeBtn() const { return goResumeBtn_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> editPositonBtn() const { return editPositonBtn_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> refreshBtn() const { return refreshBtn_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> stateBtn() const { return stateBtn_.lock(); }

    void layoutSubviews() override;

  private:
    std::shared_ptr<KQPositionInfoModel> model_;
    std::weak_ptr<ui::Label> name_;
    std::weak_ptr<ui::Label> workTypeExpeSalary_;
    std::weak_ptr<ui::Button> deliver_;
    std::weak_ptr<ui::Button> explore_;
    std::weak_ptr<ui::Label> time_;
    std::weak_ptr<ui::Button> resumeCount_;
    std::weak_ptr<ui::Button> goResumeBtn_;
    std::weak_ptr<ui::Button> editPositonBtn_;
    std::weak_ptr<ui::Button> refreshBtn_;
    std::weak_ptr<ui::Button> stateBtn_;
    std::weak_ptr<ui::View> actionBar_;
};
