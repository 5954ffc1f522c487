#pragma once

#include <cstdint>
#include <memory>

namespace ui {

class Image;

// An RGBA colour with components in 0...1, or a pattern of an image.
struct Color {
    double red = 0, green = 0, blue = 0, alpha = 1;
    std::shared_ptr<const Image> pattern;

    static Color rgb(double r, double g, double b, double a = 1) { return Color{r, g, b, a, nullptr}; }
    // Components 0...255, as the app writes its colours.
    static Color rgb255(int r, int g, int b, double a = 1) { return rgb(r / 255.0, g / 255.0, b / 255.0, a); }
    // 0xRRGGBB.
    static Color hex(uint32_t rgbValue, double a = 1) {
        return rgb255((rgbValue >> 16) & 0xff, (rgbValue >> 8) & 0xff, rgbValue & 0xff, a);
    }
    static Color white(double w = 1, double a = 1) { return rgb(w, w, w, a); }
    static Color black() { return rgb(0, 0, 0); }
    static Color clear() { return rgb(0, 0, 0, 0); }
    static Color gray() { return white(0.5); }
    static Color lightGray() { return white(2.0 / 3); }
    static Color darkGray() { return white(1.0 / 3); }
    // The background of grouped tables, also the separators of some of the app's tables.
    static Color groupTableViewBackground() { return rgb255(239, 239, 244); }
    static Color red_() { return rgb(1, 0, 0); }
    static Color blue_() { return rgb(0, 0, 1); }
    static Color withPattern(std::shared_ptr<const Image> image) {
        return Color{0, 0, 0, 1, std::move(image)};
    }

    Color withAlpha(double a) const {
        Color c = *this;
        c.alpha = a;
        return c;
    }
    bool isClear() const { return !pattern && alpha <= 0; }
    friend bool operator==(const Color& l, const Color& r) {
        return l.red == r.red && l.green == r.green && l.blue == r.blue && l.alpha == r.alpha &&
               l.pattern == r.pattern;
    }
};

}  // namespace ui
