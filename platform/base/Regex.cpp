/*
 * Runs regular expressions through ICU on UTF-8 text. make() compiles a pattern once into an Impl,
 * which copies of a Regex share. Each query then converts its text to UTF-16 and builds its own
 * matcher in withMatcher(), so no match state passes between calls.
 */
#include "platform/base/Regex.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace base {

struct Regex::Impl {
    // Immutable after make(): ICU allows many threads to make matchers from one pattern.
    std::unique_ptr<icu::RegexPattern> pattern;
};

namespace {

icu::UnicodeString toIcu(std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

// Runs body with a matcher on the text, or returns fallback when ICU refuses.
template <typename Result, typename Body>
Result withMatcher(const icu::RegexPattern& pattern, std::string_view text, Result fallback, Body body) {
    // The matcher refers to input without copying it, so input has to outlive it. That is why body
    // runs in here, and its result must not point into the matcher.
    const icu::UnicodeString input = toIcu(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(input, status));
    if (U_FAILURE(status) || !matcher) return fallback;
    return body(*matcher);
}

}  // namespace

Regex::Regex(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
Regex::~Regex() = default;
Regex::Regex(const Regex&) = default;
// Leaves the source without an Impl: assign to it before querying it again, as every query
// dereferences impl_.
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(const Regex&) = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

std::optional<Regex> Regex::make(std::string_view pattern, bool caseInsensitive) {
    UParseError parseError{};
    UErrorCode status = U_ZERO_ERROR;
    auto impl = std::make_shared<Impl>();
    impl->pattern.reset(icu::RegexPattern::compile(
        toIcu(pattern), caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0, parseError, status));
    if (U_FAILURE(status) || !impl->pattern) return std::nullopt;
    return Regex(std::move(impl));
}

bool Regex::matchesWhole(std::string_view text) const {
    return withMatcher(*impl_->pattern, text, false, [](icu::RegexMatcher& m) {
        UErrorCode status = U_ZERO_ERROR;
        const bool matched = m.matches(status);
        return U_SUCCESS(status) && matched;
    });
}

bool Regex::find(std::string_view text) const {
    return withMatcher(*impl_->pattern, text, false, [](icu::RegexMatcher& m) {
        UErrorCode status = U_ZERO_ERROR;
        const bool found = m.find(0, status);
        return U_SUCCESS(status) && found;
    });
}

// Offsets index the converted text, not the bytes of the argument: "\d" on "é1" gives location 1,
// though the digit is at byte 2.
std::vector<Regex::Match> Regex::findAll(std::string_view text) const {
    return withMatcher(*impl_->pattern, text, std::vector<Match>{}, [](icu::RegexMatcher& m) {
        std::vector<Match> matches;
        UErrorCode status = U_ZERO_ERROR;
        // Each find() resumes after the previous match, and ICU steps past an empty one itself, so
        // patterns such as "a*" still end the loop.
        while (m.find(status) && U_SUCCESS(status)) {
            const int32_t start = m.start(status);
            const int32_t end = m.end(status);
            if (U_FAILURE(status)) break;
            Match match{static_cast<size_t>(start), static_cast<size_t>(end - start), {}};
            for (int32_t g = 1; g <= m.groupCount(); ++g) {
                const int32_t gs = m.start(g, status);
                const int32_t ge = m.end(g, status);
                if (U_FAILURE(status)) break;
                // ICU reports -1 for a group that took no part: "(a)|(b)" on "b" gives {npos, 0},
                // then {0, 1}. The entry is kept so that group g stays at index g - 1.
                match.groups.emplace_back(gs < 0 ? npos : static_cast<size_t>(gs),
                                          gs < 0 ? 0 : static_cast<size_t>(ge - gs));
            }
            // The break above leaves only the group loop; this one drops the half-filled match and
            // ends the search, keeping earlier matches.
            if (U_FAILURE(status)) break;
            matches.push_back(std::move(match));
        }
        return matches;
    });
}

std::string Regex::replaceAll(std::string_view text, std::string_view replacement) const {
    return withMatcher(*impl_->pattern, text, std::string(text), [&](icu::RegexMatcher& m) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::UnicodeString replaced = m.replaceAll(toIcu(replacement), status);
        // A template naming a group the pattern lacks leaves the text as it was.
        if (U_FAILURE(status)) return std::string(text);
        std::string out;
        replaced.toUTF8String(out);
        return out;
    });
}

}  // namespace base
