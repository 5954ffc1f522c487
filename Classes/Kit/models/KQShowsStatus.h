#pragma once

#include <string>

// One feed status with its comments, named by its id and the id of the status it reposts.
// Screens below its subsystem make it by name and reach it through this interface.
class KQShowsStatus {
  public:
    virtual ~KQShowsStatus() = default;
    virtual void setStatusID(const std::string& statusID) = 0;
    virtual void setSourceDynamicId(const std::string& sourceDynamicId) = 0;
};
