#pragma once

#include <memory>

struct KQPositionInfoModel;

// A screen whose position record the option choosers pushed from it write into (the posting
// form). The choosers find it directly below them with dynamic_cast; below any other screen
// they write nothing and only go back.
class KQEditsPositionInfo {
  public:
    virtual ~KQEditsPositionInfo() = default;
    // The record being edited, made on first use.
    virtual const std::shared_ptr<KQPositionInfoModel>& model() = 0;
};
