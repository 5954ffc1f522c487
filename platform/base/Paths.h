#pragma once

#include <string>

// The app's sandbox folders. The root is read from the environment at every call, so a
// test that points KQX_HOME elsewhere sees the new folders at once. Each folder is
// created, with its parents, when asked for; a home made here and the folders in it are
// the user's alone (0700).
namespace base::paths {

// KQX_HOME, else $XDG_DATA_HOME/kqx, else ~/.local/share/kqx.
std::string home();
std::string documents();    // home/Documents
std::string caches();       // home/Library/Caches
std::string preferences();  // home/Library/Preferences
std::string tmp();          // home/tmp

// A file a setting names: an absolute path as it is, anything else under home().
std::string named(const std::string& path);

}  // namespace base::paths
