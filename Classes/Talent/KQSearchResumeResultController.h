#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Jobs/KQSearchResultsScreen.h"
#include "Classes/Kit/widgets/KQFilterBar.h"
#include "platform/device/Geocoder.h"

class KQEducationFilterController;
class KQResumeMoreFilterController;
class KQSearchResumeResultCell;
class KQWorkExperienceFilterController;
class KQZhaopinSearchTextView;
struct KQReceiveResumeModel;
struct KQSearchPositonModel;
struct KQShaixuanModel;

namespace ui {
class Button;
class ImageView;
class Label;
class TableView;
class View;
}  // namespace ui

// The company's resumes matching a search (scene "KQSearchResumeResultController" of the
// storyboard "KQSearchResumeController"). Whoever opens it makes the scene by name, hands it the
// criteria through KQShowsSearchResults and pushes it; when its view loads it makes them its own:
// the area cut to its last piece, the ordinary order, no nearby area, the job type as its first
// filter. It pages through the backend's matches twenty at a time, narrows them through three
// panels (work years, education, further filters) and a nearby switch, takes a new keyword from
// the field in its navigation bar, puts every answered search on top of the resume search history
// and opens a candidate's resume from a row. Open to visitors.
//
// The device is located once, when the view loads; nearby searches send the located area's text.
// Main thread only.
class KQSearchResumeResultController
    : public KQSearchResultsList<KQReceiveResumeModel, KQSearchResumeResultCell> {
  public:
    static constexpr const char* kStoryboard = kResumeStoryboard;
    static constexpr const char* kScene = kResumeResultsScene;
    static constexpr const char* kPageName = "简历搜索结果页";
    static constexpr const char* kWorkExperienceTitle = "工作经验";
    static constexpr const char* kEducationTitle = "学历要求";
    static constexpr const char* kMoreScreeningTitle = "更多筛选";
    static constexpr double kFooterHeight = 49;

    // Makes the scene known to its storyboard (repeating is harmless).
    static void registerScene();

    KQSearchResumeResultController();
    ~KQSearchResumeResultController() override;
    std::string className() const override { return "KQSearchResumeResultController"; }
    std::optional<std::string> pageName() const override;
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    // --- Actions of the filter bar and the panels' bar.
    void selectedWorkExperience();
    void selectedEducation();
    void selectedMoreScreening();
    void clickNearbyBtn(ui::Button& sender);
    void reSelection();
    void okSelection();
    void hideFilterView();

    // --- Steps.
    // The criteria take the count of hits and go on top of the resume search history.
    void saveSearchModle(int32_t count);

    // --- State, as the screen shows it.
    // The located area ("province-city-district"); empty until the device was located.
    [[nodiscard]] const std::string& SerachArea() const { return SerachArea_; }

    // --- Outlets.
    [[nodiscard]] std::shared_ptr<ui::Label> workExperienceLab() const { return tabs_[kWorkTab].label; }
    [[nodiscard]] std::shared_ptr<ui::ImageView> workExperienceImg() const { return tabs_[kWorkTab].image; }
    [[nodiscard]] std::shared_ptr<ui::Label> educationLab() const { return tabs_[kEducationTab].label; }
    [[nodiscard]] std::shared_ptr<ui::ImageView> educationImg() const { return tabs_[kEducationTab].image; }
    [[nodiscard]] std::shared_ptr<ui::Label> moreScreeningLab() const { return tabs_[kMoreTab].label; }
    [[nodiscard]] std::shared_ptr<ui::ImageView> moreScreeningImg() const { return tabs_[kMoreTab].image; }
    [[nodiscard]] std::shared_ptr<KQWorkExperienceFilterController> workExperienceFilterController() const {
        return workExperienceFilterController_.lock();
    }
    [[nodiscard]] std::shared_ptr<KQEducationFilterController> educationFilterController() const {
        return educationFilterController_.lock();
    }
    [[nodiscard]] std::shared_ptr<KQResumeMoreFilterController> resumeMoreFilterController() const {
        return resumeMoreFilterController_.lock();
    }

    // --- Location.
    void didUpdateLocations(device::LocationManager& manager,
                            const std::vector<device::Location>& locations) override;

  private:
    enum TabIndex { kWorkTab, kEducationTab, kMoreTab };

    void buildLayout();
    void initFilter();
    void retitleTabs();
    void openTab(TabIndex tab);
    void closePanels();
    // The nearby check the further panel asks before its nearby order: the criteria take the
    // located area, or without one the error shows and the answer is no.
    bool takeNearbyArea();

    std::size_t takeRows(const nlohmann::json& userInfo, KQPagedList::Placement placement) override;
    [[nodiscard]] KQPagedList::ExtraFields searchFields() const override;

    std::string SerachArea_;
    device::Geocoder geocoder_;
    bool located_ = false;

    std::vector<KQFilterBar::TabViews> tabs_{3};
    std::weak_ptr<KQWorkExperienceFilterController> workExperienceFilterController_;
    std::weak_ptr<KQEducationFilterController> educationFilterController_;
    std::weak_ptr<KQResumeMoreFilterController> resumeMoreFilterController_;
};
