#pragma once

#include <string>

#include "platform/ui/Color.h"

namespace device {

// Where the corner marks sit on the scan rectangle's edge.
enum class ScanCornerStyle { Inner = 0, Outer = 1, On = 2 };

// What moves in the scan rectangle while the scanner reads.
enum class ScanAnimationStyle {
    None = 0,
    LineMove = 1,   // the animation image slides down through the rectangle, again and again
    NetGrid = 2,    // the same image grows down from the top edge
    LineStill = 3,  // the image rests across the middle
};

// The scanner screen's look. All lengths in points.
struct QRScannerStyle {
    // How far the scan rectangle sits above the view's centre.
    double centerUpOffset = 44;
    // The rectangle is square, this far from the view's left and right edges.
    double sideMargin = 60;
    bool showsScanRect = true;
    ScanCornerStyle cornerStyle = ScanCornerStyle::Outer;
    // The width of the corner marks' lines.
    double frameLineWidth = 4;
    double cornerWidth = 16;
    double cornerHeight = 16;
    ScanAnimationStyle animationStyle = ScanAnimationStyle::LineMove;
    // A bundle image; without one a line in the corner colour moves.
    std::string animationImage;
    ui::Color cornerColor = ui::Color::rgb255(0, 200, 120);
    ui::Color rectColor = ui::Color::white(1, 0.6);
    ui::Color outsideColor = ui::Color::rgb(0, 0, 0, 0.5);
};

}  // namespace device
