#pragma once

#include <string>

// A user's personal home page, named by the user's id. Screens below its subsystem make it by
// name and reach it through this interface.
class KQShowsHomePage {
  public:
    virtual ~KQShowsHomePage() = default;
    virtual void setHomeID(const std::string& homeID) = 0;
};
