#pragma once

#include <turbojpeg.h>

#include <string>
#include <vector>

namespace kqx::testing {

// A grey greyscale JPEG: a few kilobytes for millions of pixels, as a sender makes to claim a
// large picture cheaply.
inline std::string greyJpeg(int width, int height) {
    const std::vector<unsigned char> pixels(size_t(width) * size_t(height), 0x80);
    tjhandle tj = tjInitCompress();
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::string out;
    if (tjCompress2(tj, pixels.data(), width, 0, height, TJPF_GRAY, &buffer, &size, TJSAMP_GRAY, 75, 0) == 0)
        out.assign(reinterpret_cast<const char*>(buffer), size);
    tjFree(buffer);
    tjDestroy(tj);
    return out;
}

}  // namespace kqx::testing
