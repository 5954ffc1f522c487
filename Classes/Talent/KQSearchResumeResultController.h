#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "Classes/Kit/models/KQShowsSearchResults.h"
#include "Classes/Kit/models/KQTakesCompanyFilters.h"
#include "platform/ui/ViewController.h"

class KQZhaopinSearchTextView;
struct KQSearchPositonModel;
struct KQShaixuanModel;

namespace ui {
class Label;
class View;
}  // namespace ui

// The company's resume search results (scene "KQSearchResumeResultController" of the storyboard
// "KQSearchResumeController"). The search screens of both roles open it by name with their
// criteria; when its view loads it makes the criteria its own: the area cut to its last piece,
// the default order, no area filter of its own, and the job type as its first filter. Open to
// visitors. The resume list itself comes with the talent screens.
class KQSearchResumeResultController : public ui::ViewController,
                                       public KQShowsSearchResults,
                                       public KQAllowGuestAccess,
                                       public KQTakesCompanyFilters {
  public:
    static constexpr const char* kStoryboard = "KQSearchResumeController";
    static constexpr const char* kScene = "KQSearchResumeResultController";
    // Makes the scene known to its storyboard (repeating is harmless).
    static void registerScene();

    std::string className() const override { return "KQSearchResumeResultController"; }
    void viewDidLoad() override;

    void setSearchModel(std::shared_ptr<KQSearchPositonModel> searchModel) override {
        searchModel_ = std::move(searchModel);
    }
    [[nodiscard]] const std::shared_ptr<KQSearchPositonModel>& searchModel() const { return searchModel_; }
    // The filters over the criteria; made when the view loads.
    [[nodiscard]] const std::shared_ptr<KQShaixuanModel>& model() const override { return model_; }
    // Set when a chooser above changed a filter: the list is searched again on the next showing.
    [[nodiscard]] bool isNeedRefresh() const { return isNeedRefresh_; }
    void setIsNeedRefresh(bool isNeedRefresh) override { isNeedRefresh_ = isNeedRefresh; }

    // What the answer to a first page does: the criteria take the count of hits and go on top of
    // the resume search history.
    void saveSearchModle(int32_t count);

    // The place above the results kept for the resume search's own bar.
    [[nodiscard]] std::shared_ptr<ui::View> searchFieldHost() const { return searchFieldHost_.lock(); }
    // The keyword field with class suggestions, the navigation item's title view.
    [[nodiscard]] std::shared_ptr<KQZhaopinSearchTextView> searchTextView() const {
        return searchTextView_.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::Label> notice() const { return notice_.lock(); }

  private:
    void takeCriteria();
    void addSearchField();

    std::shared_ptr<KQSearchPositonModel> searchModel_;
    std::shared_ptr<KQShaixuanModel> model_;
    std::weak_ptr<ui::View> searchFieldHost_;
    std::weak_ptr<KQZhaopinSearchTextView> searchTextView_;
    std::weak_ptr<ui::Label> notice_;
    bool isNeedRefresh_ = false;
};
