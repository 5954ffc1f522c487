/*
 * Reads and changes single parts of a view's placement. The frame setters copy the whole frame,
 * replace one part and hand the copy back through setFrame, so the view gets one complete
 * rectangle; the centre setters do the same with center and setCenter. Nothing is stored here, so
 * each getter reflects the view's state at the time of the call.
 */
#include "Classes/Kit/categories/UIView+Extension.h"

#include "platform/ui/View.h"

namespace Extension {

double x(const ui::View& view) {
    return view.frame().origin.x;
}

void setX(ui::View& view, double x) {
    ui::Rect frame = view.frame();
    frame.origin.x = x;
    view.setFrame(frame);
}

double y(const ui::View& view) {
    return view.frame().origin.y;
}

void setY(ui::View& view, double y) {
    ui::Rect frame = view.frame();
    frame.origin.y = y;
    view.setFrame(frame);
}

double width(const ui::View& view) {
    return view.frame().size.width;
}

void setWidth(ui::View& view, double width) {
    ui::Rect frame = view.frame();
    // The origin stays, so the right edge moves: with x 10 and width 100, a new width of 50 brings
    // it from 110 to 60.
    frame.size.width = width;
    view.setFrame(frame);
}

double height(const ui::View& view) {
    return view.frame().size.height;
}

void setHeight(ui::View& view, double height) {
    ui::Rect frame = view.frame();
    frame.size.height = height;
    view.setFrame(frame);
}

ui::Size size(const ui::View& view) {
    return view.frame().size;
}

void setSize(ui::View& view, ui::Size size) {
    ui::Rect frame = view.frame();
    frame.size = size;
    view.setFrame(frame);
}

ui::Point origin(const ui::View& view) {
    return view.frame().origin;
}

void setOrigin(ui::View& view, ui::Point origin) {
    ui::Rect frame = view.frame();
    frame.origin = origin;
    view.setFrame(frame);
}

double centerX(const ui::View& view) {
    return view.center().x;
}

void setCenterX(ui::View& view, double centerX) {
    ui::Point center = view.center();
    center.x = centerX;
    view.setCenter(center);
}

double centerY(const ui::View& view) {
    return view.center().y;
}

void setCenterY(ui::View& view, double centerY) {
    ui::Point center = view.center();
    center.y = centerY;
    view.setCenter(center);
}

void removeSubviews(ui::View& view) {
    view.removeAllSubviews();
}

}  // namespace Extension
