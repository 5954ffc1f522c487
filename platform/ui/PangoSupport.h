#pragma once

// Internal to platform/ui: the Pango context every measurement and drawing shares.

#include <pango/pangocairo.h>

#include <string>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Color.h"

namespace ui::pango {

// The calling thread's context: a fixed font map at 72 dpi, unhinted metrics, so one
// point is one device unit and numbers are the same on every machine.
PangoContext* context();
PangoFontDescription* description(const Font& font);  // cached, do not free

// Valid UTF-8 with the same UTF-16 indexing (each malformed byte becomes "?").
std::string sanitize(std::string_view text);

// Fills layout with text and its attributes.
void apply(PangoLayout* layout, const AttributedString& text, const Font& defaultFont);
void apply(PangoLayout* layout, const std::string& text, const Font& font);
void setWrap(PangoLayout* layout, double width, LineBreakMode mode);
// After setWrap: when a run kept together is wider than the width and so reaches past it, the
// text wraps as if no run were kept together.
void fitRunsKeptTogether(PangoLayout* layout, double width);

inline double toPoints(int pangoUnits) { return double(pangoUnits) / PANGO_SCALE; }

}  // namespace ui::pango
