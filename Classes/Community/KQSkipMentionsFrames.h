#pragma once

#include <memory>

#include "platform/ui/Geometry.h"

struct KQSkipMentionsModel;
namespace ui {
class AttributedString;
}

// Where the parts of a mention message's row go, and the row's height, computed once when
// the record is set. An empty text has no height: the status view starts 10 points under the
// header.
class KQSkipMentionsFrames {
  public:
    [[nodiscard]] const std::shared_ptr<KQSkipMentionsModel>& model() const { return model_; }
    // Stores the record and lays the row out.
    void setModel(std::shared_ptr<KQSkipMentionsModel> model);

    // The size a message text takes, wrapped within width, unlimited in height.
    [[nodiscard]] static ui::Size measuredMessageText(const ui::AttributedString& text, double width);

    ui::Rect headerViewF;
    ui::Rect commentF;
    ui::Rect statusViewF;
    double cellH = 0;

  private:
    std::shared_ptr<KQSkipMentionsModel> model_;
};
