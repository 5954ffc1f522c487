#pragma once

#include <memory>
#include <string>

struct KQPositionInfoModel;

// How the company's position screens reach one another without knowing each other's class:
// each screen that writes back to the screen below it finds it with dynamic_cast to one of
// these; below any other screen it writes nothing.

// The posting form, as the posted positions list opens it (scene "AddWorkController").
class KQPositionFormScreen {
  public:
    virtual ~KQPositionFormScreen() = default;
    // YES for a new position, NO to change the one handed over by setModel.
    virtual void setIsAdd(bool isAdd) = 0;
    // A copy of the list's record: the form's edits never touch the list.
    virtual void setModel(std::shared_ptr<KQPositionInfoModel> model) = 0;
};

// A list of posted positions that reloads when shown again after a save (set by the posting
// form after a successful save).
class KQRefreshesPositions {
  public:
    virtual ~KQRefreshesPositions() = default;
    virtual void setIsNeedRefresh(bool isNeedRefresh) = 0;
};

// A list of posted positions that drops a deleted one when shown again (set by the posted
// position detail after a deletion).
class KQDropsDeletedPosition {
  public:
    virtual ~KQDropsDeletedPosition() = default;
    virtual void setIsNeedDelete(bool isNeedDelete) = 0;
    virtual void setDeleteID(const std::string& deleteID) = 0;
};
