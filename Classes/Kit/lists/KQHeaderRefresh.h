#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/ui/RefreshHeader.h"

// The pull-to-refresh header of every list: the platform's header with the app's three
// animation frames in every state. While the list is pulled the frames follow the pull;
// while it refreshes they cycle. The state texts stay the platform's.
class KQHeaderRefresh : public ui::RefreshHeader {
  public:
    using Images = std::vector<std::shared_ptr<const ui::Image>>;
    // One cycle through the frames takes this long per frame.
    static constexpr double kFrameDuration = 0.1;

    explicit KQHeaderRefresh(Action action = nullptr);
    static std::shared_ptr<KQHeaderRefresh> make(Action action);
    std::string className() const override { return "KQHeaderRefresh"; }

    void setImages(Images images, ui::RefreshState state);
    [[nodiscard]] const Images& imagesForState(ui::RefreshState state) const;

    void beginRefreshing() override;
    void endRefreshing() override;
    void detach() override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

  private:
    void showFrames();

    std::map<ui::RefreshState, Images> stateImages_;
};
