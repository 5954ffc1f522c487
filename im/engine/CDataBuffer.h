#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Vexaro {

// An owned byte buffer in which the engine hands texts and blobs to the client library.
// The data, when there is any, is always followed by one 0 byte, so a text can be read
// as a terminated string. An empty buffer has no data (Data() is null, Length() 0).
class CDataBuffer {
  public:
    CDataBuffer() = default;
    ~CDataBuffer();
    CDataBuffer(const CDataBuffer& other);
    CDataBuffer& operator=(const CDataBuffer& other);
    CDataBuffer(CDataBuffer&& other) noexcept;
    CDataBuffer& operator=(CDataBuffer&& other) noexcept;

    [[nodiscard]] const char* Data() const { return data_; }
    [[nodiscard]] int32_t Length() const { return length_; }
    // The bytes as a view; empty when there is no data.
    [[nodiscard]] std::string_view View() const;
    [[nodiscard]] std::string ToString() const { return std::string(View()); }

    // Copies a terminated text; a null pointer leaves the buffer as it is.
    void SetString(const char* text);
    void SetString(std::string_view text) { SetBytes(text.data(), text.size()); }
    void SetString(const std::string& text) { SetBytes(text.data(), text.size()); }
    // Replaces the contents with a copy of the bytes (an empty, terminated buffer for 0
    // bytes). A length beyond the 32-bit count is refused and leaves the buffer unchanged.
    void SetBytes(const void* bytes, size_t length);
    // Frees the data.
    void Clear();

  private:
    char* data_ = nullptr;
    int32_t length_ = 0;
};

}  // namespace Vexaro
