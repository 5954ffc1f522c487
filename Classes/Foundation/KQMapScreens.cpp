/*
 * Plain functions without state of their own, working from the screen's bounds, the system's major
 * version and the map passed in.
 */
#include "Classes/Foundation/KQMapScreens.h"

#include "platform/device/DeviceFacts.h"
#include "platform/device/MapView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

std::shared_ptr<ui::View> KQMapScreens::rootView() {
    // The nibs are laid out for the space below the navigation bar.
    ui::Rect frame = ui::Screen::main().bounds();
    frame.size.height -= ui::NavigationBar::kHeight;
    auto root = std::make_shared<ui::View>(frame);
    root->setBackgroundColor(ui::Color::white());
    // Lets the root follow its container when that has another size than the one computed here.
    root->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    return root;
}

bool KQMapScreens::showsScale() {
    // Version 9 itself counts: 8 gives false, 9 gives true.
    return device::DeviceFacts::systemMajorVersion() >= 9;
}

device::DirectionsMode KQMapScreens::directionsMode() {
    return device::DeviceFacts::systemMajorVersion() >= 9 ? device::DirectionsMode::Transit
                                                          : device::DirectionsMode::Walking;
}

void KQMapScreens::showAround(device::MapView& map, KQLocationConverter::Coordinate coordinate) {
    const device::CoordinateRegion region =
        device::coordinateRegionMakeWithDistance(coordinate, kRegionMetres, kRegionMetres);
    // Fitting adapts the region to the map's proportions, so one direction may show more than 2000
    // m.
    map.setRegion(map.regionThatFits(region), true);
}
