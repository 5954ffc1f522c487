#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace ui {
class ActivityIndicatorView;
}

// The spinner above the first message while the user pulls down for older history.
class VXConversationCollectionViewHeader : public ui::View {
  public:
    explicit VXConversationCollectionViewHeader(ui::Rect frame = {});
    std::string className() const override { return "VXConversationCollectionViewHeader"; }

    [[nodiscard]] const std::shared_ptr<ui::ActivityIndicatorView>& indicatorView() const {
        return indicatorView_;
    }
    // Starts the spinner unless it runs; stops it only when it runs.
    void startAnimating();
    void stopAnimating();

  private:
    std::shared_ptr<ui::ActivityIndicatorView> indicatorView_;
};
