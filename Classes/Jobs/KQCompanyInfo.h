#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

struct KQSearResultModel;

namespace ui {
class Button;
class Label;
}  // namespace ui

// The company of a position inside another screen (the nib "KQCompanyInfo", 233 points high):
// name, telephone (or "保密"), web site and address, with follow, map and all-positions actions.
// The host loads the nib, gives it a width and sets the item. The follow button starts
// unselected: the item carries no follow state.
class KQCompanyInfo : public ui::View {
  public:
    static constexpr const char* kNibName = "KQCompanyInfo";
    static constexpr double kHeight = 233;
    static constexpr const char* kAllPositionsStoryboard = "KQPersonalHomePage";
    static constexpr const char* kAllPositionsScene = "KQShowAllPositionController";

    // Registers the nib (repeating is harmless) and loads it; nullptr only if the nib fails.
    static std::shared_ptr<KQCompanyInfo> loadFromNib();
    std::string className() const override { return "KQCompanyInfo"; }

    // Keeps the item (shared with the list that holds it) and shows it.
    void setModel(std::shared_ptr<KQSearResultModel> model);
    [[nodiscard]] const std::shared_ptr<KQSearResultModel>& model() const { return model_; }

    // --- Actions of the nib.
    // Follows the company, or stops following it when the button is selected. The button flips
    // only when the backend accepts; a refusal shows its message. A visitor gets the login screen.
    void attention(ui::Button& sender);
    // The company's place on the show-location screen.
    void showOnMapView(ui::Button& sender);
    // The company's positions.
    void pushToCheckAllPosition();

    [[nodiscard]] std::shared_ptr<ui::Label> name() const { return name_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> phone() const { return phone_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> webSite() const { return webSite_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> adress() const { return adress_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> attentionBtn() const { return attentionBtn_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> mapBtn() const { return mapBtn_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> allPositionBtn() const { return allPositionBtn_.lock(); }

  private:
    static std::shared_ptr<ui::View> fromNib();

    std::shared_ptr<KQSearResultModel> model_;
    std::weak_ptr<ui::Label> name_;
    std::weak_ptr<ui::Label> phone_;
    std::weak_ptr<ui::Label> webSite_;
    std::weak_ptr<ui::Label> adress_;
    std::weak_ptr<ui::Button> attentionBtn_;
    std::weak_ptr<ui::Button> mapBtn_;
    std::weak_ptr<ui::Button> allPositionBtn_;
};
