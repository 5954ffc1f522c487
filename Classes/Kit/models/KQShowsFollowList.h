#pragma once

#include <string>

// A list of the users one user follows or of its fans, loaded from the community service
// address it is given. Openers below its subsystem make it by name (the storyboard kStoryboard)
// and reach it through this interface.
class KQShowsFollowList {
  public:
    static constexpr const char* kStoryboard = "KQFucusAndFans";

    virtual ~KQShowsFollowList() = default;
    // Whose follows or fans the list shows.
    virtual void setDynamicOwnerUserId(const std::string& userId) = 0;
    virtual void setTitleStr(const std::string& titleStr) = 0;
    // The community service's full address of the list's action.
    virtual void setUrlStr(const std::string& urlStr) = 0;
};
