#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace base {

// A compiled regular expression with the phone's semantics (lookahead, lazy quantifiers,
// "\d" matching every decimal digit of Unicode, "." not matching line breaks, "$" at the
// end of the text). Locations and lengths count UTF-16 units. A Regex is cheap to copy
// and may be used from several threads at once.
class Regex {
  public:
    // nullopt when the pattern does not compile.
    [[nodiscard]] static std::optional<Regex> make(std::string_view pattern, bool caseInsensitive = false);

    // The whole text matches (a "SELF MATCHES" predicate).
    [[nodiscard]] bool matchesWhole(std::string_view text) const;
    // A match is found somewhere in the text.
    [[nodiscard]] bool find(std::string_view text) const;

    // Location of a capture group that took no part in the match.
    static constexpr size_t npos = static_cast<size_t>(-1);

    struct Match {
        size_t location;
        size_t length;
        // One (location, length) pair per capture group, group 1 first; npos for a group
        // that took no part in the match.
        std::vector<std::pair<size_t, size_t>> groups;
    };
    [[nodiscard]] std::vector<Match> findAll(std::string_view text) const;
    // Every match replaced by the template, in which "$1" stands for a group and "\$" for
    // a dollar sign.
    [[nodiscard]] std::string replaceAll(std::string_view text, std::string_view replacement) const;

    ~Regex();
    Regex(const Regex&);
    Regex(Regex&&) noexcept;
    Regex& operator=(const Regex&);
    Regex& operator=(Regex&&) noexcept;

  private:
    struct Impl;
    explicit Regex(std::shared_ptr<const Impl> impl);
    std::shared_ptr<const Impl> impl_;
};

}  // namespace base
