#pragma once

// Internal to platform/ui: the fonts of laid-out pages, shared by the renderer, which measures
// text with them, and the app, which draws it with the very same.

#include <pango/pango.h>

#include <string_view>

#include "platform/ui/PageDisplayList.h"

namespace ui::pagefonts {

// The family of a page's font-family list (names separated by commas, quoted or not): its first
// generic family, the app's font when it names none. One pass over the list, whatever its length.
[[nodiscard]] PageFontFamily familyOf(std::string_view names);

// A new description (the caller frees it): the family with the app's font behind it for the
// characters it lacks. size in points.
[[nodiscard]] PangoFontDescription* newDescription(PageFontFamily family, int size, int weight, bool italic);

}  // namespace ui::pagefonts
