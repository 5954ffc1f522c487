#pragma once

// Internal to platform/ui: the Pango context every measurement and drawing shares.

#include <pango/pangocairo.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Color.h"

namespace ui::pango {

// The calling thread's context: a fixed font map at 72 dpi, unhinted metrics, so one
// point is one device unit and numbers are the same on every machine.
PangoContext* context();
// The same, read in one direction: paragraphs without a strong character take it, and a layout
// that does not find its direction in its text (pango_layout_set_auto_dir FALSE) reads all of it
// in that direction, as a piece of a paragraph laid out on its own reads in its paragraph's.
PangoContext* leftToRightContext();
PangoContext* rightToLeftContext();
PangoFontDescription* description(const Font& font);  // cached, do not free

// Valid UTF-8 with the same UTF-16 indexing (each malformed byte becomes "?").
std::string sanitize(std::string_view text);

// A text as Pango lays it out in pieces: made valid UTF-8 (sanitize), with its runs' attributes
// as spans of its bytes. Keeps pointers into the attributed string it was made from, which must
// outlive it.
class PieceText {
  public:
    // The first `bytes` bytes of text (a cut at a character's start), with the runs over them.
    PieceText(const AttributedString& text, size_t bytes);
    explicit PieceText(std::string_view text);
    PieceText(const PieceText&) = delete;
    PieceText& operator=(const PieceText&) = delete;

    const std::string& text() const { return text_; }
    // Fills layout with the bytes [from, to) of the text, the default font, the attributes of
    // the runs over them and the text's line spacing. A suffix follows them in the attributes of
    // the run over their last character.
    void apply(PangoLayout* layout, size_t from, size_t to, const Font& defaultFont,
               std::string_view suffix = {}) const;

  private:
    struct Span {
        size_t start = 0, end = 0;
        const TextAttributes* attributes = nullptr;
    };
    std::string text_;
    std::vector<Span> spans_;  // ascending, apart
    int spacing_ = 0;          // Pango units
};

// Fills layout with the whole of a plain text in one font.
void apply(PangoLayout* layout, const std::string& text, const Font& font);
void setWrap(PangoLayout* layout, double width, LineBreakMode mode);
// After setWrap: when a run kept together is wider than the width and so reaches past it, the
// text wraps as if no run were kept together.
void fitRunsKeptTogether(PangoLayout* layout, double width);

inline double toPoints(int pangoUnits) { return double(pangoUnits) / PANGO_SCALE; }

}  // namespace ui::pango
