#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

struct KQResumeStateCellModel;

namespace ui {
class ImageView;
class Label;
class TableView;
}  // namespace ui

// One application in the resume-state lists: picture with the unread mark, position, city,
// company, salary, time of the latest operation, the state in the backend's words, and the
// interview's time and address. No text or colour comes from a state code.
class KQCommonResumeStateCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "KQCommonResumeStateCell";
    static constexpr double kRowHeight = 90;

    explicit KQCommonResumeStateCell(std::string reuseIdentifier = kReuseIdentifier);
    static std::shared_ptr<KQCommonResumeStateCell> make(std::string reuseIdentifier = kReuseIdentifier);
    // Registers the cell for identifier (the lists' nib, or the interview scene's prototype).
    static void registerWithTable(ui::TableView& table, const std::string& identifier = kReuseIdentifier);
    std::string className() const override { return "KQCommonResumeStateCell"; }

    // Keeps the record and fills the row.
    void setModel(std::shared_ptr<KQResumeStateCellModel> model);
    [[nodiscard]] const std::shared_ptr<KQResumeStateCellModel>& model() const { return model_; }

    [[nodiscard]] std::shared_ptr<ui::ImageView> headImg() const { return headImg_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::ImageView> redImg() const { return redImg_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> postName() const { return postName_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> postCity() const { return postCity_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> companyName() const { return companyName_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> payroll() const { return payroll_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> operateDate() const { return operateDate_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> disposeStatus() const { return disposeStatus_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> interviewTime() const { return interviewTime_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> interviewAddress() const { return interviewAddress_.lock(); }

    void layoutSubviews() override;

  private:
    void build();

    std::shared_ptr<KQResumeStateCellModel> model_;
    std::weak_ptr<ui::ImageView> headImg_;
    std::weak_ptr<ui::ImageView> redImg_;
    std::weak_ptr<ui::Label> postName_;
    std::weak_ptr<ui::Label> postCity_;
    std::weak_ptr<ui::Label> companyName_;
    std::weak_ptr<ui::Label> payroll_;
    std::weak_ptr<ui::Label> operateDate_;
    std::weak_ptr<ui::Label> disposeStatus_;
    std::weak_ptr<ui::Label> interviewTime_;
    std::weak_ptr<ui::Label> interviewAddress_;
};
