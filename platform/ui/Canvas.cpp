/*
 * Turns the view system's drawing calls into Cairo calls on a borrowed context. The shape methods
 * follow one pattern: build a path, set the source with setColor, then fill or stroke, which also
 * clears the path for the next shape. Images are wrapped as temporary surfaces and go through
 * drawPart, once for a plain image and up to nine times for a resizable one. The text methods end
 * in drawLayout, which adds the shadow. Transforms and clips live in Cairo's state and are undone
 * by restore, while the shadow is held in the canvas itself.
 */
#include "platform/ui/Canvas.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/ui/Image.h"
#include "platform/ui/TextLayout.h"

namespace ui {
namespace {

// The header keeps the context as void* so that its users need not include Cairo; this cast brings
// the type back.
cairo_t* C(void* p) { return static_cast<cairo_t*>(p); }

// A cairo surface over an image's pixels (read only; cairo does not write to a source).
cairo_surface_t* surfaceOf(const Image& image) {
    // Cairo's function takes a non-const byte pointer, hence both casts.
    auto* data = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image.pixels().data()));
    // The surface borrows the pixels without copying, so the image has to stay alive while the
    // surface is in use. The stride is four bytes per pixel with no padding between rows.
    return cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, image.pixelWidth(), image.pixelHeight(),
                                               image.pixelWidth() * 4);
}

// Draws the source rectangle src (points of the image) into dst.
void drawPart(cairo_t* cr, cairo_surface_t* surface, double scale, const Rect& src, const Rect& dst, double alpha) {
    // Empty parts are normal here, as a zero cap or a squeezed middle gives one. Returning early
    // also avoids dividing by zero in the scale below.
    if (src.width() <= 0 || src.height() <= 0 || dst.width() <= 0 || dst.height() <= 0) return;
    cairo_save(cr);
    cairo_rectangle(cr, dst.x(), dst.y(), dst.width(), dst.height());
    cairo_clip(cr);
    cairo_translate(cr, dst.x(), dst.y());
    // After this one unit is one image pixel. With a source 10 points wide at scale 2 and a target
    // 30 wide, the factor is 30 / 20 = 1.5.
    cairo_scale(cr, dst.width() / (src.width() * scale), dst.height() / (src.height() * scale));
    // Shifts the surface so that the corner of src falls on the corner of dst: src.x of 5 at scale
    // 2 moves it 10 pixels to the left.
    cairo_set_source_surface(cr, surface, -src.x() * scale, -src.y() * scale);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    // Sampling past the surface's edge repeats the border pixels; otherwise the filter would blend
    // in transparency and fade the rim.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

}  // namespace

Canvas::Canvas(void* cairoContext) : cr_(cairoContext) {}

void Canvas::save() { cairo_save(C(cr_)); }
void Canvas::restore() { cairo_restore(C(cr_)); }
void Canvas::translate(double dx, double dy) { cairo_translate(C(cr_), dx, dy); }

void Canvas::concat(const AffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(C(cr_), &m);
}

void Canvas::setColor(const Color& color) {
    // A pattern image without pixels falls through to the plain colour components.
    if (color.pattern && color.pattern->pixelWidth() > 0) {
        cairo_surface_t* s = surfaceOf(*color.pattern);
        cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
        cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
        cairo_matrix_t m;
        // A pattern's matrix maps from drawing space to pattern space, so it multiplies by the
        // scale: a 40-pixel image at scale 2 repeats every 20 points.
        cairo_matrix_init_scale(&m, color.pattern->scale(), color.pattern->scale());
        cairo_pattern_set_matrix(p, &m);
        cairo_set_source(C(cr_), p);
        // The context holds its own reference to the pattern, and the pattern one to the surface,
        // so both local references can be dropped before painting.
        cairo_pattern_destroy(p);
        cairo_surface_destroy(s);
        return;
    }
    cairo_set_source_rgba(C(cr_), color.red, color.green, color.blue, color.alpha);
}

void Canvas::roundedRectPath(const Rect& r, double radius) {
    // Larger radii would make the corners overlap. A 100 by 20 rectangle asked for radius 50 gets
    // 10 and becomes a pill.
    radius = std::min({radius, r.width() / 2, r.height() / 2});
    cairo_t* cr = C(cr_);
    // Without a new sub-path, the first arc would be joined by a line to whatever current point
    // was left.
    cairo_new_sub_path(cr);
    if (radius <= 0) {
        cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
        return;
    }
    // With y pointing down the angles run clockwise, so the corners go top right, bottom right,
    // bottom left, top left. Cairo joins each arc to the previous one with a straight line, which
    // draws the sides, and closing the path adds the last.
    cairo_arc(cr, r.maxX() - radius, r.minY() + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, r.maxX() - radius, r.maxY() - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, r.minX() + radius, r.maxY() - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, r.minX() + radius, r.minY() + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void Canvas::clipToRect(const Rect& rect) {
    // A clip intersects the one already set, so it can just shrink the area; wrap it in save and
    // restore to get the old area back.
    cairo_rectangle(C(cr_), rect.x(), rect.y(), rect.width(), rect.height());
    cairo_clip(C(cr_));
}

void Canvas::clipToRoundedRect(const Rect& rect, double radius) {
    roundedRectPath(rect, radius);
    cairo_clip(C(cr_));
}

void Canvas::fillRect(const Rect& rect, const Color& color) { fillRoundedRect(rect, 0, color); }

void Canvas::fillRoundedRect(const Rect& rect, double radius, const Color& color) {
    roundedRectPath(rect, radius);
    setColor(color);
    cairo_fill(C(cr_));
}

void Canvas::fillPolygon(const std::vector<Point>& points, const Color& color) {
    // Also keeps front() below from being called on an empty list.
    if (points.size() < 3) return;
    cairo_new_path(C(cr_));
    cairo_move_to(C(cr_), points.front().x, points.front().y);
    for (size_t i = 1; i < points.size(); ++i) cairo_line_to(C(cr_), points[i].x, points[i].y);
    cairo_close_path(C(cr_));
    setColor(color);
    cairo_fill(C(cr_));
}

void Canvas::strokeRect(const Rect& rect, const Color& color, double width) { strokeRoundedRect(rect, 0, color, width); }

// For a 100 by 50 rectangle with width 4 and radius 10, the path is inset by 2 with radius 8. The
// stroke reaches 2 points to either side, so its outer edge meets the rectangle with radius 10.
// The maximum keeps the path's radius from going negative when the border is thick.
void Canvas::strokeRoundedRect(const Rect& rect, double radius, const Color& color, double width) {
    // The border lies inside the bounds, as a layer's border does.
    roundedRectPath(rect.insetBy(width / 2, width / 2), std::max(0.0, radius - width / 2));
    setColor(color);
    cairo_set_line_width(C(cr_), width);
    cairo_stroke(C(cr_));
}

void Canvas::ellipsePath(const Rect& r) {
    // The path keeps its shape after the scale is restored, so a stroke stays even.
    cairo_t* cr = C(cr_);
    // Cairo does not save the path with its state, so restoring undoes the scale and keeps the
    // ellipse. The path must have no current point on entry, or a line would lead from it to the
    // arc.
    cairo_save(cr);
    cairo_translate(cr, r.midX(), r.midY());
    cairo_scale(cr, r.width() / 2, r.height() / 2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

void Canvas::fillEllipse(const Rect& r, const Color& color) {
    ellipsePath(r);
    setColor(color);
    cairo_fill(C(cr_));
}

void Canvas::strokeEllipse(const Rect& r, const Color& color, double width) {
    cairo_t* cr = C(cr_);
    // The path follows the rectangle's edge itself, so half of the line width falls outside it,
    // unlike strokeRoundedRect.
    ellipsePath(r);
    setColor(color);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void Canvas::drawLine(Point from, Point to, const Color& color, double width) {
    cairo_t* cr = C(cr_);
    cairo_move_to(cr, from.x, from.y);
    cairo_line_to(cr, to.x, to.y);
    setColor(color);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void Canvas::fillRadialGradient(Point center, double radius, const Color& inner, const Color& outer) {
    // Both circles share the centre, the first with radius 0, so the colour runs evenly from inner
    // at the centre to outer at the rim.
    cairo_pattern_t* p = cairo_pattern_create_radial(center.x, center.y, 0, center.x, center.y, radius);
    cairo_pattern_add_color_stop_rgba(p, 0, inner.red, inner.green, inner.blue, inner.alpha);
    cairo_pattern_add_color_stop_rgba(p, 1, outer.red, outer.green, outer.blue, outer.alpha);
    cairo_set_source(C(cr_), p);
    // The arc bounds the fill. A radial gradient goes on with its last colour beyond the outer
    // circle, so a larger path would be painted with outer there.
    cairo_arc(C(cr_), center.x, center.y, radius, 0, 2 * M_PI);
    cairo_fill(C(cr_));
    cairo_pattern_destroy(p);
}

void Canvas::drawImage(const Image& image, const Rect& rect, ContentMode mode, double alpha) {
    // Checked before the surface is created, so this return has nothing to release; both later
    // exits destroy the surface.
    if (image.pixelWidth() <= 0 || rect.isEmpty()) return;
    cairo_t* cr = C(cr_);
    cairo_surface_t* surface = surfaceOf(image);
    const Size s = image.size();
    const Rect whole = Rect::make(0, 0, s.width, s.height);
    if (image.isResizable()) {
        // Nine parts: corners kept, edges and middle stretched. Caps that meet leave the
        // middle one pixel wide, as the phone stretches the pixel where they meet.
        const EdgeInsets c = image.capInsets();
        const double pixel = 1 / image.scale();
        // Takes the source span between two caps. For size 20, caps of 10 and 10 and a pixel of
        // 0.5, the span is empty and becomes 10 to 10.5. An image smaller than one pixel is left
        // as it is, which also keeps the clamp's upper limit from falling below zero.
        const auto middle = [pixel](double from, double to, double size) {
            if (to - from >= pixel || size < pixel) return std::pair{from, to};
            const double start = std::clamp(from, 0.0, size - pixel);
            return std::pair{start, start + pixel};
        };
        // A rect narrower (or lower) than both caps together shrinks them in proportion: drawn at
        // full size they would overlap, and a round badge became a notched square.
        const auto capScale = [](double caps, double length) { return caps > length ? length / caps : 1.0; };
        // Caps of 10 and 10 in a rect 15 wide give 0.75: each is drawn 7.5 wide and the middle has
        // no width, so drawPart skips it.
        const double sx = capScale(c.left + c.right, rect.width());
        const double sy = capScale(c.top + c.bottom, rect.height());
        const auto [x1, x2] = middle(c.left, s.width - c.right, s.width);
        const auto [y1, y2] = middle(c.top, s.height - c.bottom, s.height);
        // Cuts in the image, in points; xd and yd below are the matching cuts in the target. Part
        // i, j runs from cut i to i + 1 across and j to j + 1 down, except that the middle takes
        // its source from the widened span.
        const double xs[] = {0, c.left, s.width - c.right, s.width};
        const double ys[] = {0, c.top, s.height - c.bottom, s.height};
        const double xsMiddle[] = {x1, x2};
        const double ysMiddle[] = {y1, y2};
        const double xd[] = {rect.x(), rect.x() + c.left * sx, rect.maxX() - c.right * sx, rect.maxX()};
        const double yd[] = {rect.y(), rect.y() + c.top * sy, rect.maxY() - c.bottom * sy, rect.maxY()};
        // Parts meet at fractions of a pixel, where each covers only part of the pixel. Drawn one
        // over the other, the pixel keeps some of what lies behind: a light seam across the image.
        // Added together in a group the two shares make the whole pixel. The group's clip lies a
        // point outside the rect so that it does not soften the image's own edges.
        cairo_save(cr);
        const Rect group = rect.insetBy(-1, -1);
        cairo_rectangle(cr, group.x(), group.y(), group.width(), group.height());
        cairo_clip(cr);
        cairo_push_group(cr);
        // Set inside the group, so popping the group brings back the operator that was in force
        // before, and the finished image is painted with that one.
        cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
            {
                const double x0 = i == 1 ? xsMiddle[0] : xs[i], x1e = i == 1 ? xsMiddle[1] : xs[i + 1];
                const double y0 = j == 1 ? ysMiddle[0] : ys[j], y1e = j == 1 ? ysMiddle[1] : ys[j + 1];
                // Parts are drawn at full strength; alpha is applied once to the whole group
                // below, so the shared pixels still add up correctly.
                drawPart(cr, surface, image.scale(), Rect::make(x0, y0, x1e - x0, y1e - y0),
                         Rect::make(xd[i], yd[j], xd[i + 1] - xd[i], yd[j + 1] - yd[j]), 1);
            }
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
        cairo_surface_destroy(surface);
        return;
    }
    Rect dst = rect;
    switch (mode) {
        case ContentMode::ScaleAspectFit:
        case ContentMode::ScaleAspectFill: {
            // A 100 by 50 image in a 200 by 200 rect has factors 2 and 4. Fit takes 2 and draws
            // 200 by 100, centred with 50 points free above and below; fill takes 4 and draws 400
            // by 200, cut at the sides.
            const double fx = rect.width() / s.width, fy = rect.height() / s.height;
            const double f = mode == ContentMode::ScaleAspectFit ? std::min(fx, fy) : std::max(fx, fy);
            dst = Rect::make(rect.midX() - s.width * f / 2, rect.midY() - s.height * f / 2, s.width * f, s.height * f);
            break;
        }
        // This and the next four modes keep the image's own size in points and just choose where
        // it sits.
        case ContentMode::Center: dst = Rect::make(rect.midX() - s.width / 2, rect.midY() - s.height / 2, s.width, s.height); break;
        case ContentMode::Top: dst = Rect::make(rect.midX() - s.width / 2, rect.y(), s.width, s.height); break;
        case ContentMode::Bottom: dst = Rect::make(rect.midX() - s.width / 2, rect.maxY() - s.height, s.width, s.height); break;
        case ContentMode::Left: dst = Rect::make(rect.x(), rect.midY() - s.height / 2, s.width, s.height); break;
        case ContentMode::Right: dst = Rect::make(rect.maxX() - s.width, rect.midY() - s.height / 2, s.width, s.height); break;
        // Other modes keep dst equal to rect, which stretches the image to fill it.
        default: break;
    }
    cairo_save(cr);
    // drawPart clips to dst, which may be larger than rect, so this clip cuts off the overflow.
    cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), rect.height());
    cairo_clip(cr);
    drawPart(cr, surface, image.scale(), whole, dst, alpha);
    cairo_restore(cr);
    cairo_surface_destroy(surface);
}

void Canvas::setShadow(Size offset, double blur, const Color& color) {
    // These fields are not part of Cairo's state: restore() leaves the shadow on, and it applies
    // to each text draw until clearShadow.
    shadow_ = true;
    shadowOffset_ = offset;
    shadowColor_ = color;
}

void Canvas::clearShadow() { shadow_ = false; }

void Canvas::drawLayout(const TextLayout& layout, Point topLeft, const Color& defaultColor) {
    // The shadow is the same layout drawn first at an offset, so the text lies on top of it. An
    // offset of 0, 1 puts the copy one point lower.
    if (shadow_) {
        setColor(shadowColor_);
        layout.draw(cr_, {topLeft.x + shadowOffset_.width, topLeft.y + shadowOffset_.height});
    }
    // Set again because the shadow pass may have left its own colour as the source.
    setColor(defaultColor);
    layout.draw(cr_, topLeft);
}

void Canvas::drawAttributedText(const AttributedString& text, const Rect& rect, const Font& defaultFont,
                                const Color& defaultColor, TextAlignment alignment, LineBreakMode mode,
                                int numberOfLines, bool centerVertically) {
    if (text.empty() || rect.width() <= 0) return;
    // As a label shows text taller than itself: the lines that fit, from the first.
    const TextLayout layout(text, rect.width(), defaultFont, size_t(std::max(0, numberOfLines)), mode,
                            alignment, rect.height());
    drawLayoutInRect(layout, rect, defaultColor, centerVertically);
}

void Canvas::drawLayoutInRect(const TextLayout& layout, const Rect& rect, const Color& defaultColor,
                              bool centerVertically) {
    const Size s = layout.size();
    // A layout taller than the rect starts above it when centred: 40 points of text in 30 begin 5
    // points higher, and the clip cuts both ends.
    const double y = centerVertically ? rect.y() + (rect.height() - s.height) / 2 : rect.y();
    cairo_save(C(cr_));
    cairo_rectangle(C(cr_), rect.x() - 1, rect.y() - 1, rect.width() + 2, rect.height() + 2);
    cairo_clip(C(cr_));
    drawLayout(layout, {rect.x(), y}, defaultColor);
    cairo_restore(C(cr_));
}

void Canvas::drawText(const std::string& text, const Rect& rect, const Font& font, const Color& color,
                      TextAlignment alignment, LineBreakMode mode, int numberOfLines, bool centerVertically) {
    drawAttributedText(AttributedString(text), rect, font, color, alignment, mode, numberOfLines, centerVertically);
}

}  // namespace ui
