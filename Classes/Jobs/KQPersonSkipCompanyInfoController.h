#pragma once

#include <memory>
#include <string>

#include "Classes/Foundation/KQAllowGuestAccess.h"
#include "Classes/Foundation/KQShowsCompany.h"
#include "platform/ui/ViewController.h"

namespace ui {
class Label;
}

// A company's introduction page for job seekers (scene "KQPersonSkipCompanyInfoController" of
// the storyboard "KQPersonalHomePage"), made from a recommended-company record: the name and
// the contact lines. Open to visitors. The introduction, following, the map and the company's
// positions come with the job-search screens.
class KQPersonSkipCompanyInfoController : public ui::ViewController,
                                          public KQShowsCompany,
                                          public KQAllowGuestAccess {
  public:
    static constexpr const char* kStoryboard = "KQPersonalHomePage";
    static constexpr const char* kScene = "KQPersonSkipCompanyInfoController";
    // Makes the scene known to its storyboard (repeating is harmless).
    static void registerScene();

    std::string className() const override { return "KQPersonSkipCompanyInfoController"; }
    void viewDidLoad() override;

    // Keeps the record and shows it (loading the view when it is not loaded yet).
    void setModel(std::shared_ptr<KQRecommendCompanyModel> model) override;
    [[nodiscard]] const std::shared_ptr<KQRecommendCompanyModel>& model() const { return model_; }

    [[nodiscard]] std::shared_ptr<ui::Label> name() const { return name_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> phone() const { return phone_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> email() const { return email_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> webSite() const { return webSite_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> address() const { return address_.lock(); }

  private:
    void fill();

    std::shared_ptr<KQRecommendCompanyModel> model_;
    std::weak_ptr<ui::Label> name_;
    std::weak_ptr<ui::Label> phone_;
    std::weak_ptr<ui::Label> email_;
    std::weak_ptr<ui::Label> webSite_;
    std::weak_ptr<ui::Label> address_;
};
