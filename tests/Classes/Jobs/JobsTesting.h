#pragma once

#include "Classes/Kit/widgets/KQAuthenticatedMark.h"
#include "platform/device/Location.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

// The demo world's position "微镶工", posted by the demo company 561207.
inline constexpr const char* kDemoPositionId = "810001";
// The backend action answering the hot names and the job classes (controller "MemberContacts").
inline constexpr const char* kClassesAction = "GetpPopularAndJobClass";
// Where the device is when a test lets the screens locate it: WGS-84, in Shenzhen.
inline constexpr device::Coordinate2D kDeviceFix{22.5431, 114.0579};

// The view shows the one authenticated-company mark, pixel for pixel at its own size: every
// screen that names a company marks it alike.
inline bool showsAuthenticatedMark(const ui::ImageView& view) {
    const auto shown = view.image();
    if (!shown) return false;
    const auto mark = KQAuthenticatedMark::image(shown->size().width);
    return shown->pixelWidth() == mark->pixelWidth() && shown->pixels() == mark->pixels() &&
           view.frame().size == shown->size();
}
