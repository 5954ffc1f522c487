#pragma once

#include <iterator>
#include <string_view>

namespace sandbox {

// The demo world's people answer a text by what it is about: the entry of a list of answers with
// the most of its keywords in the text, the first of equally matched ones; none when the text
// holds no keyword of any. `keywordsOf(entry)` gives an entry's keywords (texts; empty ones match
// nothing). Customer service's knowledge and the demo company's chat replies both answer so.
template <class Entries, class KeywordsOf>
auto bestByKeywords(std::string_view text, const Entries& entries, KeywordsOf keywordsOf)
    -> decltype(&*std::begin(entries)) {
    decltype(&*std::begin(entries)) best = nullptr;
    int bestCount = 0;
    for (const auto& entry : entries) {
        int count = 0;
        for (const auto& keyword : keywordsOf(entry)) {
            const std::string_view word(keyword);
            if (!word.empty() && text.find(word) != std::string_view::npos) ++count;
        }
        if (count > bestCount) {
            best = &entry;
            bestCount = count;
        }
    }
    return best;
}

}  // namespace sandbox
