#pragma once

#include <string>

namespace ui {

// A font: a family, a weight and a point size. Metrics and measurements come from Pango
// with one fixed font ("WenQuanYi Micro Hei"), unhinted, so that every machine of this
// kind gives the same numbers.
class Font {
public:
    static Font systemFont(double size);
    static Font boldSystemFont(double size);
    static Font fontWithName(const std::string& family, double size);
    static double systemFontSize() { return 17; }
    static double smallSystemFontSize() { return 12; }
    static double labelFontSize() { return 17; }
    static double buttonFontSize() { return 18; }
    // The dynamic-type styles the app uses.
    static Font headline() { return boldSystemFont(17); }
    static Font subheadline() { return systemFont(15); }

    Font() : Font(systemFont(17)) {}

    const std::string& familyName() const { return family_; }
    double pointSize() const { return size_; }
    bool isBold() const { return bold_; }
    Font withSize(double size) const;

    double ascender() const;
    double descender() const;  // negative, as the phone reports it
    double lineHeight() const;
    double leading() const;
    double xHeight() const;
    double capHeight() const;

    // A Pango font description string ("WenQuanYi Micro Hei Bold 17px").
    std::string description() const;

    friend bool operator==(const Font& a, const Font& b) {
        return a.family_ == b.family_ && a.size_ == b.size_ && a.bold_ == b.bold_;
    }

private:
    Font(std::string family, double size, bool bold) : family_(std::move(family)), size_(size), bold_(bold) {}
    struct Metrics;
    const Metrics& metrics() const;

    std::string family_;
    double size_ = 17;
    bool bold_ = false;
};

}  // namespace ui
