#pragma once

#include <memory>

#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "Classes/Kit/models/KQShowsResume.h"
#include "platform/ui/ViewController.h"

// A resume as a company sees it, handed over whole. Screens below this subsystem make it
// through the storyboard of its own name, which holds nothing else. Open to visitors. The
// resume's display comes with the talent screens; until then it is an empty screen.
class KQResumeInfoController : public ui::ViewController, public KQShowsResume, public KQAllowGuestAccess {
  public:
    static constexpr const char* kStoryboard = "KQResumeInfoController";
    // Makes this screen the initial scene of its storyboard.
    static void registerStoryboard();

    std::string className() const override { return "KQResumeInfoController"; }
    void viewDidLoad() override;

    void setModel(std::shared_ptr<KQReceiveResumeModel> model) override { model_ = std::move(model); }
    void setIsPersonal(bool isPersonal) override { isPersonal_ = isPersonal; }
    void setIsFromeSearchResume(bool isFromeSearchResume) override {
        isFromeSearchResume_ = isFromeSearchResume;
    }
    [[nodiscard]] const std::shared_ptr<KQReceiveResumeModel>& model() const { return model_; }
    [[nodiscard]] bool isPersonal() const { return isPersonal_; }
    [[nodiscard]] bool isFromeSearchResume() const { return isFromeSearchResume_; }

  private:
    std::shared_ptr<KQReceiveResumeModel> model_;
    bool isPersonal_ = false;
    bool isFromeSearchResume_ = false;
};
