/*
 * Parses JSON text under a nesting limit, writes values back as text, and converts single values
 * to text, integer, double or boolean. Each conversion switches on the type the value holds, so a
 * text "5" and a number 5 take different branches to the same integer. Containers and null have no
 * number or truth value and give nullopt there, while jsonValueText writes containers through
 * toJsonText. No state outlives a call.
 */
#include "platform/base/Json.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/base/Text.h"

namespace base {
namespace {

// Converting a double outside the range of int64_t is undefined in C++, so NaN and both ends are
// settled before the cast.
int64_t clampToInt64(double value) {
    if (std::isnan(value)) return 0;
    // The literal rounds up to 2^63 as a double, one above the largest int64_t, so >= catches the
    // first value that does not fit.
    if (value >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (value <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

// The library's own value builder, stopping the parse at the first container that opens
// deeper than kMaxJsonDepth, so that a hostile text is refused before it is read further.
class DepthLimitedBuilder : public nlohmann::detail::json_sax_dom_parser<nlohmann::json> {
    using Builder = nlohmann::detail::json_sax_dom_parser<nlohmann::json>;

  public:
    explicit DepthLimitedBuilder(nlohmann::json& result) : Builder(result, /*allow_exceptions_=*/false) {}

    // enter() runs first, so the builder never sees a container that is too deep; the false it
    // returns ends the parse.
    bool start_object(std::size_t size) { return enter() && Builder::start_object(size); }
    bool end_object() {
        // Closing gives the level back, so depth_ counts open containers only: [[],[]] reaches 2,
        // not 3.
        --depth_;
        return Builder::end_object();
    }
    bool start_array(std::size_t size) { return enter() && Builder::start_array(size); }
    bool end_array() {
        --depth_;
        return Builder::end_array();
    }

  private:
    // Counts the container before comparing, so the 256th nested one is accepted and the 257th
    // refused.
    bool enter() { return ++depth_ <= kMaxJsonDepth; }

    int depth_ = 0;
};

}  // namespace

std::optional<nlohmann::json> parseJson(std::string_view text, bool allowFragments) {
    nlohmann::json value;
    try {
        DepthLimitedBuilder builder(value);
        // A container refused by enter() shows up here as a false result, and so does text left
        // over after the value.
        if (!nlohmann::json::sax_parse(text.begin(), text.end(), &builder) || builder.is_errored())
            return std::nullopt;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    if (!allowFragments && !value.is_object() && !value.is_array()) return std::nullopt;
    return value;
}

std::string toJsonText(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string jsonText(const nlohmann::json& value, const std::string& key) {
    if (!value.is_object()) return {};
    auto it = value.find(key);
    if (it == value.end()) return {};
    return jsonValueText(*it);
}

std::string jsonValueText(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::string:
            return value.get_ref<const std::string&>();
        // Integers do not pass through a double, so 9007199254740993 keeps its last digit.
        case nlohmann::json::value_t::number_integer:
            return std::to_string(value.get<int64_t>());
        case nlohmann::json::value_t::number_unsigned:
            return std::to_string(value.get<uint64_t>());
        case nlohmann::json::value_t::number_float:
            return text::stringFromDouble(value.get<double>());
        case nlohmann::json::value_t::boolean:
            return value.get<bool>() ? "1" : "0";
        case nlohmann::json::value_t::object:
        case nlohmann::json::value_t::array:
            return toJsonText(value);
        default:
            return {};
    }
}

std::optional<int64_t> jsonInteger(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::number_integer:
            return value.get<int64_t>();
        case nlohmann::json::value_t::number_unsigned: {
            uint64_t number = value.get<uint64_t>();
            return number > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                       ? std::numeric_limits<int64_t>::max()
                       : static_cast<int64_t>(number);
        }
        case nlohmann::json::value_t::number_float:
            return clampToInt64(value.get<double>());
        case nlohmann::json::value_t::boolean:
            return value.get<bool>() ? 1 : 0;
        case nlohmann::json::value_t::string:
            return text::longLongValue(value.get_ref<const std::string&>());
        default:
            return std::nullopt;
    }
}

std::optional<double> jsonDouble(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            return value.get<double>();
        case nlohmann::json::value_t::boolean:
            return value.get<bool>() ? 1.0 : 0.0;
        case nlohmann::json::value_t::string: {
            double number = text::doubleValue(value.get_ref<const std::string&>());
            return std::isnan(number) ? 0.0 : number;
        }
        default:
            return std::nullopt;
    }
}

std::optional<bool> jsonBool(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::boolean:
            return value.get<bool>();
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
            // Reading a large unsigned number as int64_t may change its sign, but only 0 comes out
            // as 0.
            return value.get<int64_t>() != 0;
        case nlohmann::json::value_t::number_float:
            return value.get<double>() != 0.0;
        case nlohmann::json::value_t::string:
            return textBoolValue(value.get_ref<const std::string&>());
        default:
            return std::nullopt;
    }
}

bool textBoolValue(std::string_view text) {
    size_t i = 0;
    auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    while (i < text.size() && blank(text[i])) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    while (i < text.size() && text[i] == '0') ++i;
    // Blanks, a sign and zeros alone, or no text at all, end here; reading text[i] would go past
    // the end.
    if (i == text.size()) return false;
    char c = text[i];
    // This one character decides. "-007" is true by its 7, while "0.5" is false: its zero is
    // skipped and the point does not match, though the number 0.5 is true in jsonBool.
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

}  // namespace base
