#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/Font.h"

namespace ui {

class Image;

// Equal-width segments with a title or an image each; a tap on a segment selects it and
// sends value-changed (a momentary control selects nothing and sends it every time).
class SegmentedControl : public Control {
  public:
    static constexpr int kNoSegment = -1;

    explicit SegmentedControl(std::vector<std::string> titles = {}, Rect frame = {});
    std::string className() const override { return "SegmentedControl"; }

    int numberOfSegments() const { return int(segments_.size()); }
    int selectedSegmentIndex() const { return selected_; }
    // Out of range: no segment. Sends nothing, as on the phone.
    void setSelectedSegmentIndex(int index);
    void insertSegmentWithTitle(const std::string& title, int index, bool animated = false);
    void insertSegmentWithImage(std::shared_ptr<const Image> image, int index, bool animated = false);
    void removeSegmentAtIndex(int index, bool animated = false);
    void removeAllSegments();
    std::string titleForSegmentAtIndex(int index) const;
    void setTitle(const std::string& title, int index);
    std::shared_ptr<const Image> imageForSegmentAtIndex(int index) const;
    void setImage(std::shared_ptr<const Image> image, int index);
    bool isEnabledForSegmentAtIndex(int index) const;
    void setEnabledForSegmentAtIndex(bool enabled, int index);
    bool momentary = false;
    Font font = Font::systemFont(13);

    Rect rectForSegmentAtIndex(int index) const;
    void endTracking(const Touch& touch) override;
    void draw(Canvas& canvas, const Rect& rect) const override;

  private:
    struct Segment {
        std::string title;
        std::shared_ptr<const Image> image;
        bool enabled = true;
    };
    std::vector<Segment> segments_;
    int selected_ = kNoSegment;
};

}  // namespace ui
