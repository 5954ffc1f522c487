/*
 * Keeps one process-wide map from nib names to factories and builds views from it on request.
 * Registering a name again replaces its factory. Each load runs the factory anew, then calls
 * awakeFromNib on a view that implements NibAwaking.
 */
#include "platform/ui/Nib.h"

#include <map>

#include "platform/ui/View.h"

namespace ui {
namespace {
// Registrations describe the app's layouts, made once at start-up; not reset between tests.
std::map<std::string, Nib::Factory>& nibRegistry() {
    // Allocated on first use and not deleted, so static destructors can still reach it.
    static auto* r = new std::map<std::string, Nib::Factory>;
    return *r;
}
}  // namespace

void Nib::registerNib(const std::string& name, Factory factory) {
    if (!factory) {
        nibRegistry().erase(name);
        return;
    }
    nibRegistry()[name] = std::move(factory);
}

bool Nib::isRegistered(const std::string& name) {
    return nibRegistry().count(name) > 0;
}

Nib::Factory Nib::factory(const std::string& name) {
    auto it = nibRegistry().find(name);
    return it == nibRegistry().end() ? nullptr : it->second;
}

std::shared_ptr<View> Nib::loadNibNamed(const std::string& name) {
    auto it = nibRegistry().find(name);
    if (it == nibRegistry().end() || !it->second) return nullptr;
    auto view = it->second();
    // dynamic_cast of a null pointer gives null, so a factory that returns no view passes through
    // here.
    if (auto* awaking = dynamic_cast<NibAwaking*>(view.get())) awaking->awakeFromNib();
    return view;
}

}  // namespace ui
