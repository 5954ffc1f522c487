/*
 * Gives access by field name to protobuf messages whose types are known only at run time. Create
 * turns the embedded schema into a descriptor pool, a Payload makes an empty message of one type
 * from it, and PayloadView finds a field by name, checks its kind and then reads or writes it
 * through reflection. The checks come first because reflection aborts the process on an accessor
 * that does not fit the field. A Payload shares ownership of the environment, since its message
 * depends on the pool and factory there.
 */
#include "im/engine/Payload.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>

namespace Vexaro {

extern const unsigned char kPayloadSchema[];
extern const std::size_t kPayloadSchema_size;

namespace {

namespace pb = google::protobuf;

constexpr std::string_view kPackage = "vexaro.";

// Null stands for a null message, a null name or an unknown field alike, so callers need a single
// test; a non-null result also proves that message_ can be dereferenced.
const pb::FieldDescriptor* FindField(const pb::Message* message, const char* name) {
    if (message == nullptr || name == nullptr) return nullptr;
    return message->GetDescriptor()->FindFieldByName(name);
}

bool IsIntegerKind(const pb::FieldDescriptor* field) {
    switch (field->cpp_type()) {
        case pb::FieldDescriptor::CPPTYPE_INT32:
        case pb::FieldDescriptor::CPPTYPE_INT64:
        case pb::FieldDescriptor::CPPTYPE_UINT32:
        case pb::FieldDescriptor::CPPTYPE_UINT64:
        case pb::FieldDescriptor::CPPTYPE_BOOL:
        case pb::FieldDescriptor::CPPTYPE_ENUM:
            return true;
        default:
            return false;
    }
}

// Writes an integer into any integer kind, keeping its bits.
void WriteInteger(pb::Message* message, const pb::FieldDescriptor* field, int64_t value, bool append) {
    // append must match field->is_repeated(), as Set calls are for singular fields and Add calls
    // for repeated ones. A 32-bit field keeps the low 32 bits: 5000000000 is stored as 705032704,
    // and -1 in a UINT32 field as 4294967295.
    const pb::Reflection* reflection = message->GetReflection();
    switch (field->cpp_type()) {
        case pb::FieldDescriptor::CPPTYPE_INT32:
            append ? reflection->AddInt32(message, field, static_cast<int32_t>(value))
                   : reflection->SetInt32(message, field, static_cast<int32_t>(value));
            return;
        case pb::FieldDescriptor::CPPTYPE_INT64:
            append ? reflection->AddInt64(message, field, value) : reflection->SetInt64(message, field, value);
            return;
        case pb::FieldDescriptor::CPPTYPE_UINT32:
            append ? reflection->AddUInt32(message, field, static_cast<uint32_t>(value))
                   : reflection->SetUInt32(message, field, static_cast<uint32_t>(value));
            return;
        case pb::FieldDescriptor::CPPTYPE_UINT64:
            append ? reflection->AddUInt64(message, field, static_cast<uint64_t>(value))
                   : reflection->SetUInt64(message, field, static_cast<uint64_t>(value));
            return;
        case pb::FieldDescriptor::CPPTYPE_BOOL:
            append ? reflection->AddBool(message, field, value != 0)
                   : reflection->SetBool(message, field, value != 0);
            return;
        default:
            return;
    }
}

// The caller must have checked the kind and, for a repeated field, the index, which has no bounds
// check here. A singular field ignores index.
int64_t ReadInteger(const pb::Message& message, const pb::FieldDescriptor* field, int index) {
    const pb::Reflection* reflection = message.GetReflection();
    const bool repeated = field->is_repeated();
    switch (field->cpp_type()) {
        case pb::FieldDescriptor::CPPTYPE_INT32:
            return repeated ? reflection->GetRepeatedInt32(message, field, index) : reflection->GetInt32(message, field);
        case pb::FieldDescriptor::CPPTYPE_INT64:
            return repeated ? reflection->GetRepeatedInt64(message, field, index) : reflection->GetInt64(message, field);
        case pb::FieldDescriptor::CPPTYPE_UINT32:
            return repeated ? reflection->GetRepeatedUInt32(message, field, index)
                            : reflection->GetUInt32(message, field);
        // Values above INT64_MAX come back negative: 18446744073709551615 reads as -1. Casting the
        // result to uint64_t restores the value.
        case pb::FieldDescriptor::CPPTYPE_UINT64:
            return static_cast<int64_t>(repeated ? reflection->GetRepeatedUInt64(message, field, index)
                                                 : reflection->GetUInt64(message, field));
        case pb::FieldDescriptor::CPPTYPE_BOOL:
            return (repeated ? reflection->GetRepeatedBool(message, field, index) : reflection->GetBool(message, field))
                       ? 1
                       : 0;
        case pb::FieldDescriptor::CPPTYPE_ENUM:
            return repeated ? reflection->GetRepeatedEnumValue(message, field, index)
                            : reflection->GetEnumValue(message, field);
        default:
            return 0;
    }
}

}  // namespace

struct ProtocolEnvironment::Impl {
    // Declared first so that it is destroyed last: the factory keeps a pointer to the pool, and
    // its messages use the pool's descriptors.
    pb::DescriptorPool pool;
    pb::DynamicMessageFactory factory{&pool};
};

ProtocolEnvironment::ProtocolEnvironment() : impl_(std::make_unique<Impl>()) {}
ProtocolEnvironment::~ProtocolEnvironment() = default;

std::shared_ptr<const ProtocolEnvironment> ProtocolEnvironment::Create() {
    pb::FileDescriptorSet set;
    if (!set.ParseFromArray(kPayloadSchema, static_cast<int>(kPayloadSchema_size)) || set.file_size() == 0)
        return nullptr;
    std::shared_ptr<ProtocolEnvironment> environment(new ProtocolEnvironment);
    // BuildFile resolves imports against files already in the pool, so the set must list a file
    // after the ones it imports. One failed file discards the whole environment rather than
    // leaving some types missing.
    for (const pb::FileDescriptorProto& file : set.file())
        if (environment->impl_->pool.BuildFile(file) == nullptr) return nullptr;
    return environment;
}

bool ProtocolEnvironment::HasType(std::string_view type) const {
    return impl_->pool.FindMessageTypeByName(std::string(kPackage) + std::string(type)) != nullptr;
}

// Appends when the field is repeated and overwrites when it is singular, which is why AddString
// can simply forward here. Protobuf bytes fields share this C++ type and are accepted as well. The
// view is returned even when the write is ignored, so chained calls keep working.
PayloadView& PayloadView::SetString(const char* name, std::string_view value) {
    const pb::FieldDescriptor* field = FindField(message_, name);
    if (field == nullptr || field->cpp_type() != pb::FieldDescriptor::CPPTYPE_STRING) return *this;
    if (field->is_repeated())
        message_->GetReflection()->AddString(message_, field, std::string(value));
    else
        message_->GetReflection()->SetString(message_, field, std::string(value));
    return *this;
}

PayloadView& PayloadView::SetInt(const char* name, int32_t value) {
    return SetInt64(name, value);
}

PayloadView& PayloadView::SetInt64(const char* name, int64_t value) {
    const pb::FieldDescriptor* field = FindField(message_, name);
    if (field != nullptr && IsIntegerKind(field)) WriteInteger(message_, field, value, field->is_repeated());
    return *this;
}

PayloadView& PayloadView::AddString(const char* name, std::string_view value) {
    return SetString(name, value);
}

// The returned view points into this message and owns nothing, so it must not be used after the
// payload that holds it is gone. For a singular field, MutableMessage marks the child present even
// if nothing is written to it.
PayloadView PayloadView::AddChild(const char* name) {
    const pb::FieldDescriptor* field = FindField(message_, name);
    if (field == nullptr || field->cpp_type() != pb::FieldDescriptor::CPPTYPE_MESSAGE) return PayloadView();
    const pb::Reflection* reflection = message_->GetReflection();
    return PayloadView(field->is_repeated() ? reflection->AddMessage(message_, field)
                                            : reflection->MutableMessage(message_, field));
}

int PayloadView::Count(const char* name) const {
    const pb::FieldDescriptor* field = FindField(message_, name);
    if (field == nullptr) return 0;
    const pb::Reflection* reflection = message_->GetReflection();
    if (field->is_repeated()) return reflection->FieldSize(*message_, field);
    // For a field without explicit presence, HasField is false while it holds its default, so a
    // singular number set to 0 can count as absent.
    return reflection->HasField(*message_, field) ? 1 : 0;
}

std::string PayloadView::GetString(const char* name, int index) const {
    const pb::FieldDescriptor* field = FindField(message_, name);
    if (field == nullptr || field->cpp_type() != pb::FieldDescriptor::CPPTYPE_STRING) return {};
    const pb::Reflection* reflection = message_->GetReflection();
    if (!field->is_repeated()) return reflection->GetString(*message_, field);
    if (index < 0 || index >= reflection->FieldSize(*message_, field)) return {};
    return reflection->GetRepeatedString(*message_, field, index);
}

// Keeps the low 32 bits, so 4294967296 reads as 0; values such as millisecond times need GetInt64.
int32_t PayloadView::GetInt(const char* name, int index) const {
    return static_cast<int32_t>(GetInt64(name, index));
}

int64_t PayloadView::GetInt64(const char* name, int index) const {
    const pb::FieldDescriptor* field = FindField(message_, name);
    if (field == nullptr || !IsIntegerKind(field)) return 0;
    if (field->is_repeated() && (index < 0 || index >= message_->GetReflection()->FieldSize(*message_, field)))
        return 0;
    return ReadInteger(*message_, field, index);
}

PayloadView PayloadView::Child(const char* name, int index) const {
    const pb::FieldDescriptor* field = FindField(message_, name);
    if (field == nullptr || field->cpp_type() != pb::FieldDescriptor::CPPTYPE_MESSAGE) return PayloadView();
    const pb::Reflection* reflection = message_->GetReflection();
    if (!field->is_repeated()) {
        // Asking MutableMessage for an absent child would create it, so this test keeps a read
        // from changing the message.
        if (!reflection->HasField(*message_, field)) return PayloadView();
        return PayloadView(reflection->MutableMessage(message_, field));
    }
    if (index < 0 || index >= reflection->FieldSize(*message_, field)) return PayloadView();
    return PayloadView(reflection->MutableRepeatedMessage(message_, field, index));
}

Payload::Payload(std::shared_ptr<const ProtocolEnvironment> environment, std::string_view type)
    : environment_(std::move(environment)) {
    if (!environment_) return;
    const pb::Descriptor* descriptor =
        environment_->impl_->pool.FindMessageTypeByName(std::string(kPackage) + std::string(type));
    if (descriptor == nullptr) return;
    const pb::Message* prototype = environment_->impl_->factory.GetPrototype(descriptor);
    if (prototype == nullptr) return;
    // The factory owns the prototype, so the payload works on its own new instance; message_ is a
    // plain alias that lets the PayloadView methods reach it. The early returns above leave both
    // null, which makes the payload a view of nothing.
    owned_.reset(prototype->New());
    message_ = owned_.get();
}

Payload::~Payload() {
    // The message must go before the factory that made its prototype.
    message_ = nullptr;
    owned_.reset();
}

// Moving the unique_ptr leaves the message at the same address, so the copied message_ stays
// valid. The source's message_ is cleared because it would otherwise still point at a message it
// no longer owns.
Payload::Payload(Payload&& other) noexcept
    : PayloadView(other.message_), environment_(std::move(other.environment_)), owned_(std::move(other.owned_)) {
    other.message_ = nullptr;
}

bool Payload::Parse(const uint8_t* bytes, size_t length) {
    if (!owned_) return false;
    owned_->Clear();
    if (bytes == nullptr || length == 0) return true;
    // ParseFromArray takes an int, so a length above 2147483647 is refused before the cast could
    // change it.
    if (length > static_cast<size_t>(INT32_MAX) || !owned_->ParseFromArray(bytes, static_cast<int>(length))) {
        // A failed parse can leave the fields read before the error in place; clearing keeps half
        // a message from being read.
        owned_->Clear();
        return false;
    }
    return true;
}

std::string Payload::Serialize() const {
    std::string bytes;
    if (owned_) owned_->SerializeToString(&bytes);
    return bytes;
}

}  // namespace Vexaro
