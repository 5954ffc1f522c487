#pragma once

#include <memory>

struct KQShaixuanModel;

// A search results screen whose filters the company-size and company-nature choosers pushed
// above it write into (the position and the resume search results). The choosers find it
// directly below them with dynamic_cast; below any other screen they write nothing.
class KQTakesCompanyFilters {
  public:
    virtual ~KQTakesCompanyFilters() = default;
    // The filters; null before the screen's view loaded.
    [[nodiscard]] virtual const std::shared_ptr<KQShaixuanModel>& model() const = 0;
    // Set after a filter changed: the screen searches again when it comes into view.
    virtual void setIsNeedRefresh(bool isNeedRefresh) = 0;
};
