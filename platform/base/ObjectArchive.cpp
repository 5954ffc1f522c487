/*
 * Turns a tree of Coding objects into the typed JSON of the keyed archives and back. Writing
 * recurses through ArchiverAccess::encode, which gives each object a coder for its own fields;
 * nested objects return to it one level deeper. Reading mirrors this in UnarchiverAccess::decode,
 * which makes each object with the factory registered for its class name, so classes must be
 * registered before an archive holding them is read. One State per run is shared by the nested
 * coders, and a depth overrun or an error recorded there voids the whole result.
 */
#include "platform/base/ObjectArchive.h"

#include <map>
#include <mutex>

#include "platform/base/Crypto.h"
#include "platform/base/Files.h"
#include "platform/base/Json.h"
#include "platform/base/KeyedArchive.h"

namespace base::archive {

using detail::tagged;
using detail::untag;

namespace {

// An object is {"object": {"class": name, "fields": {key: typed value}}}; the typed values
// are those of the record archives plus "object", "objects", "data" and "png".
constexpr const char* kObject = "object";
constexpr const char* kObjects = "objects";
constexpr const char* kClass = "class";
constexpr const char* kFields = "fields";

struct Registry {
    std::mutex mutex;
    std::map<std::string, ClassFactory, std::less<>> factories;  // guarded by mutex
};

// Built on first use, so classes can register from static initializers in whatever order these
// run.
Registry& registry() {
    static Registry* shared = new Registry;  // never destroyed: used until the process ends
    return *shared;
}

// Returns a copy, so the lock is released before the factory is called and a factory may use the
// registry itself. An unknown class gives an empty function.
ClassFactory factoryFor(const std::string& className) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.factories.find(className);
    return it == r.factories.end() ? ClassFactory{} : it->second;
}

// Names only the type tag in error messages, not the content: {"int32": 5} becomes a value of type
// "int32".
std::string describe(const nlohmann::json& typed) {
    if (typed.is_object() && typed.size() == 1) return "a value of type \"" + typed.begin().key() + "\"";
    return "a value without a type";
}

}  // namespace

// The first registration of a name stays; a second one changes nothing and returns false. An empty
// factory is refused because factoryFor uses one to mean an unknown class.
bool registerClass(const std::string& className, ClassFactory factory) {
    if (!factory) return false;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.factories.emplace(className, std::move(factory)).second;
}

bool isClassRegistered(const std::string& className) { return static_cast<bool>(factoryFor(className)); }

// ---- archiving

struct KeyedArchiver::State {
    // Stays set for the rest of the run once an object nests too deep.
    bool tooDeep = false;
};

struct ArchiverAccess {
    // The typed value of an object, or null when it nests too deep.
    static nlohmann::json encode(KeyedArchiver::State& state, const Coding& object, int depth) {
        // The root has depth 0, so an object at exactly kMaxDepth is still written. Objects that
        // refer back to each other also stop here instead of recursing without end.
        if (depth > KeyedArchiver::kMaxDepth) {
            state.tooDeep = true;
            return nullptr;
        }
        nlohmann::json fields = nlohmann::json::object();
        // The coder writes straight into fields, so they may be moved into the body only after
        // encodeWithCoder has returned.
        KeyedArchiver coder(state, fields, depth);
        object.encodeWithCoder(coder);
        nlohmann::json body = nlohmann::json::object();
        // This must be the name the class is registered under, or reading the archive back fails
        // with an unknown class.
        body[kClass] = object.archiveClassName();
        body[kFields] = std::move(fields);
        return tagged(kObject, std::move(body));
    }
};

KeyedArchiver::KeyedArchiver(State& state, nlohmann::json& fields, int depth)
    : state_(state), fields_(fields), depth_(depth) {}

std::optional<std::string> KeyedArchiver::archivedDataWithRootObject(const Coding& object) {
    State state;
    nlohmann::json root = ArchiverAccess::encode(state, object, 0);
    // Checked before any text is made, because a tree that is too deep holds nulls in place of the
    // refused objects.
    if (state.tooDeep) return std::nullopt;
    return detail::documentText(root);
}

bool KeyedArchiver::archiveRootObject(const Coding& object, const std::string& path) {
    std::optional<std::string> data = archivedDataWithRootObject(object);
    // When the tree nests too deep nothing is written, and a file already at path stays as it was.
    return data && files::writeAtomically(path, *data, /*ownerOnly=*/true);
}

void KeyedArchiver::encodeObject(const Coding* object, const std::string& key) {
    // A null object leaves no key, which decodeObject reads back as nullptr.
    if (!object) return;
    // Objects are written by value: one stored under two keys appears twice in the archive and
    // reads back as two separate objects.
    fields_[key] = ArchiverAccess::encode(state_, *object, depth_ + 1);
}

void KeyedArchiver::encodeObjects(const std::vector<std::shared_ptr<const Coding>>& objects,
                                  const std::string& key) {
    nlohmann::json items = nlohmann::json::array();
    // A null element becomes {"none": null}, so the elements after it keep their positions.
    for (const auto& object : objects)
        items.push_back(object ? ArchiverAccess::encode(state_, *object, depth_ + 1) : tagged("none", nullptr));
    fields_[key] = tagged(kObjects, std::move(items));
}

void KeyedArchiver::encodeString(const std::optional<std::string>& value, const std::string& key) {
    // An empty string is stored while nullopt leaves no key, so the two stay distinct on reading.
    if (value) fields_[key] = detail::encode(*value);
}

// The scalar methods store false and 0 too, so containsValueForKey can tell them from a key that
// was not written.
void KeyedArchiver::encodeBool(bool value, const std::string& key) { fields_[key] = detail::encode(value); }
void KeyedArchiver::encodeInt32(int32_t value, const std::string& key) { fields_[key] = detail::encode(value); }
void KeyedArchiver::encodeInt64(int64_t value, const std::string& key) { fields_[key] = detail::encode(value); }
void KeyedArchiver::encodeDouble(double value, const std::string& key) { fields_[key] = detail::encode(value); }

void KeyedArchiver::encodeData(const std::optional<std::string>& bytes, const std::string& key) {
    // Raw bytes need Base64, since toJsonText replaces whatever is not valid UTF-8 inside a
    // string.
    if (bytes) fields_[key] = tagged("data", crypto::base64Encode(*bytes));
}

void KeyedArchiver::encodeJSON(const nlohmann::json& value, const std::string& key) {
    // A null value needs no key, because decodeJSON returns null for a missing one.
    if (!value.is_null()) fields_[key] = detail::encode(value);
}

void KeyedArchiver::encodePNGImage(const std::optional<std::string>& png, const std::string& key) {
    if (png) fields_[key] = tagged("png", crypto::base64Encode(*png));
}

// ---- unarchiving

struct KeyedUnarchiver::State {
    // The first error of the run; empty means that nothing has failed.
    std::string error;
    int depth = 0;  // how deep the object being read sits below the root
};

struct UnarchiverAccess {
    // The object of a typed value; nullptr (with the error recorded) when it is none.
    static std::shared_ptr<Coding> decode(KeyedUnarchiver::State& state, const nlohmann::json& typed,
                                          const std::string& path) {
        // Used in messages only; a nested path looks like "items[2].owner".
        const std::string where = path.empty() ? "the archive's root" : "\"" + path + "\"";
        const nlohmann::json* body = untag(typed, kObject);
        if (!body || !body->is_object()) {
            fail(state, where + " holds " + describe(typed) + " where an object is read");
            return nullptr;
        }
        auto className = body->find(kClass);
        auto fields = body->find(kFields);
        if (className == body->end() || !className->is_string() || fields == body->end() ||
            !fields->is_object()) {
            fail(state, "the object at " + where + " has no class name or no fields");
            return nullptr;
        }
        const auto& name = className->get_ref<const std::string&>();
        ClassFactory factory = factoryFor(name);
        if (!factory) {
            fail(state, "the object at " + where + " is of unknown class \"" + name + "\"");
            return nullptr;
        }
        // No archiver writes deeper: whatever reads can be archived again.
        if (state.depth > KeyedArchiver::kMaxDepth) {
            fail(state, "the object at " + where + " is nested deeper than " +
                            std::to_string(KeyedArchiver::kMaxDepth) + " objects");
            return nullptr;
        }
        std::shared_ptr<Coding> object = factory();
        if (!object) {
            fail(state, "the class \"" + name + "\" made no object");
            return nullptr;
        }
        KeyedUnarchiver coder(state, *fields, path);
        // Raised only while this object reads its fields, so nested objects count one level deeper
        // and siblings do not add up.
        ++state.depth;
        object->initWithCoder(coder);
        --state.depth;
        // An error recorded by initWithCoder or by a nested object drops this object too, so no
        // half-read tree gets out.
        return state.error.empty() ? object : nullptr;
    }

    static void fail(KeyedUnarchiver::State& state, std::string message) {
        // Keeps the first message, which is closest to the cause; failures that follow from it do
        // not replace it.
        if (state.error.empty()) state.error = std::move(message);
    }

    static UnarchiveResult root(const std::optional<nlohmann::json>& root) {
        if (!root) return {nullptr, "not a keyed archive (missing, damaged or of another format)"};
        KeyedUnarchiver::State state;
        std::shared_ptr<Coding> object;
        try {
            object = decode(state, *root, "");
        } catch (const nlohmann::json::exception& e) {
            // Reached when an initWithCoder lets a JSON exception through; an error recorded
            // earlier still wins.
            fail(state, std::string("damaged archive: ") + e.what());
        }
        if (!state.error.empty()) return {nullptr, state.error};
        return {std::move(object), ""};
    }
};

KeyedUnarchiver::KeyedUnarchiver(State& state, const nlohmann::json& fields, std::string path)
    : state_(state), fields_(fields), path_(std::move(path)) {}

UnarchiveResult KeyedUnarchiver::unarchiveObjectWithData(std::string_view data) {
    return UnarchiverAccess::root(detail::documentRoot(data));
}

UnarchiveResult KeyedUnarchiver::unarchiveObjectWithFile(const std::string& path) {
    // Tells a missing file from an unreadable one, as readDocument returns nullopt for both.
    if (!files::exists(path)) return {nullptr, "no archive at " + path};
    return UnarchiverAccess::root(detail::readDocument(path));
}

// Looks at the key alone; a value of the wrong type still counts as present.
bool KeyedUnarchiver::containsValueForKey(const std::string& key) const { return fields_.contains(key); }

// The message must not be empty, because an empty error text stands for success.
void KeyedUnarchiver::failWithError(std::string message) { UnarchiverAccess::fail(state_, std::move(message)); }

// Covers the whole run, so it is also true after an error in another object of the same archive.
bool KeyedUnarchiver::failed() const { return !state_.error.empty(); }

std::string KeyedUnarchiver::keyPath(const std::string& key) const {
    return path_.empty() ? key : path_ + "." + key;
}

void KeyedUnarchiver::failWrongType(const std::string& key, const nlohmann::json& value, const std::string& what) {
    failWithError("key \"" + keyPath(key) + "\" holds " + describe(value) + " where " + what + " is read");
}

// A missing key gives nullptr without an error, a value with another type tag gives nullptr with
// one; failed() tells them apart.
const nlohmann::json* KeyedUnarchiver::find(const std::string& key, const char* type) {
    auto it = fields_.find(key);
    if (it == fields_.end()) return nullptr;
    if (const nlohmann::json* value = untag(*it, type)) return value;
    failWrongType(key, *it, std::string("\"") + type + "\"");
    return nullptr;
}

// Calls read with the value still in its type tag, and only when the key exists. A missing key is
// no error and leaves the caller's default in place.
void KeyedUnarchiver::readValue(const std::string& key, const char* what,
                                const std::function<bool(const nlohmann::json&)>& read) {
    auto it = fields_.find(key);
    if (it != fields_.end() && !read(*it)) failWrongType(key, *it, what);
}

std::shared_ptr<Coding> KeyedUnarchiver::decodeObject(const std::string& key) {
    auto it = fields_.find(key);
    if (it == fields_.end()) return nullptr;
    return UnarchiverAccess::decode(state_, *it, keyPath(key));
}

std::vector<std::shared_ptr<Coding>> KeyedUnarchiver::decodeObjects(const std::string& key) {
    std::vector<std::shared_ptr<Coding>> objects;
    const nlohmann::json* items = find(key, kObjects);
    if (!items) return objects;
    if (!items->is_array()) {
        failWithError("key \"" + keyPath(key) + "\" holds no array of objects");
        return objects;
    }
    const std::string base = keyPath(key);
    // Stops at the first error, since the list is thrown away then anyway.
    for (size_t i = 0; i < items->size() && !failed(); ++i) {
        const nlohmann::json& item = (*items)[i];
        if (untag(item, "none"))
            objects.push_back(nullptr);
        else
            objects.push_back(UnarchiverAccess::decode(state_, item, base + "[" + std::to_string(i) + "]"));
    }
    // Callers get the full list or none of it. An empty result can mean a missing key, an empty
    // array or a failure, and failed() singles out the last.
    if (failed()) objects.clear();
    return objects;
}

namespace {

// Reads a typed value through the record archive's rules; false when it does not fit.
template <class F>
bool read(const nlohmann::json& typed, F& value) {
    // Catching here lets readValue name the key at fault, where root() could only report a damaged
    // archive.
    try {
        return detail::decode(typed, value);
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

// The bytes of a value of the type kept as Base64 text.
std::optional<std::string> base64Bytes(const nlohmann::json& typed, const char* type) {
    const nlohmann::json* text = untag(typed, type);
    if (!text || !text->is_string()) return std::nullopt;
    return crypto::base64Decode(text->get_ref<const std::string&>());
}

}  // namespace

std::optional<std::string> KeyedUnarchiver::decodeString(const std::string& key) {
    std::optional<std::string> value;
    readValue(key, "a text", [&value](const nlohmann::json& typed) {
        // emplace() makes an empty string to read into; without the reset below, a failed read
        // would return "" instead of nullopt.
        if (read(typed, value.emplace())) return true;
        value.reset();
        return false;
    });
    return value;
}

bool KeyedUnarchiver::decodeBool(const std::string& key) {
    bool value = false;
    readValue(key, "a boolean", [&value](const nlohmann::json& typed) { return read(typed, value); });
    return value;
}

int32_t KeyedUnarchiver::decodeInt32(const std::string& key) {
    int32_t value = 0;
    // The width tag may differ if the number fits: {"int64": 5} gives 5, while {"int64":
    // 3000000000} is an error and leaves 0.
    readValue(key, "a 32-bit integer", [&value](const nlohmann::json& typed) { return read(typed, value); });
    return value;
}

int64_t KeyedUnarchiver::decodeInt64(const std::string& key) {
    int64_t value = 0;
    readValue(key, "a 64-bit integer", [&value](const nlohmann::json& typed) { return read(typed, value); });
    return value;
}

double KeyedUnarchiver::decodeDouble(const std::string& key) {
    double value = 0;
    // Integer tags are accepted as well, so {"int32": 3} gives 3.0, and {"double": "inf"} gives
    // infinity.
    readValue(key, "a number", [&value](const nlohmann::json& typed) { return read(typed, value); });
    return value;
}

std::optional<std::string> KeyedUnarchiver::decodeData(const std::string& key) {
    std::optional<std::string> bytes;
    readValue(key, "Base64 text of bytes", [&bytes](const nlohmann::json& typed) {
        // Stores the result and tests it in one step, so bytes that cannot be read stay nullopt
        // and are reported.
        return (bytes = base64Bytes(typed, "data")).has_value();
    });
    return bytes;
}

nlohmann::json KeyedUnarchiver::decodeJSON(const std::string& key) {
    const nlohmann::json* value = find(key, "json");
    return value ? *value : nlohmann::json();
}

std::optional<std::string> KeyedUnarchiver::decodePNGImage(const std::string& key) {
    std::optional<std::string> png;
    readValue(key, "Base64 text of an image", [&png](const nlohmann::json& typed) {
        // The tag has to be "png": bytes stored with encodeData are refused here, as images are in
        // decodeData.
        return (png = base64Bytes(typed, "png")).has_value();
    });
    return png;
}

}  // namespace base::archive
