#pragma once

// A screen open to visitors derives from this. Only the presence of the interface counts
// (the visitor gate never reads the value), so a screen that leaves it false is still open.
class KQAllowGuestAccess {
public:
    virtual ~KQAllowGuestAccess() = default;
    virtual bool allowGuestAccess() const { return false; }
};
