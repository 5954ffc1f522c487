#include "Classes/Community/ExperienceDetailsViewController.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Classes/Kit/request/KQBackendRequest.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Storyboard.h"

namespace {

constexpr double kTrackHeight = 8;

}  // namespace

void ExperienceDetailsViewController::registerStoryboard() {
    ui::Storyboard::registerStoryboard(kStoryboard,
                                       [] { return std::make_shared<ExperienceDetailsViewController>(); });
}

ExperienceDetailsViewController::ExperienceDetailsViewController()
    : KQPointsDetailsController({.title = "经验",
                                 .action = "GetMyExperienceInfo",
                                 .pageName = kPageName,
                                 .kind = &KQPointsMovement::OperateType,
                                 .pointsKey = "expNums"}) {}

double ExperienceDetailsViewController::progressFactor(double points, double nextLevelPoints) {
    const double factor = points / nextLevelPoints;
    return std::isfinite(factor) ? std::clamp(factor, 0.0, 1.0) : 0.0;
}

void ExperienceDetailsViewController::buildHead(ui::View& head) {
    const double width = head.bounds().width();
    auto track = std::make_shared<ui::View>(ui::Rect::make(100, 80, width - 115, kTrackHeight));
    track->setAccessibilityLabel("expTrack");
    track->setBackgroundColor(ui::Color::rgb255(14, 140, 137));
    track->layer().cornerRadius = kTrackHeight / 2;
    track->setClipsToBounds(true);
    head.addSubview(track);
    auto bar = std::make_shared<ui::View>(ui::Rect::make(0, 0, 0, kTrackHeight));
    bar->setAccessibilityLabel("expView");
    bar->setBackgroundColor(ui::Color::rgb255(255, 221, 87));
    track->addSubview(bar);
    expView = bar;
    auto points = std::make_shared<ui::Label>(ui::Rect::make(100, 94, width - 115, 16));
    points->setAccessibilityLabel("expLab");
    points->setFont(ui::Font::systemFont(11));
    points->setTextColor(ui::Color::white());
    points->setTextAlignment(ui::TextAlignment::Right);
    head.addSubview(points);
    expLab = points;
}

void ExperienceDetailsViewController::fillHead(const nlohmann::json& envelope) {
    KQPointsDetailsController::fillHead(envelope);
    const std::string points = KQBackendRequest::text(envelope, "expNums");
    const std::string next = KQBackendRequest::text(envelope, "nextExpNums");
    if (auto label = expLab.lock()) label->setText(points + "/" + next);
    auto bar = expView.lock();
    auto track = bar ? bar->superview() : nullptr;
    if (!bar || !track) return;
    const ui::Rect bounds = track->bounds();
    const double factor =
        progressFactor(std::strtod(points.c_str(), nullptr), std::strtod(next.c_str(), nullptr));
    bar->setFrame(ui::Rect::make(bounds.x(), bounds.y(), bounds.width() * factor, bounds.height()));
}
