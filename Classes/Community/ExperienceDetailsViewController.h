#pragma once

#include <memory>

#include "Classes/Community/KQPointsDetailsController.h"

// The signed-in user's experience: level, title and points with a bar towards the next level,
// over the history of experience entries. The initial scene of the storyboard of its own name,
// which the personal centres of both roles open by name.
class ExperienceDetailsViewController : public KQPointsDetailsController {
  public:
    static constexpr const char* kStoryboard = "ExperienceDetailsViewController";
    static constexpr const char* kPageName = "经验详情页";
    // Makes this screen the initial scene of its storyboard.
    static void registerStoryboard();

    ExperienceDetailsViewController();
    std::string className() const override { return "ExperienceDetailsViewController"; }

    // How much of the track the bar fills: points over the next level's, kept within 0...1; an
    // empty bar when that is no number (no next level given, or 0).
    [[nodiscard]] static double progressFactor(double points, double nextLevelPoints);

    std::weak_ptr<ui::Label> expLab;
    // The bar, inside its track.
    std::weak_ptr<ui::View> expView;

  protected:
    void buildHead(ui::View& head) override;
    void fillHead(const nlohmann::json& envelope) override;
};
