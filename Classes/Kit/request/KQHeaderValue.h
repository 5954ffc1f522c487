#pragma once

#include <concepts>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// A value that is in request form already (escaped and enciphered): the stored password, or
// one the backend gave out in that form. It travels exactly as it is. Never log it.
class KQRequestForm {
  public:
    explicit KQRequestForm(std::string value) : value_(std::move(value)) {}
    // The request form of a plain text: what a screen stores to send later as it is (a new
    // password before it goes into the account).
    [[nodiscard]] static KQRequestForm of(std::string_view plain);

    [[nodiscard]] const std::string& value() const { return value_; }
    bool operator==(const KQRequestForm&) const = default;

  private:
    std::string value_;
};

// One header parameter of a backend call, given as what it means: a plain text or number,
// which the request helper escapes and enciphers when it sends; a KQRequestForm, sent as it
// is; or nothing (std::nullopt, an absent optional text), which leaves the header out. Absent
// is not empty: an empty text is enciphered and sent like any other.
class KQHeaderValue {
  public:
    enum class Kind { Absent, Plain, RequestForm };

    KQHeaderValue(std::nullopt_t) {}
    KQHeaderValue(std::string text) : kind_(Kind::Plain), text_(std::move(text)) {}
    KQHeaderValue(std::string_view text) : kind_(Kind::Plain), text_(text) {}
    KQHeaderValue(const char* text) : kind_(Kind::Plain), text_(text) {}
    KQHeaderValue(const std::optional<std::string>& text)
        : kind_(text ? Kind::Plain : Kind::Absent), text_(text.value_or(std::string())) {}
    // Numbers travel as their decimal text. Truth values are not numbers here: a header of
    // "0"/"1" says which it means at the call.
    template <std::integral Number>
    requires(!std::same_as<Number, bool> && !std::same_as<Number, char>) KQHeaderValue(Number number)
        : kind_(Kind::Plain), text_(std::to_string(number)) {}
    KQHeaderValue(KQRequestForm form) : kind_(Kind::RequestForm), text_(form.value()) {}

    [[nodiscard]] Kind kind() const { return kind_; }
    [[nodiscard]] bool absent() const { return kind_ == Kind::Absent; }
    // What travels: the request form of a plain value, a request form as it is, nothing when
    // absent.
    [[nodiscard]] std::optional<std::string> wireForm() const;
    // The plain text: a plain value as given, a request form deciphered ("" when it does not
    // decipher), nothing when absent.
    [[nodiscard]] std::optional<std::string> plainText() const;

    bool operator==(const KQHeaderValue&) const = default;

  private:
    Kind kind_ = Kind::Absent;
    std::string text_;
};
