#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sandbox {

class MessageService;

// The demo company's side of a talk: every text the demo seeker sends it is answered, after a
// delay, with the reply whose keywords it holds most of (as customer service finds its knowledge,
// bestByKeywords), else with the reply for anything else; a picture with the next of its image
// replies (texts, in turn, from the first again after the last) and a voice message with the
// voice clip, when the options hold them.
// The answer goes out as the company's own message, so that a client of the company sees it too.
//
// Its thread waits for the answers' times; stop() (or the destructor) ends it, dropping what is
// still waiting. Construct after the service is installed, stop before the service goes.
class DemoResponder {
  public:
    // A text reply and the words of a question it answers.
    struct Reply {
        std::vector<std::string> keywords;
        std::string text;
    };
    struct Options {
        std::string seeker = "238514";
        std::string company = "561207";
        std::vector<Reply> replies;
        std::string otherReply;  // to a text that holds no reply's keyword; empty: texts are not answered
        std::vector<std::string> imageReplies;  // none: pictures are not answered
        std::string voiceClip;                  // AMR-NB file; empty: voice messages are not answered
        int voiceClipSeconds = 0;
        double delaySeconds = 1;
        // Writes a text answer out as the company sends it, at that moment (the interview times
        // it names, from then); none: as it is.
        std::function<std::string(const std::string& text)> dated;
    };

    DemoResponder(MessageService& messages, Options options);
    ~DemoResponder();
    DemoResponder(const DemoResponder&) = delete;
    DemoResponder& operator=(const DemoResponder&) = delete;

    // Reads {"replies": [{"keywords": [text, ...], "text": text}, ...], "otherReply": text,
    // "imageReplies": [text, ...], "voiceReply": {"file": path relative to the file's folder,
    // "duration": seconds}} into the options (the last two optional); nothing when the file is
    // missing. False with `error` set when the file cannot be read as that.
    [[nodiscard]] static bool readAnswers(const std::string& file, Options& options, std::string* error);

    void stop();
    // Answers sent so far.
    [[nodiscard]] size_t answered() const;

  private:
    void onPublish(const std::string& from, const std::string& to, const std::string& classname,
                   const std::string& content);
    void run();
    // The text reply to a text message's body.
    [[nodiscard]] const std::string& replyTo(const std::string& content) const;

    using Clock = std::chrono::steady_clock;
    enum class Answer { Text, Image, Voice };
    struct Due {
        Clock::time_point when;
        Answer answer;
        std::string text;  // a text answer's
    };
    MessageService& messages_;
    const Options options_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Due> due_;
    size_t nextImageReply_ = 0;
    size_t answered_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace sandbox
