/*
 * Reads the settings from a property list and falls back to a default for each entry that is
 * absent or unusable. load turns the file into a JSON tree, entry finds a value by section and
 * key, the value readers convert it, and side, quality and flag add the range checks and report
 * bad entries on stderr. An empty optional from these three means that load uses the default. Each
 * load begins with an empty tree and assigns the settings anew, so values from an earlier file do
 * not linger.
 */
#include "im/client/VXLocalConfiguration.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/base/Bundle.h"
#include "platform/base/Files.h"
#include "platform/base/PropertyList.h"
#include "platform/base/Reset.h"

namespace {

void complain(const std::string& section, const std::string& key, const char* what) {
    std::fprintf(stderr, "%s: \"%s\".\"%s\" %s; the default is used\n", VXLocalConfiguration::kFileName,
                 section.c_str(), key.c_str(), what);
}

// The entry, or nullptr when the section or the key is absent. A section that is no
// dictionary counts as absent.
const nlohmann::json* entry(const nlohmann::json& root, const std::string& section, const std::string& key) {
    // The returned pointer points into root and holds only while root is neither changed nor
    // destroyed. An absent section or key is normal and is not reported.
    auto s = root.find(section);
    if (s == root.end()) return nullptr;
    if (!s->is_object()) {
        complain(section, key, "sits in a section that is no dictionary");
        return nullptr;
    }
    auto k = s->find(key);
    return k == s->end() ? nullptr : &*k;
}

// A text that is a number and nothing else.
template <class T>
std::optional<T> numberInText(const std::string& text) {
    T number{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The end check refuses trailing characters, and from_chars itself takes no leading blank or
    // plus sign: "60" is read, while "60s", " 60" and "+60" are not.
    if (error == std::errc() && end == text.data() + text.size()) return number;
    return std::nullopt;
}

// Integers by their integer value: reals are truncated, texts of a whole number are read.
std::optional<int64_t> integerValue(const nlohmann::json& value) {
    // This test comes first because is_number_integer is true for unsigned values as well, and
    // reading one above the signed maximum as int64_t would make it negative. Such a value is
    // capped instead.
    if (value.is_number_unsigned()) {
        const uint64_t n = value.get<uint64_t>();
        return n > uint64_t(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max() : int64_t(n);
    }
    if (value.is_number_integer()) return value.get<int64_t>();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (std::isnan(d)) return std::nullopt;
        // Converting a double outside the int64_t range is undefined, so the limits sit just
        // inside it. Between them the fraction is cut off: 59.9 gives 59 and -0.5 gives 0.
        if (d >= 9.2e18) return std::numeric_limits<int64_t>::max();
        if (d <= -9.2e18) return std::numeric_limits<int64_t>::min();
        return int64_t(d);
    }
    // Texts are stricter than reals: the real 1.5 gives 1, but the text "1.5" gives nothing.
    if (value.is_string()) return numberInText<int64_t>(value.get_ref<const std::string&>());
    return std::nullopt;
}

std::optional<double> realValue(const nlohmann::json& value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) return numberInText<double>(value.get_ref<const std::string&>());
    return std::nullopt;
}

// A text is not accepted here, so "1" or "true" written as a string is reported by flag and leaves
// the default.
std::optional<bool> boolValue(const nlohmann::json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() != 0;
    return std::nullopt;
}

// A side in points: 1 to kMaxImageSide.
std::optional<uint64_t> side(const nlohmann::json& root, const std::string& section, const std::string& key) {
    const nlohmann::json* value = entry(root, section, key);
    if (!value) return std::nullopt;
    const std::optional<int64_t> n = integerValue(*value);
    if (!n) {
        complain(section, key, "is no integer");
        return std::nullopt;
    }
    if (*n < 1) {
        complain(section, key, "is below 1");
        return std::nullopt;
    }
    // The cast relies on the check above: a negative number would turn into a huge unsigned one
    // and be taken as the largest side.
    if (uint64_t(*n) > VXLocalConfiguration::kMaxImageSide) {
        complain(section, key, "is too large and is taken as the largest side");
        return VXLocalConfiguration::kMaxImageSide;
    }
    return uint64_t(*n);
}

// A JPEG quality: 0 to 1.
std::optional<float> quality(const nlohmann::json& root, const std::string& section, const std::string& key) {
    const nlohmann::json* value = entry(root, section, key);
    if (!value) return std::nullopt;
    const std::optional<double> q = realValue(*value);
    // The negated range test also refuses NaN, for which both comparisons are false; testing for
    // below 0 or above 1 would let it through.
    if (!q || !(*q >= 0 && *q <= 1)) {
        complain(section, key, "is no quality from 0 to 1");
        return std::nullopt;
    }
    return float(*q);
}

std::optional<bool> flag(const nlohmann::json& root, const std::string& section, const std::string& key) {
    const nlohmann::json* value = entry(root, section, key);
    if (!value) return std::nullopt;
    const std::optional<bool> b = boolValue(*value);
    if (!b) complain(section, key, "is no boolean");
    return b;
}

}  // namespace

VXLocalConfiguration& VXLocalConfiguration::sharedInstance() {
    // The initialiser of a function static runs once, even when several threads make the first
    // call together, so one instance is created and one reset registered.
    static VXLocalConfiguration* shared = [] {
        // The path is looked up again at each reset and not remembered. Without the file it is
        // empty, and load then uses the defaults.
        const auto path = [] {
            return base::Bundle::main().pathForResource("VXConfig", "plist").value_or("");
        };
        auto* created = new VXLocalConfiguration(path());  // never destroyed: read until the process ends
        base::registerReset([created, path] { created->load(path()); });
        return created;
    }();
    return *shared;
}

VXLocalConfiguration::VXLocalConfiguration(const std::string& path) { load(path); }

// Only exact rates match: 12200 gives 7, while 12000 falls to the default. That default is a mode
// number like the other results, despite its name.
int VXLocalConfiguration::modeForBitRate(int64_t bitRate) {
    switch (bitRate) {
        case 4750: return 0;
        case 5150: return 1;
        case 5900: return 2;
        case 6700: return 3;
        case 7400: return 4;
        case 7950: return 5;
        case 10200: return 6;
        case 12200: return 7;
        default: return kDefaultVoiceEncodeBitRate;
    }
}

void VXLocalConfiguration::load(const std::string& path) {
    nlohmann::json root = nlohmann::json::object();
    // A file that does not exist is passed over silently; one that exists but holds no dictionary
    // is reported. Either way root stays an empty object and the lookups below find nothing.
    if (!path.empty() && base::files::exists(path)) {
        std::optional<nlohmann::json> read = base::readPropertyList(path);
        if (read && read->is_object())
            root = std::move(*read);
        else
            std::fprintf(stderr, "%s: %s holds no dictionary; every setting keeps its default\n", kFileName,
                         path.c_str());
    }

    int mode = kDefaultVoiceEncodeBitRate;
    if (const nlohmann::json* rate = entry(root, "Voice", "AudioEncodingBitRate")) {
        // An integer that matches no rate takes the default mode without a message; only a value
        // that is no integer is reported.
        if (std::optional<int64_t> bitRate = integerValue(*rate))
            mode = modeForBitRate(*bitRate);
        else
            complain("Voice", "AudioEncodingBitRate", "is no integer");
    }
    voiceEncodeBitRate_ = mode;

    // Each setting falls back separately, so one bad entry leaves the others as the file gives
    // them.
    imageQuality_ = quality(root, "Image", "ImageQuality").value_or(kDefaultQuality);
    imageWidth_ = side(root, "Image", "ImageWidth").value_or(kDefaultImageSide);
    imageHeight_ = side(root, "Image", "ImageHeight").value_or(kDefaultImageSide);
    thumbnailWidth_ = side(root, "Image", "ThumbnailWidth").value_or(kDefaultThumbnailSide);
    thumbnailHeight_ = side(root, "Image", "ThumbnailHeight").value_or(kDefaultThumbnailSide);
    thumbnailQuality_ = quality(root, "Image", "ThumbnailQuality").value_or(kDefaultQuality);

    // Off unless the file turns it on, which a non-zero number does as well as true.
    forceKeepAlive_ = flag(root, "Connection", "ForceKeepAlive").value_or(false);
    uint64_t reconnect = kDefaultMaxReconnectTimer;
    // Read without side because no upper limit applies here: 0 or -5 keeps the default silently,
    // and 90 is taken as it is.
    if (const nlohmann::json* timer = entry(root, "Connection", "MaxReconnectTimer")) {
        std::optional<int64_t> seconds = integerValue(*timer);
        if (!seconds) complain("Connection", "MaxReconnectTimer", "is no integer");
        // Values below 1 leave the default, as the library always did.
        if (seconds && *seconds >= 1) reconnect = uint64_t(*seconds);
    }
    maxReconnectTimer_ = reconnect;

    isOpenMessageReceipt_ = flag(root, "Message_Read_Receipt", "isOpenMessageReceipt").value_or(false);
}
