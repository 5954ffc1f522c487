#pragma once

#include <functional>
#include <string>

// The resumes one posted position received. Openers below its subsystem make it by name (the
// storyboard kStoryboard, named after the screen) and reach it through this interface.
class KQShowsPositionResumes {
  public:
    static constexpr const char* kStoryboard = "KQPositonRecieveResumeController";
    // Called with the position's count of unread resumes whenever the screen learns it anew.
    using NeedsRefreshData = std::function<void(long unread)>;

    virtual ~KQShowsPositionResumes() = default;
    // The position's id.
    virtual void setID(std::string ID) = 0;
    virtual void setNeedsRefreshData(NeedsRefreshData block) = 0;
};
