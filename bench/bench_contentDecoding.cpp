// Stored message bodies turned into contents: 10,000 bodies (mostly texts, some pictures with
// 5 KB thumbnails, voice clips, rich contents and notices) decoded through the content registry
// with every field read, against parsing the same bodies with nlohmann::json and reading the same
// keys. Thumbnails and audio stay undecoded on both sides. The registry may cost at most 1.5
// times the bare parse.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/RatioReporter.h"
#include "im/client/VXBuiltInMessageContents.h"
#include "im/client/VXImageMessage.h"
#include "im/client/VXInformationNotificationMessage.h"
#include "im/client/VXMessageMapper.h"
#include "im/client/VXRichContentMessage.h"
#include "im/client/VXTextMessage.h"
#include "im/client/VXUserInfo.h"
#include "im/client/VXVoiceMessage.h"

namespace {

constexpr int kBodies = 10000;

using Body = std::pair<std::string, std::string>;  // object name, JSON body

// Base64-looking text of the given length (the thumbnails and clips are never decoded here).
std::string base64Text(size_t length, int seed) {
    // The alphabet has exactly 64 characters, which the % 64 below relies on to stay inside it.
    // The text carries no padding, and the same length and seed give the same text each time.
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text(length, 'A');
    // Unsigned arithmetic wraps on overflow, which the generator counts on. The + 1 makes seed 0
    // start from state 1.
    unsigned state = unsigned(seed) * 2654435761u + 1;
    for (char& c : text) {
        // The character is picked from the bits above the lowest 16, because the low bits of such
        // a generator repeat after short cycles.
        state = state * 1103515245u + 12345u;
        c = alphabet[(state >> 16) % 64];
    }
    return text;
}

const std::vector<Body>& storedBodies() {
    // Built once and shared by both benchmarks, so they work through the same bodies in the same
    // order.
    static const std::vector<Body> bodies = [] {
        const nlohmann::json user = {{"id", "561207"}, {"name", "深圳金辉珠宝"},
                                     {"icon", "https://files.kqx.example/logo/561207.png"}};
        const char* texts[] = {"您好，周三下午两点面试可以吗？", "作品集收到了，设计总监很满意。",
                               "好的，我今晚整理好就发过去。请问需要到公司面试吗？", "收到，谢谢！",
                               "这个岗位主要负责黄金和翡翠首饰的款式设计，需要熟练使用三维建模软件出图。"};
        std::vector<Body> out;
        out.reserve(kBodies);
        for (int i = 0; i < kBodies; ++i) {
            nlohmann::json body;
            std::string name;
            // Of each 20 bodies 2 are pictures, 1 is voice, 2 are rich contents, 1 is a notice and
            // 14 are texts: over 10,000 bodies that makes 1,000, 500, 1,000, 500 and 7,000.
            switch (i % 20) {
                case 0:
                case 1:  // pictures
                    name = "VX:ImgMsg";
                    // The index is the seed, so the thumbnails differ from body to body. Since 20
                    // is a multiple of 4, full is true for the pictures of case 0 and false for
                    // those of case 1.
                    body = {{"content", base64Text(5 * 1024, i)},
                            {"imageUri", "https://files.kqx.example/media/" + std::to_string(i) + ".jpg"},
                            {"full", i % 4 == 0}};
                    break;
                case 2:  // voice
                    name = "VX:VcMsg";
                    // The formula stays within 1 to 50; with i % 20 equal to 2 the values that
                    // occur are 3, 13, 23, 33 and 43.
                    body = {{"content", base64Text(2400, i)}, {"duration", 1 + i % 50}};
                    break;
                case 3:
                case 4:  // rich contents
                    name = "VX:ImgTextMsg";
                    body = {{"title", "深圳金辉珠宝 2027 校园招聘"},
                            {"content", "设计、工艺、销售三大方向，欢迎投递。"},
                            {"imageUri", "https://files.kqx.example/demo/campus.jpg"},
                            {"url", "https://www.jinhui-jewellery.example.com/campus/" + std::to_string(i)}};
                    break;
                case 5:  // notices
                    name = "VX:InfoNtf";
                    body = {{"message", "对方已查看了你的简历"}};
                    break;
                default:
                    name = "VX:TxtMsg";
                    body = {{"content", texts[i % 5]}};
                    // The extra is JSON text held in a string, not a nested object, so the dump
                    // escapes its quotes and a parse gives it back as a string. Body 6, for
                    // example, carries {"positionId":"100006"}.
                    if (i % 3 == 0) body["extra"] = "{\"positionId\":\"" + std::to_string(100000 + i) + "\"}";
                    break;
            }
            // Half of the bodies name a sender, but not evenly by kind: voice bodies (i % 20 == 2)
            // always do, notices (i % 20 == 5) never, and pictures and rich contents every other
            // time.
            if (i % 2 == 0) body["user"] = user;
            // Serialized here, ahead of the timed loops, so both sides start from plain text.
            out.emplace_back(name, body.dump());
        }
        return out;
    }();
    return bodies;
}

// An absent field counts as 0, as a missing key does in textAt. Taking only the size reads the
// field without copying its text.
size_t sizeOf(const std::optional<std::string>& text) {
    return text ? text->size() : 0;
}

size_t readUser(const VXMessageContent& content) {
    const auto& user = content.getSenderUserInfo();
    // Bodies with an odd index have no user, so this is a normal case and adds nothing.
    if (!user) return 0;
    return sizeOf(user->userId()) + user->name().size() + sizeOf(user->portraitUri());
}

// Every field of the content, as a list would read them (thumbnails and audio as text).
size_t readFields(const VXMessageContent& content) {
    size_t total = readUser(content);
    // The casts are tried in turn and the first match ends the chain, so texts, the commonest
    // kind, come first. A content of none of these types adds only its user's sizes. A field added
    // here needs its key added to BM_BareParse as well, or the two sides no longer do the same
    // reading.
    if (const auto* text = dynamic_cast<const VXTextMessage*>(&content)) {
        total += sizeOf(text->content) + sizeOf(text->extra);
    } else if (const auto* image = dynamic_cast<const VXImageMessage*>(&content)) {
        total += sizeOf(image->thumbnailBase64String) + sizeOf(image->imageUrl()) + sizeOf(image->extra) +
                 (image->full ? 1 : 0);
    } else if (const auto* voice = dynamic_cast<const VXVoiceMessage*>(&content)) {
        total += sizeOf(voice->amrBase64Content()) + size_t(voice->duration) + sizeOf(voice->extra);
    } else if (const auto* rich = dynamic_cast<const VXRichContentMessage*>(&content)) {
        total += sizeOf(rich->title) + sizeOf(rich->digest) + sizeOf(rich->imageURL) + sizeOf(rich->url) +
                 sizeOf(rich->extra);
    } else if (const auto* notice = dynamic_cast<const VXInformationNotificationMessage*>(&content)) {
        total += sizeOf(notice->message) + sizeOf(notice->extra);
    }
    return total;
}

void BM_RegistryDecoding(benchmark::State& state) {
    // The library may call this function several times, for repetitions and to settle the
    // iteration count; the static makes the registration happen once. It has to come before the
    // first decoding, which finds the content class by object name.
    static const bool registered = [] {
        for (const auto& contentClass : VXBuiltInMessageContentClasses())
            VXMessageMapper::sharedMapper().registerMessageType(contentClass, contentClass.objectName);
        return true;
    }();
    benchmark::DoNotOptimize(registered);
    // The first call builds all 10,000 bodies, so it stays outside the loop.
    const auto& bodies = storedBodies();
    const auto& mapper = VXMessageMapper::sharedMapper();
    for (auto _ : state) {
        size_t total = 0;
        // Each content is released at the end of its turn, so its destruction is timed here just
        // as the parsed JSON's is in BM_BareParse.
        for (const auto& [name, body] : bodies) {
            const auto content = mapper.messageContentWithTypeIdentifier(name, body);
            if (!content) state.SkipWithError("a body did not decode");
            total += readFields(*content);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kBodies);
}
BENCHMARK(BM_RegistryDecoding)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// A missing key or a value that is not a string counts as 0. get_ref gives a reference to the
// stored string, so a 5,120-character thumbnail is measured without being copied and the baseline
// stays bare.
size_t textAt(const nlohmann::json& body, const char* key) {
    const auto found = body.find(key);
    return found != body.end() && found->is_string() ? found->get_ref<const std::string&>().size() : 0;
}

void BM_BareParse(benchmark::State& state) {
    const auto& bodies = storedBodies();
    for (auto _ : state) {
        size_t total = 0;
        for (const auto& [name, text] : bodies) {
            // With no callback and exceptions off, malformed text would give a discarded value in
            // which no key is found, rather than a throw.
            const nlohmann::json body = nlohmann::json::parse(text, nullptr, false);
            if (const auto user = body.find("user"); user != body.end() && user->is_object())
                total += textAt(*user, "id") + textAt(*user, "name") + textAt(*user, "icon");
            // The branches mirror the casts in readFields, chosen by object name since there is no
            // content class on this side.
            if (name == "VX:TxtMsg") {
                total += textAt(body, "content") + textAt(body, "extra");
            } else if (name == "VX:ImgMsg") {
                total += textAt(body, "content") + textAt(body, "imageUri") + textAt(body, "extra");
                // Counted as 1 or 0, the same way readFields counts the picture's flag.
                if (const auto full = body.find("full"); full != body.end() && full->is_boolean())
                    total += full->get<bool>() ? 1 : 0;
            } else if (name == "VX:VcMsg") {
                total += textAt(body, "content") + textAt(body, "extra");
                if (const auto duration = body.find("duration"); duration != body.end() && duration->is_number())
                    total += duration->get<size_t>();
            } else if (name == "VX:ImgTextMsg") {
                total += textAt(body, "title") + textAt(body, "content") + textAt(body, "imageUri") +
                         textAt(body, "url") + textAt(body, "extra");
            } else {
                // Notices are the one kind left, as storedBodies writes only five object names; a
                // sixth would need a branch of its own.
                total += textAt(body, "message") + textAt(body, "extra");
            }
        }
        benchmark::DoNotOptimize(total);
    }
    // Both benchmarks count 10,000 bodies a pass, so their rates compare directly.
    state.SetItemsProcessed(state.iterations() * kBodies);
}
BENCHMARK(BM_BareParse)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    kqx::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double bare = reporter.seconds("BM_BareParse");
    const double registry = reporter.seconds("BM_RegistryDecoding");
    // The bare time is the divisor, so nothing is printed unless both times are above zero.
    if (bare > 0 && registry > 0) {
        std::printf("registry decoding / bare parse = %.2f (goal: at most 1.50), %.2f us per body\n",
                    registry / bare, registry * 1000.0 / kBodies);
        kqx::bench::PrintRatioLine("content decoding / bare parse", registry / bare, "<=", 1.50);
    }
    benchmark::Shutdown();
    return 0;
}
