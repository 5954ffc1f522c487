#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace google::protobuf {
class Message;
}  // namespace google::protobuf

namespace Vexaro {

// The registered payload schema: a descriptor pool built from the compiled schema the engine
// carries, and the factory of its dynamic messages. Immutable once built; shared by every
// payload made from it, so a payload may outlive the client that made it.
class ProtocolEnvironment {
  public:
    // Null when the compiled schema cannot be read.
    [[nodiscard]] static std::shared_ptr<const ProtocolEnvironment> Create();
    ~ProtocolEnvironment();
    ProtocolEnvironment(const ProtocolEnvironment&) = delete;
    ProtocolEnvironment& operator=(const ProtocolEnvironment&) = delete;

    [[nodiscard]] bool HasType(std::string_view type) const;

  private:
    friend class Payload;
    struct Impl;
    ProtocolEnvironment();
    std::unique_ptr<Impl> impl_;
};

// A message inside a payload, reached by field name. A view of nothing (unknown type, field
// or index) ignores writes and reads every field as absent: 0, "" and no elements. Writing a
// field of the wrong kind is ignored the same way. Integer getters read any integer kind.
class PayloadView {
  public:
    PayloadView() = default;
    explicit PayloadView(google::protobuf::Message* message) : message_(message) {}

    [[nodiscard]] bool IsValid() const { return message_ != nullptr; }

    PayloadView& SetString(const char* field, std::string_view value);
    PayloadView& SetInt(const char* field, int32_t value);
    PayloadView& SetInt64(const char* field, int64_t value);
    PayloadView& AddString(const char* field, std::string_view value);
    // Appends an element to a repeated message field (or sets a singular one) and returns it.
    PayloadView AddChild(const char* field);

    // Elements of a repeated field; 1 or 0 for a singular field that is present or absent.
    [[nodiscard]] int Count(const char* field) const;
    [[nodiscard]] bool Has(const char* field) const { return Count(field) > 0; }
    [[nodiscard]] std::string GetString(const char* field, int index = 0) const;
    [[nodiscard]] int32_t GetInt(const char* field, int index = 0) const;
    [[nodiscard]] int64_t GetInt64(const char* field, int index = 0) const;
    [[nodiscard]] PayloadView Child(const char* field, int index = 0) const;

  protected:
    google::protobuf::Message* message_ = nullptr;
};

// One payload of a named type of the schema ("UpStreamMessage", ...), owned.
class Payload : public PayloadView {
  public:
    // Invalid when there is no environment or the schema has no such type.
    Payload(std::shared_ptr<const ProtocolEnvironment> environment, std::string_view type);
    ~Payload();
    Payload(Payload&& other) noexcept;
    Payload& operator=(Payload&&) = delete;
    Payload(const Payload&) = delete;
    Payload& operator=(const Payload&) = delete;

    // Replaces the content with the decoded bytes. No bytes decode as a message with every
    // field absent. Bytes that are not a message of this type leave it empty and give false.
    bool Parse(const uint8_t* bytes, size_t length);
    [[nodiscard]] std::string Serialize() const;

  private:
    std::shared_ptr<const ProtocolEnvironment> environment_;
    std::unique_ptr<google::protobuf::Message> owned_;
};

}  // namespace Vexaro
