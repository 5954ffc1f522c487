/*
 * Serves contacts from a vCard file to callers with granted access, and tracks that access for the
 * whole process. allPeople() checks access, then the file's size, then hands the text to
 * readVCards(), where isWholeCards() screens it before the library parses it and personOf() turns
 * a card into a person. Access rests on one shared AccessState: an answer given to a prompt wins
 * over the setting, and completions wait there while the answer is undetermined. Two mutexes are
 * at work: one guards that state, the other admits one caller at a time to the library.
 */
#include "platform/device/AddressBook.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string_view>

#include "platform/base/Files.h"
#include "platform/base/Paths.h"
#include "platform/base/Queue.h"
#include "platform/base/Reset.h"
#include "platform/base/Settings.h"

extern "C" {
#include <vf_iface.h>
}

#ifndef KQX_DEMO_CONTACTS_FILE
#define KQX_DEMO_CONTACTS_FILE ""
#endif

namespace device {
namespace {

constexpr const char* kFileSetting = "device.addressBookFile";
constexpr const char* kAccessSetting = "device.addressBookAccess";
// A phone's address book is far smaller; a bigger file is not read.
constexpr std::size_t kLargestFile = 8u << 20;

// The library keeps its property search in one process-wide cursor: one caller at a time.
std::mutex gLibraryMutex;

// Process-wide, so AddressBook objects share one answer and one prompt. The prompt counts as
// showing exactly while waiting is not empty.
struct AccessState {
    std::mutex mutex;
    std::optional<bool> answered;
    std::vector<std::function<void(bool)>> waiting;
};

AccessState& accessState() {
    // Created once and not deleted, so the pointer captured by the reset callback stays valid. The
    // callback forgets the answer and drops waiting completions without calling them.
    static AccessState* state = [] {
        auto* created = new AccessState;
        base::registerReset([created] {
            std::lock_guard lock(created->mutex);
            created->answered.reset();
            created->waiting.clear();
        });
        return created;
    }();
    return *state;
}

// Queues the call instead of making it, so a completion does not run inside requestAccess() or
// answerAccessRequest() and does not hold up their caller.
void completeLater(std::function<void(bool)> completion, bool granted) {
    if (!completion) return;
    base::globalQueue().async([completion = std::move(completion), granted] { completion(granted); });
}

// The text values of a property, one per ";"-separated component (null components read "").
std::vector<std::string> components(VF_PROP_T* property) {
    void* value = nullptr;
    uint32_t size = 0;
    vf_encoding_t encoding = VF_ENC_UNKNOWN;
    if (!vf_get_prop_value(property, &value, &size, &encoding)) return {};
    if (encoding != VF_ENC_7BIT && encoding != VF_ENC_QUOTEDPRINTABLE && encoding != VF_ENC_8BIT) return {};
    // An 8-bit value arrives as one run of bytes, with size as its length. For the other two
    // encodings value is an array of string pointers, and size counts the components.
    if (encoding == VF_ENC_8BIT) return {std::string(static_cast<const char*>(value), size)};
    std::vector<std::string> texts;
    auto** strings = static_cast<char**>(value);
    for (uint32_t i = 0; i < size; ++i) texts.emplace_back(strings && strings[i] ? strings[i] : "");
    return texts;
}

// Backslashes pair up from the left, so an odd run at the end means that the last one escapes
// whatever follows. "a\" counts 1 and gives true; "a\\" counts 2, an escaped backslash, and gives
// false.
bool endsWithOddBackslashes(std::string_view text) {
    std::size_t count = 0;
    for (auto it = text.rbegin(); it != text.rend() && *it == '\\'; ++it) ++count;
    return count % 2 == 1;
}

// vCard 3.0 escapes ";" "," "\" and line breaks with a backslash; the library splits the
// structured value at every ";" and keeps the escapes, so the escaped ones are joined again
// here and the escapes undone.
std::vector<std::string> unescapedComponents(const std::vector<std::string>& raw) {
    std::vector<std::string> joined;
    // False for the first part, so back() is not called on an empty vector.
    bool continues = false;
    // "Smith\;Jones;Ann" arrives as "Smith\", "Jones" and "Ann". The first ends in an open escape,
    // so "Jones" is put back on with its ";", which leaves "Smith\;Jones" and "Ann". The loop
    // below turns these into "Smith;Jones" and "Ann".
    for (const std::string& part : raw) {
        if (continues)
            joined.back() += ";" + part;
        else
            joined.push_back(part);
        continues = endsWithOddBackslashes(joined.back());
    }
    // Undoing the escapes has to wait until the parts are joined, because the backslashes are what
    // shows where a value was split inside an escape.
    for (std::string& text : joined) {
        std::string plain;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // A backslash at the very end has nothing to escape and is kept as it is.
            if (text[i] == '\\' && i + 1 < text.size()) {
                const char next = text[++i];
                plain += next == 'n' || next == 'N' ? '\n' : next;
            } else {
                plain += text[i];
            }
        }
        text = std::move(plain);
    }
    return joined;
}

// Name fields the card lacks stay empty. Call it with gLibraryMutex held: the property search it
// steps through is the library's shared cursor.
AddressBookPerson personOf(VF_OBJECT_T* card) {
    AddressBookPerson person;
    VF_PROP_T* property = nullptr;
    if (vf_get_property(&property, card, VFGP_FIND, nullptr, VFP_NAME, nullptr)) {
        const auto name = unescapedComponents(components(property));
        // The name property puts the family name first and the given name second, and it may stop
        // after the first.
        if (!name.empty()) person.lastName = name[0];
        if (name.size() > 1) person.firstName = name[1];
    }
    if (vf_get_property(&property, card, VFGP_FIND, nullptr, "TEL", nullptr)) {
        do {
            // A number with pauses (";") comes back whole.
            std::string number;
            // Parts "5551" and "22" become "5551;22" again. A TEL property without readable text
            // still adds an empty number, so the list keeps one entry per property.
            const auto parts = components(property);
            for (std::size_t i = 0; i < parts.size(); ++i) number += (i ? ";" : "") + parts[i];
            // Searching backwards from position 0 can match at the start only, so "tel:" is
            // removed as a prefix and left alone elsewhere.
            if (number.rfind("tel:", 0) == 0) number.erase(0, 4);
            person.phoneNumbers.push_back(std::move(number));
        } while (vf_get_next_property(&property));
    }
    return person;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters of b as a has. The
    // casts matter too: std::tolower is undefined for most negative values, and bytes of UTF-8
    // text can be negative as plain char.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string fileName() {
    const std::string named = base::Settings::string(kFileSetting);
    if (named.empty()) return KQX_DEMO_CONTACTS_FILE;
    if (named.front() == '/') return named;
    return base::files::join(base::paths::home(), named);
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

bool containsIgnoringCase(std::string_view text, std::string_view part) {
    // Adding to at, rather than subtracting the sizes, keeps the unsigned arithmetic from wrapping
    // when part is longer than text; the loop then does not run at all.
    for (std::size_t at = 0; at + part.size() <= text.size(); ++at)
        if (equalsIgnoringCase(text.substr(at, part.size()), part)) return true;
    return false;
}

bool isWordCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
}

// A line's name: [group "."] name, then ";" parameters, the words of letters, digits and dashes
// starting with a letter or digit, the parameters of plain characters.
bool isPropertyName(std::string_view name) {
    // Without a ";" find() gives npos, which min() turns into the full length, leaving parameters
    // empty. "item1.TEL;TYPE=CELL" splits into the group "item1", the word "TEL" and the
    // parameters ";TYPE=CELL".
    const std::size_t semicolon = std::min(name.find(';'), name.size());
    const std::string_view head = name.substr(0, semicolon);
    const std::string_view parameters = name.substr(semicolon);
    const std::size_t dot = head.find('.');
    const std::string_view group = dot == std::string_view::npos ? std::string_view() : head.substr(0, dot);
    // Only the first dot separates a group. A second one stays in word, where isWord() refuses it.
    const std::string_view word = dot == std::string_view::npos ? head : head.substr(dot + 1);
    auto isWord = [](std::string_view part) {
        return !part.empty() && std::isalnum(static_cast<unsigned char>(part.front())) &&
               std::all_of(part.begin(), part.end(), isWordCharacter);
    };
    if (!isWord(word) || (dot != std::string_view::npos && !isWord(group))) return false;
    // Each parameter a word, or a word, "=" and a value of plain characters; none empty.
    for (std::size_t at = 0; at < parameters.size();) {
        // Here at stands on a ";". For ";TYPE=CELL;PREF" the first round takes "TYPE=CELL" with
        // next at 10, the second "PREF" with next at 15, the end. A trailing ";" leaves an empty
        // parameter, which is refused.
        const std::size_t next = std::min(parameters.find(';', at + 1), parameters.size());
        const std::string_view parameter = parameters.substr(at + 1, next - at - 1);
        at = next;
        const std::size_t equals = parameter.find('=');
        if (equals == std::string_view::npos) {
            if (!isWord(parameter)) return false;
            continue;
        }
        const std::string_view value = parameter.substr(equals + 1);
        if (!isWord(parameter.substr(0, equals)) || value.empty() ||
            !std::all_of(value.begin(), value.end(), [](char c) {
                return isWordCharacter(c) || c == ',' || c == '_' || c == '"' || c == ' ' || c == '/' ||
                       c == '+';
            }))
            return false;
    }
    return true;
}

// The library trusts its input's structure and reads outside its memory when a card's frame or a
// line's name is broken, so only files of whole cards reach it: cards one after another between
// "BEGIN:VCARD" and "END:VCARD" (none inside another), every line a name of plain characters, a
// colon and a value, or the continuation of a folded or quoted-printable line; no control
// characters but tabs and line ends (a carriage return only before a line feed).
bool isWholeCards(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Unsigned, so that UTF-8 bytes of 0x80 and above pass instead of turning negative and
        // falling below 0x20.
        const auto c = static_cast<unsigned char>(text[i]);
        // A carriage return ends a line only together with its line feed.
        if (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
        if (c < 0x20 && c != '\t' && c != '\r' && c != '\n') return false;
    }
    bool inside = false;
    int cards = 0;
    bool continues = false;  // the line before ended a quoted-printable value with "="
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        // Without a final line feed end is the size of the text, so at moves past it and the loop
        // stops.
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const bool folded = !line.empty() && (line.front() == ' ' || line.front() == '\t');
        // Continuations are handled before the line is read as a name, since they need no colon.
        // After "NOTE;ENCODING=QUOTED-PRINTABLE:ab=" the lines "cd=" and "ef" both count as value;
        // "ef" clears continues, so an unfolded line after it must be a name again. A folded line
        // cannot set continues by itself.
        if (continues || folded) {
            if (!inside) return false;
            continues = continues && !line.empty() && line.back() == '=';
            continue;
        }
        if (line.empty()) {
            continue;
        }
        if (!inside) {
            if (!equalsIgnoringCase(line, "BEGIN:VCARD")) return false;
            inside = true;
            continue;
        }
        if (equalsIgnoringCase(line, "END:VCARD")) {
            inside = false;
            ++cards;
            continue;
        }
        // Reached only inside a card, where another BEGIN would nest and an END of a different
        // kind would close something that was not opened.
        if (startsWithIgnoringCase(line, "BEGIN:") || startsWithIgnoringCase(line, "END:")) return false;
        // The name ends at the first colon; later ones belong to the value.
        const std::size_t colon = line.find(':');
        if (colon == 0 || colon == std::string_view::npos) return false;
        const std::string_view name = line.substr(0, colon);
        if (!isPropertyName(name)) return false;
        continues = line.back() == '=' && containsIgnoringCase(name, "QUOTED-PRINTABLE");
    }
    // A card left open fails, and so does text without a single card, such as an empty file.
    return !inside && cards > 0;
}

}  // namespace

std::optional<std::vector<AddressBookPerson>> readVCards(const std::string& text) {
    if (!isWholeCards(text)) return std::nullopt;
    // The screening above does not touch the library and needs no lock. Parsing, the property
    // searches in personOf() and the deletion all have to stay under it.
    std::lock_guard lock(gLibraryMutex);
    VF_OBJECT_T* first = nullptr;
    VF_PARSER_T* parser = nullptr;
    if (!vf_parse_init(&parser, &first)) return std::nullopt;
    std::string buffer = text;
    const bool parsed = vf_parse_text(parser, buffer.data(), static_cast<int>(buffer.size())) != FALSE;
    // Called even when parsing failed, so the parser is ended on both paths.
    const bool ended = vf_parse_end(parser) != FALSE;
    std::optional<std::vector<AddressBookPerson>> people;
    if (parsed && ended && first) {
        people.emplace();
        // card moves along the list while first keeps its head, which the deletion below needs.
        VF_OBJECT_T* card = first;
        do {
            const char* type = vf_get_object_type(card);
            // One object of another type discards the people read so far: the caller gets the
            // whole list or nullopt, not a part. The break still leads to the deletion.
            if (!type || !equalsIgnoringCase(type, "VCARD")) {
                people.reset();
                break;
            }
            people->push_back(personOf(card));
        } while (vf_get_next_object(&card));
    }
    if (first) vf_delete_object(first, TRUE);
    return people;
}

AddressBookAccess AddressBook::authorizationStatus() {
    AccessState& state = accessState();
    {
        std::lock_guard lock(state.mutex);
        if (state.answered) return *state.answered ? AddressBookAccess::Granted : AddressBookAccess::Denied;
    }
    const std::string setting = base::Settings::string(kAccessSetting, "granted");
    if (setting == "granted") return AddressBookAccess::Granted;
    if (setting == "undetermined") return AddressBookAccess::Undetermined;
    return AddressBookAccess::Denied;
}

std::shared_ptr<AddressBook> AddressBook::create() {
    std::string path = fileName();
    if (path.empty()) return nullptr;
    return std::make_shared<AddressBook>(std::move(path));
}

void AddressBook::requestAccess(std::function<void(bool granted)> completion) {
    // Asked before the lock is taken, because authorizationStatus() locks the same mutex, which is
    // not recursive.
    const AddressBookAccess known = authorizationStatus();
    if (known == AddressBookAccess::Undetermined) {
        AccessState& state = accessState();
        std::lock_guard lock(state.mutex);
        // An empty completion waits as well and so raises the prompt; completeLater() skips it
        // once the answer comes.
        state.waiting.push_back(std::move(completion));
        return;
    }
    completeLater(std::move(completion), known == AddressBookAccess::Granted);
}

bool AddressBook::answerAccessRequest(bool granted) {
    AccessState& state = accessState();
    std::vector<std::function<void(bool)>> waiting;
    {
        std::lock_guard lock(state.mutex);
        // With nobody waiting answered is left alone, so an answer nobody asked for does not
        // override the setting.
        if (state.waiting.empty()) return false;
        state.answered = granted;
        // Taken out under the lock, so a completion is handed to one answer only; the queueing
        // happens after the lock is released.
        waiting.swap(state.waiting);
    }
    for (auto& completion : waiting) completeLater(std::move(completion), granted);
    return true;
}

bool AddressBook::isAccessPromptShowing() {
    AccessState& state = accessState();
    std::lock_guard lock(state.mutex);
    return !state.waiting.empty();
}

std::vector<AddressBookPerson> AddressBook::allPeople() const {
    if (authorizationStatus() != AddressBookAccess::Granted) return {};
    std::error_code error;
    // The error_code overload reports a missing file through error instead of throwing. A file of
    // exactly 8388608 bytes is still read.
    const auto size = std::filesystem::file_size(path_, error);
    if (error || size > kLargestFile) {
        std::fprintf(stderr, "device: the address book %s is missing or too large: no persons\n",
                     path_.c_str());
        return {};
    }
    const auto text = base::files::read(path_);
    // A file that cannot be read and text that is refused both end as nullopt and share the
    // message below.
    auto people = text ? readVCards(*text) : std::nullopt;
    if (!people) {
        std::fprintf(stderr, "device: the address book %s does not parse as vCards: no persons\n",
                     path_.c_str());
        return {};
    }
    return std::move(*people);
}

}  // namespace device
