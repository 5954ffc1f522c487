#pragma once

#include <memory>
#include <string>

#include "Classes/Kit/forms/KQSearchFormController.h"
#include "Classes/Kit/models/KQShowsSearchResults.h"

// The company's resume search entry, the initial scene of the storyboard
// "KQSearchResumeController": the search form of KQSearchFormController over resumes, its searches
// and history rows opening "KQSearchResumeResultController" of the same storyboard, its time
// row's segue "KQChoosePublicTimeController", the resume search history below it. Its right item
// "收藏" opens the company's collected resumes. Opened by name with nothing handed to it; open to
// visitors (the collected resumes are not).
class KQSearchResumeController : public KQSearchFormController {
  public:
    static constexpr const char* kStoryboard = KQShowsSearchResults::kResumeStoryboard;
    static constexpr const char* kResultsScene = KQShowsSearchResults::kResumeResultsScene;
    static constexpr const char* kTimeSegue = "KQChoosePublicTimeController";
    static constexpr const char* kCollectTitle = "收藏";
    // Makes this screen the initial scene of its storyboard, with the time screen and the segue
    // to it (repeating is harmless).
    static void registerStoryboard();

    KQSearchResumeController();
    std::string className() const override { return "KQSearchResumeController"; }
    void viewDidLoad() override;

    // The right item's action: the collected resumes, pushed.
    void collect();

  protected:
    // A "SearchResumeCell" of the list, else a KQSearchResumeCell of its own.
    std::shared_ptr<ui::TableViewCell> historyCell(
        ui::TableView& tableView, const std::shared_ptr<KQSearchPositonModel>& entry) override;
};
