#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>

#include "platform/ui/ViewController.h"

struct KQInterviewDetailsModel;
struct KQResumeStateCellModel;
class KQInterviewDetailsEvaluationView;
class KQInterviewDetailsInfoView;
class KQResumeCourseView;

namespace ui {
class Button;
class ImageView;
class Label;
class ScrollView;
class View;
}  // namespace ui

// The seeker's page of one application, opened from a resume-state row: the position header
// (leading to the position page), the interview block and the evaluation block when an
// interview is arranged, then the application's processing history. The details load once per
// visit; a transport failure leaves the header alone on the screen. Reports no page name.
class KQInterviewDetailsController : public ui::ViewController {
  public:
    static constexpr const char* kTitle = "面试";
    static constexpr double kGap = 10;
    static constexpr double kBottomMargin = 200;

    std::string className() const override { return "KQInterviewDetailsController"; }
    void viewDidLoad() override;

    // The application to show; read when the view loads.
    void setModel(std::shared_ptr<KQResumeStateCellModel> model) { model_ = std::move(model); }
    [[nodiscard]] const std::shared_ptr<KQResumeStateCellModel>& model() const { return model_; }
    [[nodiscard]] const std::shared_ptr<KQInterviewDetailsModel>& interviewDetailsModel() const {
        return interviewDetailsModel_;
    }

    // The header's action: the position page.
    void goPostDetails(ui::Button& sender);

    [[nodiscard]] const std::shared_ptr<KQInterviewDetailsInfoView>& interviewDetailsInfoView() const {
        return interviewDetailsInfoView_;
    }
    [[nodiscard]] const std::shared_ptr<KQInterviewDetailsEvaluationView>& interviewDetailsEvaluationView() const {
        return interviewDetailsEvaluationView_;
    }
    // The application's processing history, under the blocks; nullptr until the details answered.
    [[nodiscard]] std::shared_ptr<KQResumeCourseView> courseView() const { return courseView_.lock(); }
    // The view under the blocks; nullptr until the details answered.
    [[nodiscard]] std::shared_ptr<ui::View> container() const { return container_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_.lock(); }

  private:
    void buildHeader();
    void loadDetails();
    void detailsAnswered(const nlohmann::json& envelope);
    void buildBlocks();

    std::shared_ptr<KQResumeStateCellModel> model_;
    std::shared_ptr<KQInterviewDetailsModel> interviewDetailsModel_;
    std::shared_ptr<KQInterviewDetailsInfoView> interviewDetailsInfoView_;
    std::shared_ptr<KQInterviewDetailsEvaluationView> interviewDetailsEvaluationView_;
    std::weak_ptr<ui::View> postInfoView_;
    std::weak_ptr<ui::ImageView> headImg_;
    std::weak_ptr<ui::Label> postName_;
    std::weak_ptr<ui::Label> postCity_;
    std::weak_ptr<ui::Label> companyName_;
    std::weak_ptr<ui::Label> payroll_;
    std::weak_ptr<ui::Label> operateDate_;
    std::weak_ptr<ui::Button> goPostDetailsBtn_;
    std::weak_ptr<ui::ScrollView> scrollView_;
    std::weak_ptr<ui::View> container_;
    std::weak_ptr<KQResumeCourseView> courseView_;
};
