#pragma once

#include <memory>

// Holds an object without owning it: the kit's image cache keeps its images this way, so an
// image stays shared while someone shows it and is read from disk again once it was freed.
class VXWeakRef {
  public:
    static std::shared_ptr<VXWeakRef> refWithObject(std::shared_ptr<const void> object) {
        auto ref = std::make_shared<VXWeakRef>();
        ref->weakRef = object;
        return ref;
    }
    // The object as T while it is alive; nullptr once it was freed.
    template <class T>
    [[nodiscard]] std::shared_ptr<const T> object() const {
        return std::static_pointer_cast<const T>(weakRef.lock());
    }

    std::weak_ptr<const void> weakRef;
};
