#pragma once

#include <functional>
#include <memory>
#include <string>

namespace ui {

class View;

// A view from a nib that wants to finish setting itself up once its outlets are filled
// (found with dynamic_cast).
class NibAwaking {
  public:
    virtual ~NibAwaking() = default;
    virtual void awakeFromNib() = 0;
};

// Nibs stand in as factories registered by name. Each factory builds the nib's layout,
// fills its outlets and returns "the last top-level object", the view callers load.
class Nib {
  public:
    using Factory = std::function<std::shared_ptr<View>()>;

    // An empty factory takes the name's registration away.
    static void registerNib(const std::string& name, Factory factory);
    static bool isRegistered(const std::string& name);
    // The factory registered under the name; empty when there is none.
    static Factory factory(const std::string& name);
    // The nib's view after awakeFromNib, or nullptr for an unknown name.
    static std::shared_ptr<View> loadNibNamed(const std::string& name);
};

}  // namespace ui
