#pragma once

#include <memory>

struct KQReceiveResumeModel;

// A resume block of a later subsystem that shows a whole resume record handed to it (the
// self-introduction block): screens below that subsystem load its nib by name and reach it
// through this interface.
class KQShowsResumeRecord {
  public:
    virtual ~KQShowsResumeRecord() = default;
    virtual void setModel(std::shared_ptr<KQReceiveResumeModel> model) = 0;
};
