#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/AttributedString.h"

// One run of a status text as the styling routine cuts it: a mention in its source form
// ("@" + name + "(" + numeric id + ")") or a stretch of plain text between mentions.
struct KQTextPart {
    std::string text;
    // Where the run lies in the source text, in UTF-16 units.
    ui::TextRange range;
    bool special = false;
    [[nodiscard]] bool isSpecical() const { return special; }

    // The name a mention shows: the source form without its "@", cut before the first "(".
    // Other screens match names cut this way, so a name holding "(" shows only its first part.
    [[nodiscard]] static std::string mentionName(std::string_view mention);
    // The user id of a mention: the digits of its final parenthesised group, so a name that
    // holds parentheses of its own ("@金辉珠宝(深圳)(561207)") still names user 561207. None
    // when the text does not end in "(" + digits + ")".
    [[nodiscard]] static std::optional<std::string> mentionUserId(std::string_view mention);
};
