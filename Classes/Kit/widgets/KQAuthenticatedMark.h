#pragma once

#include <memory>

namespace ui {
class Image;
}

// The mark after an authenticated company's name ("认证企业"), the same wherever a company
// shows: an orange disc with a white tick, its edges antialiased, side points across at the
// screen's scale. It reads on white rows and on the teal company head alike.
namespace KQAuthenticatedMark {

inline constexpr double kSide = 14;

[[nodiscard]] std::shared_ptr<const ui::Image> image(double side = kSide);

}  // namespace KQAuthenticatedMark
