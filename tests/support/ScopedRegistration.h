#pragma once

#include <string>
#include <utility>

#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"

namespace kqx::testing {

// Puts a stand-in scene in a storyboard for the object's lifetime; the scene it replaced (or
// none) comes back with its end. Storyboards are process-wide and never reset, so a test that
// stands in for another screen must not leave its stand-in to the tests after it.
//
//     ScopedScene results("KQSearchPositionController", "KQSearchResultController",
//                         [] { return std::make_shared<ResultsStandIn>(); });
class ScopedScene {
  public:
    ScopedScene(std::string storyboard, std::string identifier, ui::Storyboard::Factory factory)
        : storyboard_(std::move(storyboard)),
          identifier_(std::move(identifier)),
          previous_(ui::Storyboard::sceneFactory(storyboard_, identifier_)) {
        ui::Storyboard::registerScene(storyboard_, identifier_, std::move(factory));
    }
    ~ScopedScene() { ui::Storyboard::registerScene(storyboard_, identifier_, std::move(previous_)); }
    ScopedScene(const ScopedScene&) = delete;
    ScopedScene& operator=(const ScopedScene&) = delete;

  private:
    std::string storyboard_;
    std::string identifier_;
    ui::Storyboard::Factory previous_;
};

// The same for a nib.
class ScopedNib {
  public:
    ScopedNib(std::string name, ui::Nib::Factory factory)
        : name_(std::move(name)), previous_(ui::Nib::factory(name_)) {
        ui::Nib::registerNib(name_, std::move(factory));
    }
    ~ScopedNib() { ui::Nib::registerNib(name_, std::move(previous_)); }
    ScopedNib(const ScopedNib&) = delete;
    ScopedNib& operator=(const ScopedNib&) = delete;

  private:
    std::string name_;
    ui::Nib::Factory previous_;
};

}  // namespace kqx::testing
