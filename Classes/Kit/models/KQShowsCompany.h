#pragma once

#include <memory>

struct KQRecommendCompanyModel;

// A screen that shows one company handed to it as a recommended-company record. Screens below
// its subsystem make it by name and reach it through this interface.
class KQShowsCompany {
  public:
    virtual ~KQShowsCompany() = default;
    virtual void setModel(std::shared_ptr<KQRecommendCompanyModel> model) = 0;
};
