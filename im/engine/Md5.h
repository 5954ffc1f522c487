#pragma once

#include <cstddef>
#include <string>

namespace Vexaro {

// MD5 over bytes fed in pieces, printed as 32 lower-case hexadecimal digits. The digest
// itself is computed by the platform's cipher primitives.
class Md5 {
  public:
    Md5() = default;
    Md5(const void* bytes, size_t count) { Update(bytes, count); }

    // Feeds more bytes; ignored once the digest was taken.
    void Update(const void* bytes, size_t count);
    // The first call finishes the digest; later calls return the same text.
    [[nodiscard]] const std::string& HexDigest();

  private:
    std::string input_;
    std::string digest_;
    bool finished_ = false;
};

}  // namespace Vexaro
