#pragma once

// Keyed archives of objects, beside the record archives of KeyedArchive.h and in the same
// file format. An object that adopts Coding writes its fields under keys of its own choice
// (encodeWithCoder) and reads them back into a freshly made object (initWithCoder); the
// archive keeps the object's class name with its fields, so a nested object comes back as
// the class it was. Classes are found by name in a process-wide registry. Images are kept
// as PNG (ui/ImageArchiving.h turns ui::Image into that and back).
//
// Unarchiving never throws: a missing, corrupt or wrong-shaped archive, an unregistered
// class or a value of the wrong type under a key gives no object and a clear error text.
// Thread-safe: every archiver and unarchiver is used by one thread; the registry is locked.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace base::archive {

class KeyedArchiver;
class KeyedUnarchiver;

// An object that can be kept in a keyed archive.
class Coding {
  public:
    virtual ~Coding() = default;
    // The name the archive keeps the object under; the class must be registered under the
    // same name (registerClass) to be unarchived.
    [[nodiscard]] virtual std::string archiveClassName() const = 0;
    virtual void encodeWithCoder(KeyedArchiver& coder) const = 0;
    // Called on an object made by the class's factory; reads what encodeWithCoder wrote.
    // A value that makes no sense to the object may be refused with coder.failWithError.
    virtual void initWithCoder(KeyedUnarchiver& coder) = 0;
};

// Makes an empty object of a class, to be filled by initWithCoder.
using ClassFactory = std::function<std::shared_ptr<Coding>()>;

// Registers the class's factory under its name. The first registration of a name wins:
// false when the name was registered before (the earlier factory stays). Thread-safe.
bool registerClass(const std::string& className, ClassFactory factory);
template <class T>
bool registerClass(const std::string& className) {
    static_assert(std::is_base_of_v<Coding, T>, "an archived class adopts Coding");
    return registerClass(className, [] { return std::make_shared<T>(); });
}
[[nodiscard]] bool isClassRegistered(const std::string& className);

// Writes one object's fields. Absent values (nullopt, nullptr, a JSON null) store nothing,
// so that they read back as absent.
class KeyedArchiver {
  public:
    // Objects nested deeper than this (a cycle, most likely) make the archive fail.
    static constexpr int kMaxDepth = 100;

    // The archive's bytes; nullopt when the objects nest deeper than kMaxDepth.
    [[nodiscard]] static std::optional<std::string> archivedDataWithRootObject(const Coding& object);
    // Replaces the file at path (atomically, owner-only) with the object's archive.
    [[nodiscard]] static bool archiveRootObject(const Coding& object, const std::string& path);

    void encodeObject(const Coding* object, const std::string& key);
    template <class T>
    void encodeObject(const std::shared_ptr<T>& object, const std::string& key) {
        encodeObject(static_cast<const Coding*>(object.get()), key);
    }
    // An array of objects; a null element is kept as a gap and reads back as nullptr.
    void encodeObjects(const std::vector<std::shared_ptr<const Coding>>& objects, const std::string& key);
    void encodeString(const std::optional<std::string>& value, const std::string& key);
    void encodeBool(bool value, const std::string& key);
    void encodeInt32(int32_t value, const std::string& key);
    void encodeInt64(int64_t value, const std::string& key);
    // The platform's integer: 64 bits.
    void encodeInteger(int64_t value, const std::string& key) { encodeInt64(value, key); }
    void encodeDouble(double value, const std::string& key);
    void encodeFloat(float value, const std::string& key) { encodeDouble(value, key); }
    // Bytes (kept as Base64 in the file).
    void encodeData(const std::optional<std::string>& bytes, const std::string& key);
    // A dictionary, array or other value kept as it is.
    void encodeJSON(const nlohmann::json& value, const std::string& key);
    // An image's PNG bytes.
    void encodePNGImage(const std::optional<std::string>& png, const std::string& key);

    KeyedArchiver(const KeyedArchiver&) = delete;
    KeyedArchiver& operator=(const KeyedArchiver&) = delete;

  private:
    struct State;
    KeyedArchiver(State& state, nlohmann::json& fields, int depth);
    friend struct ArchiverAccess;
    State& state_;
    nlohmann::json& fields_;
    int depth_;
};

// What unarchiving gives: the object, or nullptr and why.
struct UnarchiveResult {
    std::shared_ptr<Coding> object;
    std::string error;  // empty when object is set

    explicit operator bool() const { return object != nullptr; }
    // The object as a T; nullptr when there is none or it is of another class.
    template <class T>
    [[nodiscard]] std::shared_ptr<T> as() const {
        return std::dynamic_pointer_cast<T>(object);
    }
};

// Reads one object's fields. A key that is missing reads as absent (nullopt, nullptr, 0,
// false, a JSON null). A key holding a value of another type also reads so, and makes the
// whole archive fail with an error naming the key; integers of either width read into
// either when the value fits, and integers read as doubles.
class KeyedUnarchiver {
  public:
    [[nodiscard]] static UnarchiveResult unarchiveObjectWithData(std::string_view data);
    [[nodiscard]] static UnarchiveResult unarchiveObjectWithFile(const std::string& path);

    [[nodiscard]] bool containsValueForKey(const std::string& key) const;
    // The nested object, made by the factory registered under its class name.
    std::shared_ptr<Coding> decodeObject(const std::string& key);
    // The same, when it is a T; an object of another class fails the archive.
    template <class T>
    std::shared_ptr<T> decodeObjectOfClass(const std::string& key) {
        std::shared_ptr<Coding> object = decodeObject(key);
        if (!object) return nullptr;
        auto typed = std::dynamic_pointer_cast<T>(object);
        if (!typed) failWithError("key \"" + key + "\" holds an object of unexpected class \"" +
                                  object->archiveClassName() + "\"");
        return typed;
    }
    std::vector<std::shared_ptr<Coding>> decodeObjects(const std::string& key);
    std::optional<std::string> decodeString(const std::string& key);
    bool decodeBool(const std::string& key);
    int32_t decodeInt32(const std::string& key);
    int64_t decodeInt64(const std::string& key);
    int64_t decodeInteger(const std::string& key) { return decodeInt64(key); }
    double decodeDouble(const std::string& key);
    float decodeFloat(const std::string& key) { return static_cast<float>(decodeDouble(key)); }
    std::optional<std::string> decodeData(const std::string& key);
    nlohmann::json decodeJSON(const std::string& key);
    std::optional<std::string> decodePNGImage(const std::string& key);

    // Makes the whole archive fail; the first error is the one reported.
    void failWithError(std::string message);
    [[nodiscard]] bool failed() const;

    KeyedUnarchiver(const KeyedUnarchiver&) = delete;
    KeyedUnarchiver& operator=(const KeyedUnarchiver&) = delete;

  private:
    struct State;
    KeyedUnarchiver(State& state, const nlohmann::json& fields, std::string path);
    friend struct UnarchiverAccess;
    // The typed value under key when it has the type; nullptr when the key is missing, and
    // nullptr with the archive failed when it holds something else.
    const nlohmann::json* find(const std::string& key, const char* type);
    // Hands the value under key to read; a value read refuses fails the archive, naming
    // what was to be read.
    void readValue(const std::string& key, const char* what, const std::function<bool(const nlohmann::json&)>& read);
    void failWrongType(const std::string& key, const nlohmann::json& value, const std::string& what);
    [[nodiscard]] std::string keyPath(const std::string& key) const;
    State& state_;
    const nlohmann::json& fields_;
    std::string path_;  // where this object sits in the archive ("content"), for errors
};

}  // namespace base::archive
