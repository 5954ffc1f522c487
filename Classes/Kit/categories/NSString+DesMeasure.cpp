/*
 * Measures text through ui::boundingSize. The height is left open with the largest double, and the
 * overload without a width passes the same value as its width limit.
 */
#include "Classes/Kit/categories/NSString+DesMeasure.h"

#include <limits>

#include "platform/ui/TextLayout.h"

namespace Des {

ui::Size sizeWithFont(const std::string& text, const ui::Font& font, double maxW) {
    return ui::boundingSize(text, font, {maxW, std::numeric_limits<double>::max()},
                            ui::StringDrawingUsesLineFragmentOrigin);
}

ui::Size sizeWithFont(const std::string& text, const ui::Font& font) {
    return sizeWithFont(text, font, std::numeric_limits<double>::max());
}

}  // namespace Des
