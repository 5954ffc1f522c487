/*
 * Answers the demo seeker's private messages to the demo company from a thread of its own. The
 * observer set in the constructor passes private publishes to onPublish, which picks the kind of
 * answer and queues it with its due time; run waits for the front of the queue and sends it
 * through the message service. mutex_ guards the queue, the stop flag and the count, while
 * options_ is const and read without it. readAnswers fills the options before a responder is made
 * from them.
 */
#include "sandbox/DemoResponder.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "sandbox/BackendCipher.h"
#include "sandbox/Keywords.h"

#include "sandbox/MessageService.h"

namespace sandbox {

DemoResponder::DemoResponder(MessageService& messages, Options options)
    : messages_(messages), options_(std::move(options)) {
    thread_ = std::thread([this] { run(); });
    // The callback holds this, so it must be taken back before the object goes; the destructor
    // does that through stop().
    messages_.setPrivatePublishObserver(
        [this](const std::string& from, const std::string& to, const std::string& classname,
               const std::string& content) { onPublish(from, to, classname, content); });
}

DemoResponder::~DemoResponder() {
    stop();
}

bool DemoResponder::readAnswers(const std::string& file, Options& options, std::string* error) {
    // Cleared before the file is looked for: with no file these stay empty, and onPublish then
    // leaves texts and pictures unanswered.
    options.replies.clear();
    options.otherReply.clear();
    options.imageReplies.clear();
    std::error_code missing;
    if (!std::filesystem::exists(file, missing)) return true;
    std::ifstream in(file);
    const auto document = nlohmann::json::parse(in, nullptr, false);
    // Entries may already have been added when a later one is refused, so a failed read empties
    // the answers again instead of leaving half of them.
    const auto fail = [&](const std::string& why) {
        if (error) *error = file + ": " + why;
        options.replies.clear();
        options.otherReply.clear();
        options.imageReplies.clear();
        options.voiceClip.clear();
        return false;
    };
    if (document.is_discarded() || !document.is_object() || !document.contains("replies") ||
        !document["replies"].is_array() || !document.contains("otherReply") ||
        !document["otherReply"].is_string()) {
        return fail(
            "expected {\"replies\": [{\"keywords\": [text, ...], \"text\": text}, ...], "
            "\"otherReply\": text}");
    }
    for (const auto& entry : document["replies"]) {
        Reply reply;
        if (!entry.is_object() || !entry.contains("text") || !entry["text"].is_string() ||
            !entry.contains("keywords") || !entry["keywords"].is_array())
            return fail("every reply must be {\"keywords\": [text, ...], \"text\": text}");
        for (const auto& keyword : entry["keywords"]) {
            if (!keyword.is_string() || keyword.get<std::string>().empty())
                return fail("every keyword must be a text of its own");
            reply.keywords.push_back(keyword.get<std::string>());
        }
        reply.text = entry["text"].get<std::string>();
        options.replies.push_back(std::move(reply));
    }
    options.otherReply = document["otherReply"].get<std::string>();
    if (document.contains("imageReplies")) {
        if (!document["imageReplies"].is_array()) return fail("the image replies must be [text, ...]");
        for (const auto& line : document["imageReplies"]) {
            if (!line.is_string()) return fail("every image reply must be a text");
            options.imageReplies.push_back(line.get<std::string>());
        }
    }
    if (document.contains("voiceReply")) {
        const auto& voice = document["voiceReply"];
        if (!voice.is_object() || !voice.contains("file") || !voice["file"].is_string() ||
            !voice.contains("duration") || !voice["duration"].is_number_integer()) {
            return fail("the voice reply must be {\"file\": path, \"duration\": seconds}");
        }
        const auto clip = std::filesystem::path(file).parent_path() / voice["file"].get<std::string>();
        std::ifstream bytes(clip, std::ios::binary);
        std::ostringstream read;
        read << bytes.rdbuf();
        // rfind from position 0 tests only the start of the bytes. A file that could not be opened
        // leaves the stream failed and is refused with the same message.
        if (!bytes || read.str().rfind("#!AMR\n", 0) != 0) return fail(clip.string() + " is no AMR file");
        options.voiceClip = read.str();
        options.voiceClipSeconds = voice["duration"].get<int>();
    }
    return true;
}

// May be called again: the second call finds no joinable thread. An answer already being sent is
// finished before the join returns, so this must not be called from the responder's own thread,
// where options_.dated runs.
void DemoResponder::stop() {
    messages_.setPrivatePublishObserver(nullptr);
    {
        std::lock_guard<std::mutex> guard(mutex_);
        stopping_ = true;
        due_.clear();
    }
    wake_.notify_all();
    // Joined after the guard is gone, since run needs mutex_ to see the flag and leave.
    if (thread_.joinable()) thread_.join();
}

size_t DemoResponder::answered() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return answered_;
}

// A body that is not JSON, or has no text under "content", counts as an empty text. The reference
// points into options_ and holds as long as the responder does.
const std::string& DemoResponder::replyTo(const std::string& content) const {
    const auto body = nlohmann::json::parse(content, nullptr, false);
    const std::string text = body.is_object() && body.contains("content") && body["content"].is_string()
                                 ? body["content"].get<std::string>()
                                 : std::string();
    const Reply* reply = bestByKeywords(
        text, options_.replies, [](const Reply& entry) -> const auto& { return entry.keywords; });
    return reply ? reply->text : options_.otherReply;
}

void DemoResponder::onPublish(const std::string& from, const std::string& to, const std::string& classname,
                              const std::string& content) {
    // An answer goes the other way, from company to seeker, so it fails this test and cannot set
    // off a further answer.
    if (from != options_.seeker || to != options_.company) return;
    Answer answer;
    std::string text;
    if (classname == "VX:TxtMsg" && !options_.otherReply.empty()) {
        answer = Answer::Text;
        text = replyTo(content);
    } else if (classname == "VX:ImgMsg" && !options_.imageReplies.empty()) {
        // Queued only while there are image replies, which run relies on for its index and its
        // modulo.
        answer = Answer::Image;
    } else if (classname == "VX:VcMsg" && !options_.voiceClip.empty()) {
        answer = Answer::Voice;
    } else {
        return;
    }
    const auto delay =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options_.delaySeconds));
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // A publish already under way when stop() removes the observer can still get here; it must
        // not refill the cleared queue.
        if (stopping_) return;
        // The delay is the same for all and the steady clock is read under the lock, so due_ stays
        // in order of time and run need look only at its front.
        due_.push_back({Clock::now() + delay, answer, std::move(text)});
    }
    wake_.notify_all();
}

void DemoResponder::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        if (due_.empty()) {
            wake_.wait(lock);
            continue;
        }
        // A copy, because stop() may clear due_ while wait_until has the mutex released.
        const Due next = due_.front();
        if (Clock::now() < next.when) {
            wake_.wait_until(lock, next.when);
            continue;
        }
        due_.pop_front();
        std::string classname = "VX:TxtMsg";
        nlohmann::json content;
        std::string text;
        if (next.answer == Answer::Voice) {
            classname = "VX:VcMsg";
            content = {{"content", BackendCipher::base64Encode(options_.voiceClip)},
                       {"duration", options_.voiceClipSeconds}};
        } else if (next.answer == Answer::Image) {
            // Two replies go out as 0, 1, 0. The index moves on when a reply is taken, so a failed
            // send uses it up as well.
            text = options_.imageReplies[nextImageReply_];
            nextImageReply_ = (nextImageReply_ + 1) % options_.imageReplies.size();
        } else {
            text = next.text;
        }
        lock.unlock();
        // Outside the lock: the wording may ask the backend for its interviews.
        if (classname == "VX:TxtMsg") content = {{"content", options_.dated ? options_.dated(text) : text}};
        const bool sent =
            messages_.sendPrivateAs(options_.company, options_.seeker, classname, content.dump());
        lock.lock();
        // A refused answer is not counted and not tried again, as it left the queue before the
        // send.
        if (sent) ++answered_;
    }
}

}  // namespace sandbox
