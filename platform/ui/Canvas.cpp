#include "platform/ui/Canvas.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/ui/DisplayRecording.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLayout.h"

namespace ui {
namespace {

cairo_t* C(void* p) { return static_cast<cairo_t*>(p); }

// A cairo surface over an image's pixels (read only; cairo does not write to a source).
cairo_surface_t* surfaceOf(const Image& image) {
    auto* data = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image.pixels().data()));
    return cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, image.pixelWidth(), image.pixelHeight(),
                                               image.pixelWidth() * 4);
}

// Draws the source rectangle src (points of the image) into dst.
void drawPart(cairo_t* cr, cairo_surface_t* surface, double scale, const Rect& src, const Rect& dst, double alpha) {
    if (src.width() <= 0 || src.height() <= 0 || dst.width() <= 0 || dst.height() <= 0) return;
    cairo_save(cr);
    cairo_rectangle(cr, dst.x(), dst.y(), dst.width(), dst.height());
    cairo_clip(cr);
    cairo_translate(cr, dst.x(), dst.y());
    cairo_scale(cr, dst.width() / (src.width() * scale), dst.height() / (src.height() * scale));
    cairo_set_source_surface(cr, surface, -src.x() * scale, -src.y() * scale);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

// The kinds of ops a recording tells apart.
enum RecordedOp : uint8_t {
    kFill = 1,
    kPolygon,
    kStroke,
    kEllipse,
    kEllipseStroke,
    kLine,
    kRadialGradient,
    kImage,
    kLayout,
    kLayoutInRect,
    kAttributedText,
};

}  // namespace

Canvas::Canvas(void* cairoContext) : cr_(cairoContext) {}

Canvas::Canvas(DisplayRecording& recording) : recording_(&recording) {}

Canvas Canvas::onSameTarget() const {
    return recording_ ? Canvas(*recording_) : Canvas(cr_);
}

void Canvas::save() {
    if (recording_) return recording_->save();
    cairo_save(C(cr_));
}

void Canvas::restore() {
    if (recording_) return recording_->restore();
    cairo_restore(C(cr_));
}

void Canvas::translate(double dx, double dy) {
    if (recording_) return recording_->transform(AffineTransform::translation(dx, dy));
    cairo_translate(C(cr_), dx, dy);
}

Rect Canvas::clipBounds() const {
    if (recording_) {
        const Rect device = recording_->deviceClip();
        const AffineTransform back = recording_->currentTransform().inverted();
        const Point corners[] = {back.apply({device.minX(), device.minY()}), back.apply({device.maxX(), device.minY()}),
                                 back.apply({device.minX(), device.maxY()}), back.apply({device.maxX(), device.maxY()})};
        double x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
        for (const Point& p : corners) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        return Rect::make(x0, y0, x1 - x0, y1 - y0);
    }
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(C(cr_), &x1, &y1, &x2, &y2);
    return Rect::make(x1, y1, x2 - x1, y2 - y1);
}

double Canvas::deviceScale() const {
    if (recording_) {
        const AffineTransform& t = recording_->currentTransform();
        return std::hypot(t.a, t.b);
    }
    cairo_matrix_t matrix;
    cairo_get_matrix(C(cr_), &matrix);
    return std::hypot(matrix.xx, matrix.yx);
}

void Canvas::beginTransparencyGroup(double alpha) {
    groupAlphas_.push_back(alpha);
    if (recording_) return recording_->beginGroup(alpha);
    cairo_push_group(C(cr_));
}

void Canvas::endTransparencyGroup() {
    if (groupAlphas_.empty()) return;
    const double alpha = groupAlphas_.back();
    groupAlphas_.pop_back();
    if (recording_) return recording_->endGroup();
    cairo_pop_group_to_source(C(cr_));
    cairo_paint_with_alpha(C(cr_), alpha);
}

void Canvas::concat(const AffineTransform& t) {
    if (recording_) return recording_->transform(t);
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(C(cr_), &m);
}

void Canvas::setColor(const Color& color) {
    if (color.pattern && color.pattern->pixelWidth() > 0) {
        cairo_surface_t* s = surfaceOf(*color.pattern);
        cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
        cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
        cairo_matrix_t m;
        cairo_matrix_init_scale(&m, color.pattern->scale(), color.pattern->scale());
        cairo_pattern_set_matrix(p, &m);
        cairo_set_source(C(cr_), p);
        cairo_pattern_destroy(p);
        cairo_surface_destroy(s);
        return;
    }
    cairo_set_source_rgba(C(cr_), color.red, color.green, color.blue, color.alpha);
}

void Canvas::roundedRectPath(const Rect& r, double radius) {
    radius = std::min({radius, r.width() / 2, r.height() / 2});
    cairo_t* cr = C(cr_);
    cairo_new_sub_path(cr);
    if (radius <= 0) {
        cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
        return;
    }
    cairo_arc(cr, r.maxX() - radius, r.minY() + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, r.maxX() - radius, r.maxY() - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, r.minX() + radius, r.maxY() - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, r.minX() + radius, r.minY() + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void Canvas::clipToRect(const Rect& rect) {
    if (recording_) return recording_->clip(rect, 0);
    cairo_rectangle(C(cr_), rect.x(), rect.y(), rect.width(), rect.height());
    cairo_clip(C(cr_));
}

void Canvas::clipToRoundedRect(const Rect& rect, double radius) {
    if (recording_) return recording_->clip(rect, radius);
    roundedRectPath(rect, radius);
    cairo_clip(C(cr_));
}

void Canvas::fillRect(const Rect& rect, const Color& color) { fillRoundedRect(rect, 0, color); }

void Canvas::fillRoundedRect(const Rect& rect, double radius, const Color& color) {
    if (recording_)
        return recording_->add(recording_->begin(kFill).rect(rect).number(radius).color(color), rect);
    roundedRectPath(rect, radius);
    setColor(color);
    cairo_fill(C(cr_));
}

void Canvas::fillPolygon(const std::vector<Point>& points, const Color& color) {
    if (points.size() < 3) return;
    if (recording_) {
        auto op = recording_->begin(kPolygon);
        double x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
        for (const Point& p : points) {
            op.point(p);
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        return recording_->add(op.color(color), Rect::make(x0, y0, x1 - x0, y1 - y0));
    }
    cairo_new_path(C(cr_));
    cairo_move_to(C(cr_), points.front().x, points.front().y);
    for (size_t i = 1; i < points.size(); ++i) cairo_line_to(C(cr_), points[i].x, points[i].y);
    cairo_close_path(C(cr_));
    setColor(color);
    cairo_fill(C(cr_));
}

void Canvas::strokeRect(const Rect& rect, const Color& color, double width) { strokeRoundedRect(rect, 0, color, width); }

void Canvas::strokeRoundedRect(const Rect& rect, double radius, const Color& color, double width) {
    if (recording_)
        return recording_->add(recording_->begin(kStroke).rect(rect).number(radius).color(color).number(width), rect);
    // The border lies inside the bounds, as a layer's border does.
    roundedRectPath(rect.insetBy(width / 2, width / 2), std::max(0.0, radius - width / 2));
    setColor(color);
    cairo_set_line_width(C(cr_), width);
    cairo_stroke(C(cr_));
}

void Canvas::ellipsePath(const Rect& r) {
    // The path keeps its shape after the scale is restored, so a stroke stays even.
    cairo_t* cr = C(cr_);
    cairo_save(cr);
    cairo_translate(cr, r.midX(), r.midY());
    cairo_scale(cr, r.width() / 2, r.height() / 2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

void Canvas::fillEllipse(const Rect& r, const Color& color) {
    if (recording_) return recording_->add(recording_->begin(kEllipse).rect(r).color(color), r);
    ellipsePath(r);
    setColor(color);
    cairo_fill(C(cr_));
}

void Canvas::strokeEllipse(const Rect& r, const Color& color, double width) {
    if (recording_)
        return recording_->add(recording_->begin(kEllipseStroke).rect(r).color(color).number(width),
                               r.insetBy(-width / 2, -width / 2));
    cairo_t* cr = C(cr_);
    ellipsePath(r);
    setColor(color);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void Canvas::drawLine(Point from, Point to, const Color& color, double width) {
    if (recording_) {
        const Rect line = Rect::make(std::min(from.x, to.x), std::min(from.y, to.y), std::abs(to.x - from.x),
                                     std::abs(to.y - from.y));
        return recording_->add(recording_->begin(kLine).point(from).point(to).color(color).number(width),
                               line.insetBy(-width / 2, -width / 2));
    }
    cairo_t* cr = C(cr_);
    cairo_move_to(cr, from.x, from.y);
    cairo_line_to(cr, to.x, to.y);
    setColor(color);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void Canvas::fillRadialGradient(Point center, double radius, const Color& inner, const Color& outer) {
    if (recording_)
        return recording_->add(
            recording_->begin(kRadialGradient).point(center).number(radius).color(inner).color(outer),
            Rect::make(center.x - radius, center.y - radius, 2 * radius, 2 * radius));
    cairo_pattern_t* p = cairo_pattern_create_radial(center.x, center.y, 0, center.x, center.y, radius);
    cairo_pattern_add_color_stop_rgba(p, 0, inner.red, inner.green, inner.blue, inner.alpha);
    cairo_pattern_add_color_stop_rgba(p, 1, outer.red, outer.green, outer.blue, outer.alpha);
    cairo_set_source(C(cr_), p);
    cairo_arc(C(cr_), center.x, center.y, radius, 0, 2 * M_PI);
    cairo_fill(C(cr_));
    cairo_pattern_destroy(p);
}

void Canvas::drawImage(const Image& image, const Rect& rect, ContentMode mode, double alpha) {
    if (image.pixelWidth() <= 0 || rect.isEmpty()) return;
    if (recording_) {
        // Drawn within rect (a stretched picture's parts within a point around it).
        const Rect reach = image.isResizable() ? rect.insetBy(-1, -1) : rect;
        return recording_->add(
            recording_->begin(kImage).image(image).rect(rect).number(double(mode)).number(alpha), reach);
    }
    cairo_t* cr = C(cr_);
    cairo_surface_t* surface = surfaceOf(image);
    const Size s = image.size();
    const Rect whole = Rect::make(0, 0, s.width, s.height);
    if (image.isResizable()) {
        // Nine parts: corners kept, edges and middle stretched. Caps that meet leave the
        // middle one pixel wide, as the phone stretches the pixel where they meet.
        const EdgeInsets c = image.capInsets();
        const double pixel = 1 / image.scale();
        const auto middle = [pixel](double from, double to, double size) {
            if (to - from >= pixel || size < pixel) return std::pair{from, to};
            const double start = std::clamp(from, 0.0, size - pixel);
            return std::pair{start, start + pixel};
        };
        // A rect narrower (or lower) than both caps together shrinks them in proportion: drawn at
        // full size they would overlap, and a round badge became a notched square.
        const auto capScale = [](double caps, double length) { return caps > length ? length / caps : 1.0; };
        const double sx = capScale(c.left + c.right, rect.width());
        const double sy = capScale(c.top + c.bottom, rect.height());
        const auto [x1, x2] = middle(c.left, s.width - c.right, s.width);
        const auto [y1, y2] = middle(c.top, s.height - c.bottom, s.height);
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
        cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
            {
                const double x0 = i == 1 ? xsMiddle[0] : xs[i], x1e = i == 1 ? xsMiddle[1] : xs[i + 1];
                const double y0 = j == 1 ? ysMiddle[0] : ys[j], y1e = j == 1 ? ysMiddle[1] : ys[j + 1];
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
            const double fx = rect.width() / s.width, fy = rect.height() / s.height;
            const double f = mode == ContentMode::ScaleAspectFit ? std::min(fx, fy) : std::max(fx, fy);
            dst = Rect::make(rect.midX() - s.width * f / 2, rect.midY() - s.height * f / 2, s.width * f, s.height * f);
            break;
        }
        case ContentMode::Center: dst = Rect::make(rect.midX() - s.width / 2, rect.midY() - s.height / 2, s.width, s.height); break;
        case ContentMode::Top: dst = Rect::make(rect.midX() - s.width / 2, rect.y(), s.width, s.height); break;
        case ContentMode::Bottom: dst = Rect::make(rect.midX() - s.width / 2, rect.maxY() - s.height, s.width, s.height); break;
        case ContentMode::Left: dst = Rect::make(rect.x(), rect.midY() - s.height / 2, s.width, s.height); break;
        case ContentMode::Right: dst = Rect::make(rect.maxX() - s.width, rect.midY() - s.height / 2, s.width, s.height); break;
        default: break;
    }
    cairo_save(cr);
    cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), rect.height());
    cairo_clip(cr);
    drawPart(cr, surface, image.scale(), whole, dst, alpha);
    cairo_restore(cr);
    cairo_surface_destroy(surface);
}

void Canvas::setShadow(Size offset, double blur, const Color& color) {
    shadow_ = true;
    shadowOffset_ = offset;
    shadowColor_ = color;
}

void Canvas::clearShadow() { shadow_ = false; }

void Canvas::drawLayout(const std::shared_ptr<const TextLayout>& layout, Point topLeft, const Color& defaultColor) {
    if (!layout) return;
    if (!recording_) return drawLayoutNow(*layout, topLeft, defaultColor);
    auto op = recording_->begin(kLayout);
    op.object(layout).point(topLeft).color(defaultColor).number(shadow_ ? 1 : 0);
    if (shadow_) op.number(shadowOffset_.width).number(shadowOffset_.height).color(shadowColor_);
    // The lines reach anywhere within the clip.
    recording_->add(op, std::nullopt);
}

void Canvas::drawLayout(const TextLayout& layout, Point topLeft, const Color& defaultColor) {
    if (recording_) return recording_->add(recording_->begin(kLayout).unknownObject(), std::nullopt);
    drawLayoutNow(layout, topLeft, defaultColor);
}

void Canvas::drawLayoutNow(const TextLayout& layout, Point topLeft, const Color& defaultColor) {
    if (shadow_) {
        setColor(shadowColor_);
        layout.draw(cr_, {topLeft.x + shadowOffset_.width, topLeft.y + shadowOffset_.height});
    }
    setColor(defaultColor);
    layout.draw(cr_, topLeft);
}

void Canvas::drawAttributedText(const AttributedString& text, const Rect& rect, const Font& defaultFont,
                                const Color& defaultColor, TextAlignment alignment, LineBreakMode mode,
                                int numberOfLines, bool centerVertically) {
    if (text.empty() || rect.width() <= 0) return;
    const Rect clip = rect.insetBy(-1, -1);
    if (recording_) {
        // What a layout takes of the text is all that can show.
        auto op = recording_->begin(kAttributedText);
        op.attributed(text, laidOutPart(text.string()).size()).rect(rect).font(defaultFont).color(defaultColor);
        op.number(double(alignment)).number(double(mode)).number(numberOfLines).number(centerVertically ? 1 : 0);
        op.number(shadow_ ? 1 : 0);
        if (shadow_) op.number(shadowOffset_.width).number(shadowOffset_.height).color(shadowColor_);
        return recording_->add(op, clip);
    }
    // Clipped away (a frame that paints a small part of the screen): nothing to lay out.
    if (!clipBounds().intersects(clip)) return;
    // As a label shows text taller than itself: the lines that fit, from the first.
    const TextLayout layout(text, rect.width(), defaultFont, size_t(std::max(0, numberOfLines)), mode,
                            alignment, rect.height());
    drawLayoutInRect(layout, rect, defaultColor, centerVertically);
}

void Canvas::drawLayoutInRect(const std::shared_ptr<const TextLayout>& layout, const Rect& rect,
                              const Color& defaultColor, bool centerVertically) {
    if (!layout) return;
    if (!recording_) return drawLayoutInRect(*layout, rect, defaultColor, centerVertically);
    auto op = recording_->begin(kLayoutInRect);
    op.object(layout).rect(rect).color(defaultColor).number(centerVertically ? 1 : 0).number(shadow_ ? 1 : 0);
    if (shadow_) op.number(shadowOffset_.width).number(shadowOffset_.height).color(shadowColor_);
    recording_->add(op, rect.insetBy(-1, -1));
}

void Canvas::drawLayoutInRect(const TextLayout& layout, const Rect& rect, const Color& defaultColor,
                              bool centerVertically) {
    const Rect clip = rect.insetBy(-1, -1);
    if (recording_) return recording_->add(recording_->begin(kLayoutInRect).unknownObject(), clip);
    // Clipped away (a frame that paints a small part of the screen): nothing to draw.
    if (!clipBounds().intersects(clip)) return;
    const Size s = layout.size();
    const double y = centerVertically ? rect.y() + (rect.height() - s.height) / 2 : rect.y();
    cairo_save(C(cr_));
    cairo_rectangle(C(cr_), clip.x(), clip.y(), clip.width(), clip.height());
    cairo_clip(C(cr_));
    drawLayoutNow(layout, {rect.x(), y}, defaultColor);
    cairo_restore(C(cr_));
}

void Canvas::drawText(const std::string& text, const Rect& rect, const Font& font, const Color& color,
                      TextAlignment alignment, LineBreakMode mode, int numberOfLines, bool centerVertically) {
    drawAttributedText(AttributedString(text), rect, font, color, alignment, mode, numberOfLines, centerVertically);
}

}  // namespace ui
