#include "platform/ui/DataDetector.h"

#include <glib.h>

#include <algorithm>
#include <array>

namespace ui {
namespace {

// One code point of the searched text with where it starts in UTF-8 bytes and UTF-16 units.
struct CodePoint {
    char32_t c;
    size_t byte;
    size_t unit;
};

// Malformed bytes become U+FFFD and count one unit each, as the layout code counts them.
std::vector<CodePoint> decode(std::string_view s) {
    std::vector<CodePoint> out;
    out.reserve(s.size());
    size_t unit = 0;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) n = 0;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) n = 0;
        char32_t cp = 0xFFFD;
        if (n == 1) cp = c;
        if (n == 2) cp = char32_t(c & 0x1F) << 6 | (s[i + 1] & 0x3F);
        if (n == 3) cp = char32_t(c & 0x0F) << 12 | char32_t(s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F);
        if (n == 4)
            cp = char32_t(c & 0x07) << 18 | char32_t(s[i + 1] & 0x3F) << 12 | char32_t(s[i + 2] & 0x3F) << 6 |
                 (s[i + 3] & 0x3F);
        out.push_back({cp, i, unit});
        unit += n == 4 ? 2 : 1;
        i += n == 0 ? 1 : n;
    }
    out.push_back({0, s.size(), unit});  // end sentinel
    return out;
}

bool isAsciiLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool isAsciiAlnum(char32_t c) { return isAsciiLetter(c) || isDigit(c); }
char lower(char32_t c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); }

// Whether c carries a word on, so that no word boundary lies beside it. Ideographs and kana
// stand alone (each is its own word next to Latin text); symbols, emoji and punctuation
// break words.
bool continuesWord(char32_t c) {
    if (c < 0x80) return isAsciiAlnum(c) || c == '_';
    if (!g_unichar_isalnum(gunichar(c))) return false;
    switch (g_unichar_get_script(gunichar(c))) {
        case G_UNICODE_SCRIPT_HAN:
        case G_UNICODE_SCRIPT_HIRAGANA:
        case G_UNICODE_SCRIPT_KATAKANA:
        case G_UNICODE_SCRIPT_BOPOMOFO: return false;
        default: return true;
    }
}

// Where a link written without a scheme may end: the common generic and country domains.
bool isCommonTopLevelDomain(std::string_view tld) {
    static constexpr std::array<std::string_view, 40> kDomains = {
        "com", "net", "org", "edu", "gov", "mil", "int", "info", "biz", "name", "pro", "mobi", "asia", "top",
        "xyz", "vip", "shop", "site", "online", "tech", "app", "dev", "io", "co", "cc", "tv", "me", "cn",
        "hk", "mo", "tw", "jp", "kr", "sg", "uk", "us", "de", "fr", "au", "ca"};
    return std::find(kDomains.begin(), kDomains.end(), tld) != kDomains.end();
}

class Scanner {
public:
    Scanner(std::string_view text, uint64_t types) : text_(text), cps_(decode(text)), n_(cps_.size() - 1), types_(types) {}

    std::vector<TextCheckingResult> run() {
        std::vector<TextCheckingResult> results;
        for (size_t i = 0; i < n_;) {
            if (!boundaryBefore(i)) {
                ++i;
                continue;
            }
            std::optional<TextCheckingResult> found;
            if (types_ & TextCheckingTypeLink) {
                if (!found) found = schemeLink(i);
                if (!found) found = mailLink(i);
                if (!found) found = webLink(i);
            }
            if (!found && (types_ & TextCheckingTypePhoneNumber)) found = phoneNumber(i);
            if (!found) {
                ++i;
                continue;
            }
            i = endIndex_;
            results.push_back(std::move(*found));
        }
        return results;
    }

private:
    char32_t at(size_t i) const { return i < n_ ? cps_[i].c : 0; }
    std::string slice(size_t from, size_t to) const {
        return std::string(text_.substr(cps_[from].byte, cps_[to].byte - cps_[from].byte));
    }
    TextCheckingResult result(uint64_t type, size_t from, size_t to) {
        endIndex_ = to;
        TextCheckingResult r;
        r.resultType = type;
        r.range = {cps_[from].unit, cps_[to].unit - cps_[from].unit};
        return r;
    }
    // Word boundaries as Unicode finds them in chat text: none beside a letter or digit, nor
    // across a dot or apostrophe between letters ("résumé.example") or a dot or comma
    // between digits ("2024.13800138000").
    bool boundaryBefore(size_t i) const {
        if (i == 0) return true;
        const char32_t p = at(i - 1);
        if (continuesWord(p)) return false;
        if (i < 2 || !continuesWord(at(i - 2)) || !continuesWord(at(i))) return true;
        const bool letters = !isDigit(at(i - 2)) && !isDigit(at(i));
        const bool numbers = isDigit(at(i - 2)) && isDigit(at(i));
        if (letters && (p == '.' || p == ':' || p == '\'')) return false;
        if (numbers && (p == '.' || p == ',' || p == ';')) return false;
        return true;
    }
    bool endsWord(size_t to) const { return to >= n_ || !continuesWord(at(to)); }

    // The end of an address run from `from`: up to white space, a control or non-ASCII
    // character, then without trailing punctuation or a closing bracket it never opened.
    size_t addressEnd(size_t from) const {
        size_t e = from;
        while (e < n_ && at(e) > 0x20 && at(e) < 0x7F) ++e;
        while (e > from) {
            const char32_t last = at(e - 1);
            if (std::u32string_view(U".,;:!?").find(last) != std::u32string_view::npos) {
                --e;
                continue;
            }
            const size_t bracket = std::u32string_view(U")]}").find(last);
            if (bracket != std::u32string_view::npos) {
                const char32_t open = U"([{"[bracket];
                long depth = 0;
                for (size_t k = from; k < e; ++k) depth += at(k) == open ? 1 : at(k) == last ? -1 : 0;
                if (depth < 0) {
                    --e;
                    continue;
                }
            }
            break;
        }
        return e;
    }

    // Labels of letters, digits and dashes joined by single dots; returns the end and the
    // number of labels, the last label's span in *tld.
    size_t hostEnd(size_t from, size_t* labels, std::pair<size_t, size_t>* tld) const {
        size_t e = from, count = 0, end = from;
        while (true) {
            size_t k = e;
            while (isAsciiAlnum(at(k)) || at(k) == '-') ++k;
            if (k == e) break;
            ++count;
            *tld = {e, k};
            end = k;
            if (at(k) != '.' || !(isAsciiAlnum(at(k + 1)))) break;
            e = k + 1;
        }
        *labels = count;
        return end;
    }

    std::optional<TextCheckingResult> schemeLink(size_t i) {
        if (!isAsciiLetter(at(i))) return std::nullopt;
        size_t k = i + 1;
        while (isAsciiAlnum(at(k)) || at(k) == '+' || at(k) == '-' || at(k) == '.') ++k;
        if (at(k) != ':') return std::nullopt;
        std::string scheme;
        for (size_t j = i; j < k; ++j) scheme += lower(at(j));
        if (scheme == "mailto") {
            auto mail = mailLink(k + 1);
            if (!mail) return std::nullopt;
            TextCheckingResult r = result(TextCheckingTypeLink, i, endIndex_);
            r.URL = "mailto:" + slice(k + 1, endIndex_);
            return r;
        }
        if (at(k + 1) != '/' || at(k + 2) != '/') return std::nullopt;
        const size_t e = addressEnd(k + 3);
        if (e == k + 3) return std::nullopt;
        TextCheckingResult r = result(TextCheckingTypeLink, i, e);
        r.URL = scheme + slice(k, e);
        return r;
    }

    std::optional<TextCheckingResult> mailLink(size_t i) {
        size_t k = i;
        auto local = [](char32_t c) { return isAsciiAlnum(c) || std::u32string_view(U"._%+-").find(c) != std::u32string_view::npos; };
        while (local(at(k))) ++k;
        if (k == i || at(k) != '@' || at(i) == '.') return std::nullopt;
        size_t labels = 0;
        std::pair<size_t, size_t> tld;
        const size_t e = hostEnd(k + 1, &labels, &tld);
        if (labels < 2 || tld.second - tld.first < 2) return std::nullopt;
        for (size_t j = tld.first; j < tld.second; ++j)
            if (!isAsciiLetter(at(j))) return std::nullopt;
        if (!endsWord(e) || at(e) == '@') return std::nullopt;
        TextCheckingResult r = result(TextCheckingTypeLink, i, e);
        r.URL = "mailto:" + slice(i, e);
        return r;
    }

    std::optional<TextCheckingResult> webLink(size_t i) {
        size_t labels = 0;
        std::pair<size_t, size_t> tld;
        const size_t host = hostEnd(i, &labels, &tld);
        if (labels < 2) return std::nullopt;
        std::string last;
        for (size_t j = tld.first; j < tld.second; ++j) {
            if (!isAsciiLetter(at(j))) return std::nullopt;
            last += lower(at(j));
        }
        const bool www = lower(at(i)) == 'w' && lower(at(i + 1)) == 'w' && lower(at(i + 2)) == 'w' && at(i + 3) == '.';
        if (!(www && labels >= 3 && last.size() >= 2) && !isCommonTopLevelDomain(last)) return std::nullopt;
        size_t e = host;
        if (at(e) == ':' && isDigit(at(e + 1))) {
            e += 1;
            while (isDigit(at(e))) ++e;
        }
        if (at(e) == '/' || at(e) == '?' || at(e) == '#') {
            e = std::max(e, addressEnd(i));
        } else if (!endsWord(e) || at(e) == '@') {
            return std::nullopt;
        }
        TextCheckingResult r = result(TextCheckingTypeLink, i, e);
        r.URL = "http://" + slice(i, e);
        return r;
    }

    // Number matching: n ASCII digits from k; returns the index after them or 0.
    size_t digits(size_t k, size_t n) const {
        for (size_t j = 0; j < n; ++j)
            if (!isDigit(at(k + j))) return 0;
        return k + n;
    }
    static bool isSeparator(char32_t c) { return c == ' ' || c == '-'; }
    // Groups of the given sizes, all contiguous or all joined by one and the same separator.
    size_t groups(size_t k, std::initializer_list<size_t> sizes) const {
        size_t total = 0;
        for (size_t s : sizes) total += s;
        if (size_t e = digits(k, total)) return e;
        char32_t sep = 0;
        size_t e = k;
        bool first = true;
        for (size_t s : sizes) {
            if (!first) {
                if (!isSeparator(at(e)) || (sep && at(e) != sep)) return 0;
                sep = at(e);
                ++e;
            }
            first = false;
            e = digits(e, s);
            if (!e) return 0;
        }
        return e;
    }
    // A number ends where no digit run carries on: not before a letter or digit, nor before
    // a separator or dot that leads into more digits.
    bool numberEndsAt(size_t e) const {
        if (!endsWord(e)) return false;
        if ((isSeparator(at(e)) || at(e) == '.') && isDigit(at(e + 1))) return false;
        return true;
    }

    std::optional<TextCheckingResult> phoneNumber(size_t i) {
        auto accept = [&](size_t e) -> std::optional<TextCheckingResult> {
            if (!e || !numberEndsAt(e)) return std::nullopt;
            TextCheckingResult r = result(TextCheckingTypePhoneNumber, i, e);
            r.phoneNumber = slice(i, e);
            return r;
        };
        // Mobile, with or without the country code.
        size_t k = i;
        if (at(k) == '+' && at(k + 1) == '8' && at(k + 2) == '6') {
            k += 3;
            if (isSeparator(at(k))) ++k;
        }
        if (at(k) == '1' && at(k + 1) >= '3' && at(k + 1) <= '9')
            if (auto r = accept(groups(k, {3, 4, 4}))) return r;
        if (k != i) return std::nullopt;
        // 400 and 800 service numbers.
        if ((at(i) == '4' || at(i) == '8') && at(i + 1) == '0' && at(i + 2) == '0')
            if (auto r = accept(groups(i, {3, 3, 4}))) return r;
        // Landline: area code of 3 or 4 digits from 0, then a local number of 7 or 8 digits.
        const bool bracket = at(i) == '(';
        const size_t area = bracket ? i + 1 : i;
        if (at(area) != '0' || at(area + 1) == '0' || !isDigit(at(area + 1))) return std::nullopt;
        for (size_t areaLength : {3, 4}) {
            size_t e = digits(area, areaLength);
            if (!e) continue;
            if (bracket) {
                if (at(e) != ')') continue;
                ++e;
            }
            if (isSeparator(at(e))) ++e;
            if (at(e) < '2' || at(e) > '9') continue;
            for (auto local : {std::initializer_list<size_t>{8}, {7}, {4, 4}, {3, 4}})
                if (auto r = accept(groups(e, local))) return r;
        }
        return std::nullopt;
    }

    std::string_view text_;
    std::vector<CodePoint> cps_;
    size_t n_;
    uint64_t types_;
    size_t endIndex_ = 0;
};

}  // namespace

std::optional<DataDetector> DataDetector::create(uint64_t types, std::string* error) {
    if ((types & kTextCheckingTypesSupported) == 0) {
        if (error) *error = "the detector finds only links (32) and phone numbers (2048)";
        return std::nullopt;
    }
    return DataDetector(types & kTextCheckingTypesSupported);
}

std::vector<TextCheckingResult> DataDetector::matches(std::string_view utf8) const {
    return Scanner(utf8, types_).run();
}

}  // namespace ui
