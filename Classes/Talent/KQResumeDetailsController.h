#pragma once

#include <memory>
#include <string>

#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "Classes/Kit/models/KQShowsUserResume.h"
#include "platform/ui/ViewController.h"

// A resume loaded by its owner's user id, or handed over whole. Created plainly; screens below
// this subsystem make it through the storyboard of its own name, which holds nothing else. Open
// to visitors. Titled "简历预览" when the resume is the signed-in user's own, else "简历详情".
// The resume's display comes with the talent screens; until then it shows only its title.
class KQResumeDetailsController : public ui::ViewController, public KQShowsUserResume, public KQAllowGuestAccess {
  public:
    // Makes this screen the initial scene of its storyboard.
    static void registerStoryboard();

    std::string className() const override { return "KQResumeDetailsController"; }
    void viewDidLoad() override;

    void setToUserId(const std::string& toUserId) override { toUserId_ = toUserId; }
    [[nodiscard]] const std::string& toUserId() const { return toUserId_; }
    void setModel(std::shared_ptr<KQReceiveResumeModel> model) { model_ = std::move(model); }
    [[nodiscard]] const std::shared_ptr<KQReceiveResumeModel>& model() const { return model_; }

    // The title by whose resume it is.
    [[nodiscard]] static std::string titleFor(const std::string& toUserId);

  private:
    std::string toUserId_;
    std::shared_ptr<KQReceiveResumeModel> model_;
};
