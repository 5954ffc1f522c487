#pragma once

#include <memory>
#include <string>

namespace ui::testing {

class Driver;

// Keeps a file holding Driver::screenTree() while the app runs in its window, so that a
// program outside the app (the window trials, driving the window through the X server) finds
// controls by their names and reads what the screens show (a secure field's bullets, not what
// was typed there). The file is replaced whole (written to a new file beside it, readable by
// its owner alone, then renamed over it), so a reader never sees half of it, and a link planted
// at either name is replaced, never written through; it is written only when the tree changed
// since the last write. Main thread only.
class ScreenTreeWriter {
  public:
    // The writer KQX_UI_TREE=FILE asks for; nullptr when the variable is unset or empty.
    static std::unique_ptr<ScreenTreeWriter> fromEnvironment();

    explicit ScreenTreeWriter(std::string path);

    // To be called after each layout pass of the windows. Returns false when the file could
    // not be written (said once on stderr; the app goes on, and the next pass tries again).
    bool afterLayout(const Driver& driver);

    const std::string& path() const { return path_; }

  private:
    std::string path_;
    std::string written_;
    bool complained_ = false;
};

}  // namespace ui::testing
