#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Kit/models/KQADModel.h"
#include "platform/ui/View.h"

namespace ui {
class ImageView;
}
class KQRotationTimer;

// The closable ad banner that screens lay over their content for an ad group: it asks the
// backend for the group's ads and, when there are any, shows them in turn every 3 seconds,
// calling `show` so that its screen makes room for it. A tap on the ad opens what the ad
// links to (KQADUtil); the close button calls `hide`, slides the banner up and removes it.
//
// The rotation holds the banner weakly (KQRotationTimer): a banner whose screen is popped
// stops rotating, closed or not. The blocks are the banner's own: capture the screen weakly.
class KQADView : public ui::View {
  public:
    static constexpr const char* kNibName = "KQADView";
    static constexpr double kAnimationDuration = 0.5;
    using Block = std::function<void()>;

    // The banner from its nib, 375 points wide at the height for that width.
    static std::shared_ptr<KQADView> newKQADView();
    // The banner's height for a width: the image keeps 12 points from the sides and 6 from
    // the top and bottom, at 0.171 of its width.
    static double heightWithWidth(double width);

    std::string className() const override { return "KQADView"; }

    // Keeps the four and asks for the group's ads; without ads nothing shows and `show` never
    // runs. Main thread.
    void adWithType(const std::string& type, const std::string& orderID, Block show, Block hide);

    // Actions of the nib: a tap on the image opens the current ad; the close button closes.
    void adClick();
    void x();

    [[nodiscard]] std::shared_ptr<ui::View> adView() const { return adView_.lock(); }
    // Its tag is the index in data() of the ad it shows (-1 before the first).
    [[nodiscard]] std::shared_ptr<ui::ImageView> adImg() const { return adImg_.lock(); }
    [[nodiscard]] const std::vector<KQADModel>& data() const { return data_; }
    [[nodiscard]] const std::string& type() const { return type_; }
    [[nodiscard]] const std::string& orderID() const { return orderID_; }
    // From adWithType until its answer (or failure) has been dealt with.
    [[nodiscard]] bool isLoading() const;
    [[nodiscard]] bool isRotating() const;

    KQADView();
    ~KQADView() override;

  private:
    static std::shared_ptr<ui::View> fromNib();
    void loadAds();
    void beginAD();
    void changeAD();
    void endAD();

    std::weak_ptr<ui::View> adView_;
    std::weak_ptr<ui::ImageView> adImg_;
    std::vector<KQADModel> data_;
    std::unique_ptr<KQRotationTimer> timer_;
    Block show_;
    Block hide_;
    std::string type_;
    std::string orderID_;
};
