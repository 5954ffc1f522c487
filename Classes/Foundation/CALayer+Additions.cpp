/*
 * Derives a corner radius from the view's height at the time of the call, so a later resize needs
 * another call, and sets border and shadow colours directly.
 */
#include "Classes/Foundation/CALayer+Additions.h"

#include "platform/ui/View.h"

namespace Additions {

void setCornerRadiusWithSelfHeight(ui::View& view, double number) {
    view.layer().cornerRadius = view.bounds().height() * number;
}

void setBorderColorFromUIColor(ui::Layer& layer, const ui::Color& color) {
    layer.borderColor = color;
}

void setShadowColorFromUIColor(ui::Layer& layer, const ui::Color& color) {
    layer.shadowColor = color;
}

}  // namespace Additions
