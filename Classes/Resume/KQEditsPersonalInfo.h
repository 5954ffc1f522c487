#pragma once

struct KQPersonalInfo;

// A screen whose personal-information record the choosers pushed from it write into (the
// personal-information form). The choosers find it below them with dynamic_cast, so that they
// need not know its class.
class KQEditsPersonalInfo {
  public:
    virtual ~KQEditsPersonalInfo() = default;
    virtual KQPersonalInfo& info() = 0;
};
