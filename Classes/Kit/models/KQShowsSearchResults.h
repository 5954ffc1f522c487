#pragma once

#include <memory>

struct KQSearchPositonModel;

// A results screen that a search screen hands its criteria to before pushing it: the position
// results for a person account, the resume results for a company account. The criteria object
// stays shared with the search screen, which sees the results screen's changes when it searches
// again. Screens of other subsystems make it by name and reach it through this interface.
class KQShowsSearchResults {
  public:
    virtual ~KQShowsSearchResults() = default;
    // Only keeps the criteria; the screen reads them when its view loads.
    virtual void setSearchModel(std::shared_ptr<KQSearchPositonModel> searchModel) = 0;
};
