#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes/Foundation/KQSearchPositonModel.h"
#include "Classes/Foundation/KQShowsSearchResults.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewController.h"

namespace kqx::testing {

// Stands in for the screens the search screens open by storyboard and scene name (the results,
// the forms): it records where it came from and the criteria it was handed.
class OpenedScene : public ui::ViewController, public KQShowsSearchResults {
  public:
    struct Record {
        std::string storyboard;
        std::string scene;
        std::shared_ptr<KQSearchPositonModel> criteria;
    };
    // What was opened, oldest first.
    static std::vector<Record>& opened() {
        static std::vector<Record> records;
        return records;
    }

    OpenedScene(std::string storyboard, std::string scene) : storyboard_(std::move(storyboard)), scene_(std::move(scene)) {
        opened().push_back({storyboard_, scene_, nullptr});
    }
    std::string className() const override { return "OpenedScene"; }
    void setSearchModel(std::shared_ptr<KQSearchPositonModel> searchModel) override {
        opened().back().criteria = std::move(searchModel);
    }
    void viewDidLoad() override { setTitle(storyboard_ + "/" + scene_); }

    // Registers the stand-ins: the position results and the form (and the search tab unless it
    // is registered itself), the resume search and its results. "" stands for the initial scene.
    static void registerAll(bool withSearchTabRoot) {
        opened().clear();
        auto add = [](const std::string& storyboard, const std::string& scene) {
            auto make = [storyboard, scene] { return std::make_shared<OpenedScene>(storyboard, scene); };
            if (scene.empty()) {
                ui::Storyboard::registerStoryboard(storyboard, make);
            } else {
                ui::Storyboard::registerScene(storyboard, scene, make);
            }
        };
        add("KQSearchPositionController", "KQSearchResultController");
        add("KQSearchPositionController", "KQSearchPositionController");
        if (withSearchTabRoot) add("KQSearchPositionController", "");
        add("KQSearchResumeController", "");
        add("KQSearchResumeController", "KQSearchResumeResultController");
    }

  private:
    std::string storyboard_;
    std::string scene_;
};

}  // namespace kqx::testing
