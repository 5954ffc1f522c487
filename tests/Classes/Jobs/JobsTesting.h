#pragma once

#include "platform/device/Location.h"

// The demo world's position "微镶工", posted by the demo company 561207.
inline constexpr const char* kDemoPositionId = "810001";
// The backend action answering the hot names and the job classes (controller "MemberContacts").
inline constexpr const char* kClassesAction = "GetpPopularAndJobClass";
// Where the device is when a test lets the screens locate it: WGS-84, in Shenzhen.
inline constexpr device::Coordinate2D kDeviceFix{22.5431, 114.0579};
