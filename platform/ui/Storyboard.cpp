/*
 * Keeps one table for the whole process, from a storyboard's name to the factories of its screens
 * and to its segues, and makes screens out of it. The register functions fill the table; a
 * Storyboard object holds just a name and looks it up again at each instantiation, so it also
 * finds scenes registered after it was made. Running a segue goes from the source's storyboardName
 * to the segue, from there to a scene of the same storyboard, and then to a push or a
 * presentation.
 */
#include "platform/ui/Storyboard.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

namespace ui {
namespace {

// The scene is kept as an identifier and resolved when the segue is prepared, so a segue may be
// registered before its scene.
struct SegueEntry {
    std::string scene;
    SegueKind kind;
};

// Created by the first registration of whichever kind, so `initial` can be empty while scenes or
// segues exist.
struct Entry {
    Storyboard::Factory initial;
    std::map<std::string, Storyboard::Factory> scenes;
    std::map<std::string, SegueEntry> segues;
};

// Registrations describe the app's screens, made once at start-up; they are not state to
// reset between tests.
std::map<std::string, Entry>& storyboardRegistry() {
    // Made on the first call, so registrations from static initialisers find it ready, and not
    // deleted, so it stays usable while other statics are destroyed at exit.
    static auto* r = new std::map<std::string, Entry>;
    return *r;
}

// Runs the factory and stamps the result. The storyboard name matters later:
// prepareSegueWithIdentifier finds the segues of a screen through it. The initial screen comes
// with an empty identifier and keeps whatever restorationIdentifier its factory gave it.
std::shared_ptr<ViewController> made(const Storyboard::Factory& factory, const std::string& name,
                                     const std::string& identifier) {
    if (!factory) return nullptr;
    auto controller = factory();
    if (controller) {
        controller->storyboardName = name;
        if (!identifier.empty()) controller->restorationIdentifier = identifier;
    }
    return controller;
}

}  // namespace

void Storyboard::registerStoryboard(const std::string& name, Factory initial) {
    // Replaces just the initial factory; scenes and segues already under the name stay.
    storyboardRegistry()[name].initial = std::move(initial);
}

void Storyboard::registerScene(const std::string& name, const std::string& identifier, Factory factory) {
    if (!factory) {
        // Looks up with find, as operator[] would create the storyboard and make isRegistered true
        // for it.
        if (auto it = storyboardRegistry().find(name); it != storyboardRegistry().end())
            it->second.scenes.erase(identifier);
        return;
    }
    storyboardRegistry()[name].scenes[identifier] = std::move(factory);
}

void Storyboard::registerSegue(const std::string& name, const std::string& identifier,
                               const std::string& sceneIdentifier, SegueKind kind) {
    storyboardRegistry()[name].segues[identifier] = SegueEntry{sceneIdentifier, kind};
}

bool Storyboard::isRegistered(const std::string& name) {
    return storyboardRegistry().count(name) > 0;
}

Storyboard::Factory Storyboard::sceneFactory(const std::string& name, const std::string& identifier) {
    auto it = storyboardRegistry().find(name);
    if (it == storyboardRegistry().end()) return nullptr;
    auto scene = it->second.scenes.find(identifier);
    return scene == it->second.scenes.end() ? nullptr : scene->second;
}

bool Storyboard::hasInitialViewController(const std::string& name) {
    auto it = storyboardRegistry().find(name);
    return it != storyboardRegistry().end() && it->second.initial != nullptr;
}

std::shared_ptr<Storyboard> Storyboard::storyboardWithName(const std::string& name) {
    if (!isRegistered(name)) return nullptr;
    return std::make_shared<Storyboard>(name);
}

std::shared_ptr<ViewController> Storyboard::instantiateInitialViewController() const {
    auto it = storyboardRegistry().find(name_);
    if (it == storyboardRegistry().end()) return nullptr;
    return made(it->second.initial, name_, {});
}

std::shared_ptr<ViewController> Storyboard::instantiateViewControllerWithIdentifier(
    const std::string& identifier) const {
    auto it = storyboardRegistry().find(name_);
    if (it == storyboardRegistry().end()) return nullptr;
    auto scene = it->second.scenes.find(identifier);
    if (scene == it->second.scenes.end()) return nullptr;
    return made(scene->second, name_, identifier);
}

bool Storyboard::performSegueWithIdentifier(const std::shared_ptr<ViewController>& source,
                                            const std::string& identifier, const void* sender) {
    // All the lookups that can fail happen in this half, so on false nothing has been shown.
    auto segue = prepareSegueWithIdentifier(source, identifier, sender);
    if (!segue) return false;
    showDestination(*segue);
    return true;
}

std::optional<StoryboardSegue> Storyboard::prepareSegueWithIdentifier(
    const std::shared_ptr<ViewController>& source, const std::string& identifier, const void* sender) {
    if (!source) return std::nullopt;
    auto it = storyboardRegistry().find(source->storyboardName);
    if (it == storyboardRegistry().end()) return std::nullopt;
    auto segue = it->second.segues.find(identifier);
    if (segue == it->second.segues.end()) return std::nullopt;
    // A copy, so the kind used below stays the same even if the scene's factory registers the
    // segue anew.
    const SegueEntry entry = segue->second;
    auto destination =
        Storyboard(source->storyboardName).instantiateViewControllerWithIdentifier(entry.scene);
    if (!destination) return std::nullopt;
    StoryboardSegue s{identifier, source, destination, entry.kind};
    // The source gets `s` by reference, so a kind or destination it changes is what
    // showDestination later uses. A source that is not a SeguePreparing is simply not asked.
    if (auto* preparing = dynamic_cast<SeguePreparing*>(source.get())) preparing->prepareForSegue(s, sender);
    return s;
}

void Storyboard::showDestination(const StoryboardSegue& segue) {
    const auto& source = segue.sourceViewController;
    const auto& destination = segue.destinationViewController;
    if (!source || !destination) return;
    // A push segue whose source has no navigation controller falls through to the presentation
    // below.
    if (segue.kind == SegueKind::Push) {
        if (auto nav = source->navigationController()) {
            nav->pushViewController(destination, true);
            return;
        }
    }
    source->presentViewController(destination, true);
}

}  // namespace ui
