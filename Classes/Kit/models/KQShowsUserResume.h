#pragma once

#include <string>

// A resume loaded by its owner's user id (a seeker previews the own one). Openers make it by
// name (the storyboard kStoryboard, named after the screen) and reach it through this interface.
class KQShowsUserResume {
  public:
    static constexpr const char* kStoryboard = "KQResumeDetailsController";

    virtual ~KQShowsUserResume() = default;
    virtual void setToUserId(const std::string& toUserId) = 0;
};
