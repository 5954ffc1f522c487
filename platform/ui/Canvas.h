#pragma once

#include <string>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

namespace ui {

class Image;
class TextLayout;

// The drawing context a view draws into (over Cairo), in the view's bounds coordinates.
class Canvas {
public:
    // context: a cairo_t*; the canvas does not own it.
    explicit Canvas(void* cairoContext);

    void save();
    void restore();
    void translate(double dx, double dy);
    void concat(const AffineTransform& transform);
    void clipToRect(const Rect& rect);
    void clipToRoundedRect(const Rect& rect, double radius);

    void fillRect(const Rect& rect, const Color& color);
    void fillRoundedRect(const Rect& rect, double radius, const Color& color);
    void strokeRect(const Rect& rect, const Color& color, double width);
    void strokeRoundedRect(const Rect& rect, double radius, const Color& color, double width);
    void fillEllipse(const Rect& rect, const Color& color);
    // A closed polygon through the points (fewer than three fill nothing).
    void fillPolygon(const std::vector<Point>& points, const Color& color);
    void strokeEllipse(const Rect& rect, const Color& color, double width);
    void drawLine(Point from, Point to, const Color& color, double width);
    void fillRadialGradient(Point center, double radius, const Color& inner, const Color& outer);

    // Draws image into rect by mode; a resizable image stretches its middle.
    void drawImage(const Image& image, const Rect& rect, ContentMode mode = ContentMode::ScaleToFill, double alpha = 1);

    // Text in a rectangle, centred vertically like a label's text.
    void drawText(const std::string& text, const Rect& rect, const Font& font, const Color& color,
                  TextAlignment alignment = TextAlignment::Left, LineBreakMode mode = LineBreakMode::TruncatingTail,
                  int numberOfLines = 1, bool centerVertically = true);
    void drawAttributedText(const AttributedString& text, const Rect& rect, const Font& defaultFont,
                            const Color& defaultColor, TextAlignment alignment, LineBreakMode mode, int numberOfLines,
                            bool centerVertically = true);
    void drawLayout(const TextLayout& layout, Point topLeft, const Color& defaultColor);
    // A layout in a rectangle as drawAttributedText places it: at its top or centred vertically,
    // clipped to the rectangle and a point around it.
    void drawLayoutInRect(const TextLayout& layout, const Rect& rect, const Color& defaultColor,
                          bool centerVertically = true);
    void setShadow(Size offset, double blur, const Color& color);  // for the next text draws
    void clearShadow();

    void* native() const { return cr_; }

private:
    void setColor(const Color& color);
    void roundedRectPath(const Rect& rect, double radius);
    void ellipsePath(const Rect& rect);
    void* cr_;
    bool shadow_ = false;
    Size shadowOffset_;
    Color shadowColor_;
};

}  // namespace ui
