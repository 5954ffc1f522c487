#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ui {

class ViewController;

enum class SegueKind { Push, Modal };

// What a storyboard segue hands to its source before it runs.
struct StoryboardSegue {
    std::string identifier;
    std::shared_ptr<ViewController> sourceViewController;
    std::shared_ptr<ViewController> destinationViewController;
    SegueKind kind = SegueKind::Push;
};

// A screen that prepares the destination of its segues (found with dynamic_cast). The
// sender is what started the segue: the TableViewCell of a row whose selection runs it, or
// what the screen passed to performSegueWithIdentifier (nullptr when nothing).
class SeguePreparing {
  public:
    virtual ~SeguePreparing() = default;
    virtual void prepareForSegue(StoryboardSegue& segue, const void* sender) = 0;
};

// Storyboards stand in as factories registered by name: one for the initial screen and
// one per scene identifier. Made screens carry the storyboard's name and their identifier.
// An unknown storyboard, scene or segue gives nullptr / false, never a crash.
class Storyboard {
  public:
    using Factory = std::function<std::shared_ptr<ViewController>()>;

    static void registerStoryboard(const std::string& name, Factory initial);
    // An empty factory takes the scene's registration away.
    static void registerScene(const std::string& name, const std::string& identifier, Factory factory);
    static void registerSegue(const std::string& name, const std::string& identifier,
                              const std::string& sceneIdentifier, SegueKind kind = SegueKind::Push);
    static bool isRegistered(const std::string& name);
    // The factory registered for the scene; empty when there is none.
    static Factory sceneFactory(const std::string& name, const std::string& identifier);
    // Whether the storyboard has an initial screen (scenes may be registered without one).
    static bool hasInitialViewController(const std::string& name);

    // nullptr when no storyboard of that name is registered.
    static std::shared_ptr<Storyboard> storyboardWithName(const std::string& name);

    const std::string& name() const { return name_; }
    std::shared_ptr<ViewController> instantiateInitialViewController() const;
    std::shared_ptr<ViewController> instantiateViewControllerWithIdentifier(
        const std::string& identifier) const;

    // Runs the segue of source's storyboard: makes the destination, lets source prepare it,
    // then pushes it on source's navigation controller or presents it.
    static bool performSegueWithIdentifier(const std::shared_ptr<ViewController>& source,
                                           const std::string& identifier, const void* sender = nullptr);
    // The same in two halves, for a caller that runs something in between (a table runs the
    // selection callback of a row between the two). The first makes the destination and lets
    // source prepare it; nullopt when source, its storyboard, the segue or its scene is unknown.
    static std::optional<StoryboardSegue> prepareSegueWithIdentifier(
        const std::shared_ptr<ViewController>& source, const std::string& identifier,
        const void* sender = nullptr);
    // The second pushes the prepared destination on the source's navigation controller (a
    // push segue whose source has one) or presents it.
    static void showDestination(const StoryboardSegue& segue);

    explicit Storyboard(std::string name) : name_(std::move(name)) {}

  private:
    std::string name_;
};

}  // namespace ui
