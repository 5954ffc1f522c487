#include "platform/ui/testing/ScreenTreeWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/ui/testing/Driver.h"

namespace ui::testing {

std::unique_ptr<ScreenTreeWriter> ScreenTreeWriter::fromEnvironment() {
    const char* path = std::getenv("KQX_UI_TREE");
    if (!path || !*path) return nullptr;
    return std::make_unique<ScreenTreeWriter>(path);
}

ScreenTreeWriter::ScreenTreeWriter(std::string path) : path_(std::move(path)) {}

bool ScreenTreeWriter::afterLayout(const Driver& driver) {
    std::string tree = driver.screenTree();
    if (tree == written_) return true;
    // Not synced to the disk: the file matters only while the app runs, and a sync per
    // changed frame would stall the window during every animation.
    const std::string aside = path_ + ".tmp";
    bool ok = false;
    {
        std::ofstream out(aside, std::ios::binary | std::ios::trunc);
        out.write(tree.data(), std::streamsize(tree.size()));
        out.close();
        ok = bool(out);
    }
    if (ok && std::rename(aside.c_str(), path_.c_str()) == 0) {
        written_ = std::move(tree);
        complained_ = false;
        return true;
    }
    const int error = errno;
    std::remove(aside.c_str());
    if (!complained_) {
        std::fprintf(stderr, "kqx: cannot write the screen tree to %s: %s\n", path_.c_str(),
                     std::strerror(error));
        complained_ = true;
    }
    return false;
}

}  // namespace ui::testing
