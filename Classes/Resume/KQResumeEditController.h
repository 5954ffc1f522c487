#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "platform/ui/StackConstraints.h"
#include "platform/ui/ViewController.h"

class KQPhotoChooser;

namespace ui {
class Button;
class Image;
class ImageView;
class Label;
class ScrollView;
}  // namespace ui

// The job seeker's resume overview: the personal information, the job intention, every work
// experience and education entry of the full resume (HomeContacts/GetClientCVInformation),
// reloaded each time it comes into view; the portrait changed through the photo chooser and
// uploaded at once; the four editors of the storyboard "KQProfileViewController"; "预览" opens
// the resume details of the seeker's own resume. Created plainly; screens below this
// subsystem make it through the storyboard of its own name. Closed to visitors.
class KQResumeEditController : public ui::ViewController {
  public:
    static constexpr const char* kStoryboard = "KQResumeEditController";
    static constexpr const char* kPageName = "简历编辑页";
    static constexpr const char* kEditorsStoryboard = "KQProfileViewController";
    // The blocks of a section start below its 44-point title row.
    static constexpr double kSectionTitleHeight = 44;
    // Makes this screen the initial scene of its storyboard.
    static void registerStoryboard();

    std::string className() const override { return "KQResumeEditController"; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // --- Actions of the nib and the bar.
    void resumePreview();
    void updateHead();
    void editBaseInfo();
    void editJobIntension();
    void editWorkExperience();
    void editEducationExperience();

    [[nodiscard]] const std::shared_ptr<KQReceiveResumeModel>& model() const { return model_; }
    [[nodiscard]] const std::shared_ptr<KQPhotoChooser>& photoChooser() const { return chooser_; }
    // The experience and education blocks now shown, in order.
    [[nodiscard]] const std::vector<std::shared_ptr<ui::View>>& viewArr() const { return viewArr_; }
    [[nodiscard]] std::shared_ptr<ui::ImageView> headImageView() const { return headImageView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::View> workExperienceView() const { return workExperienceView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::View> educationExperienceView() const { return educationExperienceView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_.lock(); }
    // The label of an outlet ("realNameLab", "IntentionSalaryLab" ...).
    [[nodiscard]] std::shared_ptr<ui::Label> outlet(const std::string& name) const;

  private:
    void loadData();
    void showDataToView();
    // Stacks one block per entry in the section container, below its title row.
    template <class Block, class Entry>
    void stackBlocks(const std::shared_ptr<ui::StackedView>& container, std::optional<std::vector<Entry>>& entries);
    void savePortrait(std::shared_ptr<const ui::Image> image, const std::string& name);
    void pushEditor(const char* scene);
    void layoutContent();

    std::shared_ptr<KQReceiveResumeModel> model_;
    std::vector<std::shared_ptr<ui::View>> viewArr_;
    std::shared_ptr<KQPhotoChooser> chooser_;
    std::weak_ptr<ui::ScrollView> scrollView_;
    std::weak_ptr<ui::ImageView> headImageView_;
    std::weak_ptr<ui::StackedView> workExperienceView_;
    std::weak_ptr<ui::StackedView> educationExperienceView_;
    std::vector<std::pair<std::string, std::weak_ptr<ui::Label>>> labels_;
    ui::StackConstraints content_;
};
