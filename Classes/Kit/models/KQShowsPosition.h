#pragma once

#include <string>

// The position and company details that a tapped position opens: the opener names the position
// and pushes the screen. Screens of other subsystems make it by name (the initial scene of the
// storyboard "KQPositionAndCompanyDetailsController") and reach it through this interface.
class KQShowsPosition {
  public:
    static constexpr const char* kStoryboard = "KQPositionAndCompanyDetailsController";

    virtual ~KQShowsPosition() = default;
    // The position's id (a list item's `ID`).
    virtual void setPositionManagementId(const std::string& positionManagementId) = 0;
    // Every opener passes "1".
    virtual void setIsAdd(const std::string& isAdd) = 0;
};
