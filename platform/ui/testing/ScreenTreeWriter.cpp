#include "platform/ui/testing/ScreenTreeWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ui/testing/Driver.h"

namespace ui::testing {
namespace {

// The file beside the tree, made new by this call and readable by its owner alone: a file or a
// symbolic link already there (left by a run that died, or planted) is removed, never followed
// or written through. -1 with errno when it cannot be made.
int createAside(const std::string& aside) {
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(aside.c_str(), kFlags, 0600);
    if (fd < 0 && errno == EEXIST && ::unlink(aside.c_str()) == 0) fd = ::open(aside.c_str(), kFlags, 0600);
    return fd;
}

bool writeWhole(int fd, const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

}  // namespace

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
    int error = 0;
    const int fd = createAside(aside);
    if (fd < 0) {
        error = errno;
    } else {
        const bool wrote = writeWhole(fd, tree);
        if (!wrote) error = errno;
        if (::close(fd) != 0 && wrote) error = errno;
        // rename() replaces a link at the path itself, not what it points to.
        if (error == 0 && std::rename(aside.c_str(), path_.c_str()) == 0) {
            written_ = std::move(tree);
            complained_ = false;
            return true;
        }
        if (error == 0) error = errno;
        ::unlink(aside.c_str());
    }
    if (!complained_) {
        std::fprintf(stderr, "kqx: cannot write the screen tree to %s: %s\n", path_.c_str(),
                     std::strerror(error));
        complained_ = true;
    }
    return false;
}

}  // namespace ui::testing
