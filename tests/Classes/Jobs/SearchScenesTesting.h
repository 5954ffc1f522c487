#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/Jobs/KQZhaopinClassificationsTableViewCell.h"
#include "Classes/Kit/models/KQSearchPositonModel.h"
#include "Classes/Kit/models/KQShowsSearchResults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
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

    // Checks that the index-th scene opened is the results scene given, handed the search of a
    // tapped name: the name as keyword, any area, time and job type.
    static void expectNameSearch(size_t index, const std::string& storyboard, const std::string& scene,
                                 const std::string& name) {
        ASSERT_GT(opened().size(), index);
        const auto& record = opened()[index];
        EXPECT_EQ(record.storyboard, storyboard);
        EXPECT_EQ(record.scene, scene);
        ASSERT_NE(record.criteria, nullptr);
        EXPECT_EQ(record.criteria->keyWord, name);
        EXPECT_EQ(record.criteria->area, "不限");
        EXPECT_EQ(record.criteria->publicTime, "不限");
        EXPECT_EQ(record.criteria->jobType, "不限");
    }

  private:
    std::string storyboard_;
    std::string scene_;
};

// A row of a class grid, scrolled into view.
inline std::shared_ptr<KQZhaopinClassificationsTableViewCell> gridRow(ui::TableView& table, int section, int row) {
    const auto path = ui::IndexPath::forRow(row, section);
    table.scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::Top, false);
    table.layoutIfNeeded();
    return std::dynamic_pointer_cast<KQZhaopinClassificationsTableViewCell>(table.cellForRowAtIndexPath(path));
}

// The buttons a grid row laid into the view (those tagged 0 or more), in their order.
inline std::vector<std::shared_ptr<ui::Button>> gridButtons(const ui::View& laidInto) {
    std::vector<std::shared_ptr<ui::Button>> buttons;
    for (const auto& view : laidInto.subviews()) {
        if (auto button = std::dynamic_pointer_cast<ui::Button>(view); button && button->tag() >= 0)
            buttons.push_back(button);
    }
    return buttons;
}

}  // namespace kqx::testing
