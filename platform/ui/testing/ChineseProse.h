#pragma once

// A long page of ordinary Chinese prose for tests and benchmarks: paragraphs of technical
// writing with the density of the real thing (some 250 distinct characters in each 1,000, the
// common ones most often, a comma or full stop every dozen or two), made the same every time.

#include <algorithm>
#include <cstdint>
#include <string>

namespace ui::testing {

// The characters, about the most common first.
inline constexpr const char* kProseCharacters =
    "的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子说产种"
    "面而方后多定行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都两体制机当使点从业本"
    "去把性好应开它合还因由其些然前外天政四日那社义事平形相全表间样与关各重新线内数正心反你明看原又么利比"
    "或但质气第向道命此变条只没结解问意建月公无系军很情者最立代想已通并提直题党程展五果料象员革位入常文总"
    "次品式活设及管特件长求老头基资边流路级少图山统接知较将组见计别她手角期根论运农指几九区强放决西被干做"
    "必战先回则任取据处队南给色光门即保治北造百规热领七海口东导器压志世金增争济阶油思术极交受联什认六共权"
    "收证改清己美再采转更单风切打白教速花带安场身车例真务具万每目至达走积示议声报斗完类八离华名确才科张信"
    "马节话米整空元况今集温传土许步群广石记需段研界拉林律叫且究观越织装影算低持音众书布复容儿须际商非验连"
    "断深难近矿千周委素技备半办青省列习响约支般史感劳便团往酸历市克何除消构府称太准精值号率族维划选标写存"
    "候毛亲快效斯院查江型眼王按格养易置派层片始却专状育厂京识适属圆包火住调满县局照参红细引听该铁价严龙飞";

// Paragraphs of prose, as many as make about characters Han characters in all.
inline std::string chineseProse(size_t characters, uint32_t seed = 1) {
    const std::string pool = kProseCharacters;
    const size_t count = pool.size() / 3;  // each is three bytes of UTF-8
    std::string text;
    uint32_t state = seed * 2654435761u + 1;
    const auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24);
    };
    size_t sinceStop = 0, inParagraph = 0;
    for (size_t i = 0; i < characters; ++i) {
        // Skewed towards the common characters, as prose is.
        const double u = next();
        const size_t index = std::min(count - 1, size_t(u * u * u * u * u * u * double(count)));
        text.append(pool, index * 3, 3);
        ++sinceStop;
        ++inParagraph;
        if (sinceStop > 10 && next() < 0.12) {
            text += next() < 0.7 ? "，" : "。";
            sinceStop = 0;
        }
        if (inParagraph > 180 && next() < 0.02) {
            text += "。\n";
            inParagraph = sinceStop = 0;
        }
    }
    return text + "。";
}

// An article of that prose at a body font size in pixels, in a phone's viewport: several
// screens of it, in paragraphs.
inline std::string chineseProsePage(int fontSizePx, size_t characters = 6000) {
    std::string html =
        "<html><head><meta name=\"viewport\" content=\"width=device-width\"><title>文档</title>"
        "<style>body{font-size:" +
        std::to_string(fontSizePx) +
        "px;line-height:1.5;margin:12px;color:#222;background:#fff}</style></head><body>";
    const std::string prose = chineseProse(characters);
    size_t start = 0;
    while (start < prose.size()) {
        const size_t end = prose.find('\n', start);
        html +=
            "<p>" + prose.substr(start, end == std::string::npos ? std::string::npos : end - start) + "</p>";
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return html + "</body></html>";
}

}  // namespace ui::testing
