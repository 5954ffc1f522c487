#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Geometry.h"

namespace ui {

class AttributedString;
class Font;
class Image;
struct Color;

// What a drawing drew, op by op, without drawing a pixel: a canvas made over a recording
// (Canvas(DisplayRecording&)) writes each op here with the transform, the clip and the
// transparency groups it was drawn in, and the part of the device it can touch (whole pixels).
// Two recordings of the same device tell where their drawings differ (damageBetween), so that a
// window paints only there, and nothing when nothing changed.
//
// An op is known by its content: numbers, text and its attributes by value; pictures and
// laid-out text by the object drawn, which the recording holds, so that an address names one
// object for as long as the recording lives (pictures and layouts do not change once made).
// Single-threaded, like the drawing it records.
class DisplayRecording {
  public:
    // device: the pixels drawn into (a drawing cannot reach past them).
    explicit DisplayRecording(Rect device);
    ~DisplayRecording();
    DisplayRecording(DisplayRecording&&) noexcept;
    DisplayRecording& operator=(DisplayRecording&&) noexcept;

    // The drawing state, as a cairo context keeps it.
    void save();
    void restore();
    // t applies before the current transform (cairo_transform).
    void transform(const AffineTransform& t);
    void clip(const Rect& rect, double cornerRadius);
    const AffineTransform& currentTransform() const;
    // The clip's extents, on the device.
    Rect deviceClip() const;
    // Ops between these are composited together, then with alpha.
    void beginGroup(double alpha);
    void endGroup();

    // The content of one op, as its canvas method writes it.
    class Op {
      public:
        Op& number(double value);
        Op& point(Point p);
        Op& rect(const Rect& r);
        Op& color(const Color& c);
        Op& font(const Font& f);
        Op& text(std::string_view bytes);
        // The attributes that show, of the text's first `bytes` bytes.
        Op& attributed(const AttributedString& text, size_t bytes);
        Op& image(const Image& image);
        // An object that does not change once made, held by the recording.
        Op& object(std::shared_ptr<const void> object);
        // An object the recording cannot hold: the op differs from every other.
        Op& unknownObject();

      private:
        friend class DisplayRecording;
        explicit Op(DisplayRecording& recording) : recording_(recording) {}
        DisplayRecording& recording_;
        size_t offset_ = 0;  // where the op's content starts in the recording's
    };
    // An op of a kind (the canvas method's), touching userBounds (current user space) within the
    // clip; nullopt: anywhere in the clip. Fill in its content, then add it, before the next op
    // begins.
    Op begin(uint8_t kind);
    void add(Op& op, std::optional<Rect> userBounds);

    size_t size() const;
    // What the device pixels of an op may be: its bounds, whole pixels.
    Rect deviceBoundsOf(size_t index) const;

  private:
    friend std::vector<Rect> damageBetween(const DisplayRecording& before, const DisplayRecording& after);
    struct Chain;
    struct State;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The device pixels whose drawing differs between two recordings of one device, as a few
// rectangles of whole pixels (none when the drawings are the same): where an op was added, left
// out, changed, or drawn in another order among the ops it may cover. What lies outside them is
// drawn by the same ops in the same order in both.
std::vector<Rect> damageBetween(const DisplayRecording& before, const DisplayRecording& after);

}  // namespace ui
