#pragma once

namespace ui {
class View;
struct Color;
struct Layer;
}  // namespace ui

// Layer helpers. A layer's bounds are its view's, so the corner radius is set through the
// view.
namespace Additions {

// Corner radius = the bounds' height x number: 0.5 turns a square into a circle.
void setCornerRadiusWithSelfHeight(ui::View& view, double number);
void setBorderColorFromUIColor(ui::Layer& layer, const ui::Color& color);
void setShadowColorFromUIColor(ui::Layer& layer, const ui::Color& color);

}  // namespace Additions
