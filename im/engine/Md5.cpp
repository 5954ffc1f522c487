/*
 * Gathers the input in memory and hashes it in one go at the first HexDigest, so memory use grows
 * with the input.
 */
#include "im/engine/Md5.h"

#include "platform/base/Crypto.h"

namespace Vexaro {

void Md5::Update(const void* bytes, size_t count) {
    if (finished_ || bytes == nullptr || count == 0) return;
    input_.append(static_cast<const char*>(bytes), count);
}

const std::string& Md5::HexDigest() {
    if (!finished_) {
        digest_ = base::crypto::md5Hex(input_);
        input_.clear();
        input_.shrink_to_fit();
        finished_ = true;
    }
    return digest_;
}

}  // namespace Vexaro
