/*
 * Keeps one heap copy of a text or blob with a 0 byte behind it. The copying paths all go through
 * SetBytes, so the size limit and the terminator are handled in one place, while moves hand over
 * the pointer itself. Clear is the one place that frees the data.
 */
#include "im/engine/CDataBuffer.h"

#include <cstring>
#include <limits>
#include <utility>

namespace Vexaro {

CDataBuffer::~CDataBuffer() {
    Clear();
}

CDataBuffer::CDataBuffer(const CDataBuffer& other) {
    if (other.data_ != nullptr) SetBytes(other.data_, static_cast<size_t>(other.length_));
}

CDataBuffer& CDataBuffer::operator=(const CDataBuffer& other) {
    if (this == &other) return *this;
    if (other.data_ == nullptr) {
        Clear();
    } else {
        SetBytes(other.data_, static_cast<size_t>(other.length_));
    }
    return *this;
}

// The source is left null and 0, so its destructor frees nothing and the data has one owner.
CDataBuffer::CDataBuffer(CDataBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), length_(std::exchange(other.length_, 0)) {}

CDataBuffer& CDataBuffer::operator=(CDataBuffer&& other) noexcept {
    if (this != &other) {
        Clear();
        data_ = std::exchange(other.data_, nullptr);
        length_ = std::exchange(other.length_, 0);
    }
    return *this;
}

std::string_view CDataBuffer::View() const {
    if (data_ == nullptr) return {};
    return {data_, static_cast<size_t>(length_)};
}

void CDataBuffer::SetString(const char* text) {
    if (text == nullptr) return;
    SetBytes(text, std::strlen(text));
}

void CDataBuffer::SetBytes(const void* bytes, size_t length) {
    // The limit is one below the 32-bit maximum, so the length plus its terminator still fits.
    if (length > static_cast<size_t>(std::numeric_limits<int32_t>::max() - 1)) return;
    // Null with length 0 passes and gives a one-byte buffer: Data() is then not null although
    // Length() is 0.
    if (bytes == nullptr && length > 0) return;
    // Copy first: the source may lie inside the buffer being replaced.
    char* copy = new char[length + 1];
    if (length > 0) std::memcpy(copy, bytes, length);
    copy[length] = 0;
    Clear();
    data_ = copy;
    length_ = static_cast<int32_t>(length);
}

void CDataBuffer::Clear() {
    delete[] data_;
    data_ = nullptr;
    length_ = 0;
}

}  // namespace Vexaro
