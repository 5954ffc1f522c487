#pragma once

// A tab root that refreshes its unread counts when the tab bar is built.
class KQCheckNews {
public:
    virtual ~KQCheckNews() = default;
    virtual void checkNews() = 0;
};
