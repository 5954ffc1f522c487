// The demo messaging world on the checked-in data: what the demo seeker's chat list and
// conversations receive after a fresh login, and the media the bodies link to.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "sandbox/BackendCipher.h"
#include "sandbox/BackendText.h"
#include "sandbox/Clock.h"
#include "sandbox/CustomerService.h"
#include "sandbox/DemoMessagingWorld.h"
#include "sandbox/MessageService.h"
#include "sandbox/payloads.pb.h"
#include "tests/sandbox/DemoIds.h"
#include "tests/sandbox/MessagingTestClient.h"
#include "tests/support/TestEnvironment.h"

namespace sandbox {
namespace {

using testing::kSeeker;
using Client = testing::MessagingTestClient;
using testing::demoTalkText;

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The length of an AMR-NB file in 20 ms frames; -1 when a frame is cut short or of no speech
// mode (the file format's frame sizes, header byte included).
int amrFrames(const std::string& amr) {
    static constexpr size_t kSizes[8] = {13, 14, 16, 18, 20, 21, 27, 32};
    if (amr.rfind("#!AMR\n", 0) != 0) return -1;
    int frames = 0;
    for (size_t at = 6; at < amr.size(); ++frames) {
        const unsigned type = (static_cast<unsigned char>(amr[at]) >> 3) & 0x0F;
        if (type > 7 || at + kSizes[type] > amr.size()) return -1;
        at += kSizes[type];
    }
    return frames;
}

// A baseline or progressive JPEG's width and height from its frame header; {0, 0} when none.
std::pair<int, int> jpegSize(const std::string& jpeg) {
    for (size_t at = 2; at + 9 < jpeg.size();) {
        if (static_cast<unsigned char>(jpeg[at]) != 0xFF) return {0, 0};
        const auto marker = static_cast<unsigned char>(jpeg[at + 1]);
        const size_t length =
            static_cast<unsigned char>(jpeg[at + 2]) * 256 + static_cast<unsigned char>(jpeg[at + 3]);
        if (marker == 0xC0 || marker == 0xC2) {
            auto byte = [&](size_t i) { return static_cast<int>(static_cast<unsigned char>(jpeg[at + i])); };
            return {byte(7) * 256 + byte(8), byte(5) * 256 + byte(6)};
        }
        at += 2 + length;
    }
    return {0, 0};
}

std::string quietQuery(const std::string& targetId) {
    vexaro::AddUnpushPeriodInput message;  // a bare text, as the client sends a target id
    message.set_starttime(targetId);
    return message.SerializeAsString();
}

class DemoMessagingWorldTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(world.start(&error)) << error;
        const std::string address = world.messagingAddress();
        seeker = std::make_unique<Client>(std::stoi(address.substr(address.rfind(':') + 1)),
                                          std::string("demo-im-token-") + kSeeker);
        ASSERT_TRUE(seeker->signedIn());
    }

    const std::filesystem::path data{kqx::testing::demoDataFolder()};
    DemoMessagingWorld world{{kqx::testing::demoDataFolder(), 0, "http://127.0.0.1:1"}};
    std::unique_ptr<Client> seeker;
};

// The demo talks were held in waking hours before the world started, whenever it starts.
TEST_F(DemoMessagingWorldTest, TheDemoMessagesWereWrittenInWakingHoursBeforeTheStart) {
    const int64_t started = nowMillis();
    const auto pulled = seeker->pull(0);
    ASSERT_GT(pulled.list_size(), 20);
    for (const auto& message : pulled.list()) {
        const std::string at = localTimeText(message.datatime());
        EXPECT_LE(message.datatime(), started) << at;
        EXPECT_GE(at.substr(11), "08:00:00") << at;
        EXPECT_LE(at.substr(11), "22:00:00") << at;
    }
}

TEST_F(DemoMessagingWorldTest, TheSeekersListHasEachKindOfRowAndTheTalksEachKindOfMessage) {
    const auto pulled = seeker->pull(0);
    struct Talk {
        int received = 0, unread = 0;
        std::set<std::string> kinds;
        std::string last;
        int64_t lastTime = 0;
    };
    std::map<std::string, Talk> talks;  // "1:<peer>", "3:<group>"
    int64_t previous = 0;
    for (const auto& message : pulled.list()) {
        EXPECT_GT(message.datatime(), previous) << "times rise across both demo files";
        previous = message.datatime();
        if (message.type() != 1 && message.type() != 3) continue;
        Talk& talk = talks[std::to_string(message.type()) + ":" +
                           (message.type() == 3 ? message.groupid() : message.fromuserid())];
        talk.kinds.insert(message.classname());
        talk.last = message.classname();
        talk.lastTime = message.datatime();
        if (message.direction() == 0) {
            ++talk.received;
            if ((message.status() & 2) == 0) ++talk.unread;
        }
    }
    const std::set<std::string> everyKind{"VX:TxtMsg", "VX:ImgMsg", "VX:VcMsg", "VX:LBSMsg", "VX:ImgTextMsg"};
    for (const char* key : {"1:561207", "3:800001"}) {
        SCOPED_TRACE(key);
        for (const auto& kind : everyKind) EXPECT_EQ(talks[key].kinds.count(kind), 1u) << kind;
    }
    // Today with the recruiter, newest first; the company of our own: three unread from
    // yesterday; the older talk ends in a picture.
    EXPECT_GT(talks["1:561207"].lastTime, talks["3:800001"].lastTime);
    EXPECT_GT(talks["3:800001"].lastTime, talks["1:562310"].lastTime);
    EXPECT_GT(talks["1:562310"].lastTime, talks["1:563418"].lastTime);
    EXPECT_EQ(talks["1:562310"].received, 3);
    EXPECT_EQ(talks["1:562310"].unread, 3);
    EXPECT_EQ(talks["1:563418"].last, "VX:ImgMsg");
    EXPECT_EQ(talks.size(), 4u);

    // The seeker keeps the group quiet, not the recruiter.
    EXPECT_EQ(seeker->query("qryDPush", "", quietQuery("800001")).status, 1);
    EXPECT_EQ(seeker->query("qryPPush", "", quietQuery("561207")).status, 0);
}

TEST_F(DemoMessagingWorldTest, TheBodiesNameTheFileServerWhichServesTheDemoFiles) {
    const std::string files = "http://" + world.filesAddress();
    httplib::Client http(files);
    int pictures = 0, voices = 0;
    const auto pulled = seeker->pull(0);
    for (const auto& message : pulled.list()) {
        EXPECT_EQ(message.content().find("{files}"), std::string::npos) << message.content();
        const auto body = nlohmann::json::parse(message.content(), nullptr, false);
        if (message.classname() == "VX:ImgMsg" || message.classname() == "VX:ImgTextMsg") {
            const std::string link = body.value("imageUri", "");
            ASSERT_EQ(link.rfind(files + "/demo/", 0), 0u) << link;
            const auto answer = http.Get(link.substr(files.size()));
            ASSERT_TRUE(answer) << link;
            EXPECT_EQ(answer->status, 200) << link;
            EXPECT_EQ(answer->body, fileBytes(data / "files" / link.substr(files.size() + 1))) << link;
            EXPECT_EQ(answer->body.substr(0, 2), "\xFF\xD8") << link;
            if (message.classname() == "VX:ImgMsg") {
                // A picture message's full picture: large enough for the preview to zoom into.
                const auto [width, height] = jpegSize(answer->body);
                EXPECT_GE(width, 1000) << link;
                EXPECT_GE(height, 600) << link;
            }
            ++pictures;
        }
        if (message.classname() == "VX:VcMsg") {
            // A whole AMR clip as long as it says, voiced somewhere (not only silence frames).
            const std::string clip = BackendCipher::base64Decode(body.value("content", "")).value_or("");
            const int seconds = body.value("duration", 0);
            EXPECT_EQ(amrFrames(clip), seconds * 50) << seconds;
            EXPECT_GT(clip.size(), 6u + 13u * seconds * 50) << seconds;
            ++voices;
        }
    }
    EXPECT_GE(pictures, 6);
    EXPECT_GE(voices, 3);
    EXPECT_EQ(http.Get("/demo/none.jpg")->status, 404);
}

// The seeker's followed services: enough for the letter sections (Chinese, Latin and digit
// initials), one of them global, each with its portrait on the file server; two of them send
// single and multi-article messages whose pictures are on the file server and pages on the
// backend under "/mp/".
TEST_F(DemoMessagingWorldTest, TheSeekerFollowsTwelveServicesAndTwoSendArticlesOffLoopback) {
    const std::string files = "http://" + world.filesAddress();
    httplib::Client http(files);
    vexaro::GetQNupTokenOutput fresh;
    const auto answer = seeker->query("pullMp", "", fresh.SerializeAsString());
    ASSERT_EQ(answer.status, 0);
    vexaro::PullMpOutput followed;
    ASSERT_TRUE(followed.ParseFromString(answer.payload));
    ASSERT_GE(followed.info_size(), 12);
    int global = 0, latin = 0, digit = 0, chinese = 0;
    for (const auto& service : followed.info()) {
        SCOPED_TRACE(service.mpid());
        const auto extra = nlohmann::json::parse(service.extra(), nullptr, false);
        ASSERT_TRUE(extra.is_object());
        EXPECT_FALSE(extra.value("introduction", "").empty());
        if (extra.value("isGlobal", false)) ++global;
        const unsigned char first = static_cast<unsigned char>(service.name().front());
        latin += std::isalpha(first) ? 1 : 0;
        digit += std::isdigit(first) ? 1 : 0;
        chinese += first >= 0xE4 ? 1 : 0;
        ASSERT_EQ(service.portraiturl(), files + "/mp/" + service.mpid() + ".png");
        const auto portrait = http.Get("/mp/" + service.mpid() + ".png");
        ASSERT_TRUE(portrait);
        EXPECT_EQ(portrait->status, 200);
        EXPECT_EQ(portrait->body.substr(1, 3), "PNG");
    }
    EXPECT_EQ(global, 1);
    EXPECT_GE(latin, 2);
    EXPECT_GE(digit, 1);
    EXPECT_GE(chinese, 8);

    std::set<std::string> sent;  // "<service> <class>"
    const auto pulled = seeker->pull(0);
    for (const auto& message : pulled.list()) {
        if (message.type() != 7 && message.type() != 8) continue;
        SCOPED_TRACE(message.content());
        const auto body = nlohmann::json::parse(message.content(), nullptr, false);
        ASSERT_TRUE(body.contains("articles"));
        if (message.fromuserid() == "kqx_news") continue;  // messages.json's, from a service nobody follows
        sent.insert(message.fromuserid() + " " + message.classname());
        for (const auto& article : body["articles"]) {
            const std::string picture = article.value("picurl", ""), page = article.value("url", "");
            ASSERT_EQ(picture.rfind(files + "/demo/", 0), 0u) << picture;
            const auto fetched = http.Get(picture.substr(files.size()));
            ASSERT_TRUE(fetched);
            EXPECT_EQ(fetched->status, 200);
            EXPECT_EQ(page.rfind("http://127.0.0.1:1/mp/articles/", 0), 0u) << page;
        }
    }
    EXPECT_EQ(sent, (std::set<std::string>{"kqx-jobs VX:PSImgTxtMsg", "kqx-jobs VX:PSMultiImgTxtMsg",
                                           "kqx-news VX:PSImgTxtMsg", "kqx-news VX:PSMultiImgTxtMsg"}));
}

// The answer is the reply of the file as the company writes it: its words, each interview it names
// ("{interview:USER/POSITION}") written out as a day and time.
bool writtenAs(const std::string& reply, const std::string& answer) {
    static const std::regex marker(R"(\{interview(-day)?:[^}]*\})");
    static const std::regex special(R"([\\^$.|?*+()\[\]{}])");
    std::string pattern;
    auto literal = [&](const std::string& text) { pattern += std::regex_replace(text, special, R"(\$&)"); };
    std::smatch found;
    std::string rest = reply;
    while (std::regex_search(rest, found, marker)) {
        literal(found.prefix().str());
        pattern += "(今天|明天|后天|\\d+月\\d+日)(凌晨|上午|中午|下午|晚上).*?";
        rest = found.suffix().str();
    }
    literal(rest);
    return std::regex_match(answer, std::regex(pattern));
}

TEST(DemoMessagingWorldAnswers, TheCompanyAnswersTextsPicturesAndVoiceMessagesSeenByBothSides) {
    DemoMessagingWorld world({kqx::testing::demoDataFolder(), 0, "http://127.0.0.1:1"});
    world.setReplyDelay(0);
    std::string error;
    ASSERT_TRUE(world.start(&error)) << error;
    const std::string address = world.messagingAddress();
    const int port = std::stoi(address.substr(address.rfind(':') + 1));
    Client seeker(port, std::string("demo-im-token-") + kSeeker);
    Client company(port, std::string("demo-im-token-") + testing::kCompany);
    ASSERT_TRUE(seeker.signedIn());
    ASSERT_TRUE(company.signedIn());

    // The talk holds more than two pages of history before anything is said.
    const auto before = seeker.pull(0);
    int talk = 0;
    int64_t syncTime = 0;
    for (const auto& message : before.list()) {
        if (message.type() == 1 && message.fromuserid() == testing::kCompany) ++talk;
        syncTime = std::max(syncTime, message.datatime());
    }
    EXPECT_GE(talk, 25);

    const std::filesystem::path data{kqx::testing::demoDataFolder()};
    const auto answersFile = nlohmann::json::parse(std::ifstream(data / "replies.json"));
    // The reply of replies.json whose keywords hold `keyword`.
    const auto replyFor = [&](const std::string& keyword) {
        for (const auto& reply : answersFile["replies"])
            for (const auto& word : reply["keywords"])
                if (word == keyword) return reply["text"].get<std::string>();
        ADD_FAILURE() << "no reply for " << keyword;
        return std::string();
    };
    const std::string place = replyFor("地点");
    const auto& imageReplies = answersFile["imageReplies"];
    ASSERT_GE(imageReplies.size(), 2u);
    const std::string clip = fileBytes(data / answersFile["voiceReply"]["file"].get<std::string>());
    ASSERT_GT(amrFrames(clip), 0);
    struct Case {
        const char* classname;
        std::string said;
        std::string answerClass;
        std::string answer;  // the answer's "content"
    };
    const std::vector<Case> cases{
        {"VX:ImgMsg", "", "VX:TxtMsg", imageReplies[0].get<std::string>()},
        // Pictures one after another get the next image reply, not the same one again.
        {"VX:ImgMsg", "", "VX:TxtMsg", imageReplies[1].get<std::string>()},
        {"VX:TxtMsg", "您好", "VX:TxtMsg", replyFor("您好")},
        {"VX:VcMsg", "", "VX:VcMsg", BackendCipher::base64Encode(clip)},
        // A text is answered by what it asks, whatever came before: the reply with the most of
        // its keywords, a greeting before the question losing to the question's words.
        {"VX:TxtMsg", "您好，请问面试地点在哪里？", "VX:TxtMsg", place},
        {"VX:TxtMsg", "面试几点开始？需要带作品集吗", "VX:TxtMsg", replyFor("作品集")},
        {"VX:TxtMsg", "请问是几点？", "VX:TxtMsg", replyFor("几点")},
        // A place is not answered.
        {"VX:LBSMsg", "", "", ""},
        {"VX:TxtMsg", "好的", "VX:TxtMsg", replyFor("好的")},
        {"VX:TxtMsg", "这个岗位周末休息吗", "VX:TxtMsg", answersFile["otherReply"].get<std::string>()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.classname);
        EXPECT_EQ(seeker.send("ppMsgP", testing::kCompany, demoTalkText(c.said, c.classname)).status, 0);
        if (c.answerClass.empty()) continue;
        // Each answer before the next message: the order is the talk's.
        std::vector<std::pair<std::string, nlohmann::json>> answers;
        for (int notices = 0; answers.empty() && notices < 10; ++notices) {
            seeker.notice();
            const auto page = seeker.pull(syncTime);
            for (const auto& message : page.list()) {
                syncTime = std::max(syncTime, message.datatime());
                if (message.fromuserid() != testing::kCompany || message.direction() != 0) continue;
                answers.emplace_back(message.classname(), nlohmann::json::parse(message.content()));
            }
        }
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].first, c.answerClass);
        if (c.answerClass == "VX:TxtMsg")
            EXPECT_TRUE(writtenAs(c.answer, answers[0].second["content"].get<std::string>()))
                << answers[0].second["content"] << " for " << c.answer;
        else
            EXPECT_EQ(answers[0].second["content"].get<std::string>(), c.answer);
        if (c.answerClass == "VX:VcMsg") EXPECT_EQ(answers[0].second["duration"], amrFrames(clip) / 50);
    }

    // The company's own stream holds its answers as its own messages.
    int own = 0;
    const auto companyStream = company.pull(0);
    for (const auto& message : companyStream.list()) {
        if (message.direction() == 1 && message.fromuserid() == kSeeker &&
            message.content().find(place) != std::string::npos) {
            ++own;
        }
    }
    EXPECT_EQ(own, 1);
    world.stop();
}

// The next message the service pushed to the client: its class name and body.
std::pair<std::string, nlohmann::json> servicePush(Client& client) {
    const auto push = client.push();
    const auto message = testing::decoded<vexaro::DownStreamMessage>(push.payload);
    return {message.classname(), nlohmann::json::parse(message.content(), nullptr, false)};
}

// The robot answers from its knowledge of the demo world, each answer rated by its entry's id, and
// says so when it has none; the agent greets once and answers the same questions in a person's
// words. Nobody repeats the user's words. The service ends the session on a good-bye.
TEST_F(DemoMessagingWorldTest, TheCustomerServiceAnswersFromItsKnowledgeUnderBothIdsAndEndsOnAGoodBye) {
    struct Question {
        const char* text;
        const char* knowledgeId;  // nullptr: nothing the service knows
    };
    const Question questions[] = {
        {"请问怎么投递简历？", "kb-apply"},       {"我想了解珠宝设计师的岗位要求", "kb-requirements"},
        {"面试需要带什么材料？", "kb-interview"}, {"简历改完要刷新吗", "kb-resume"},
        {"忘记密码了怎么办", "kb-account"},       {"今天金价多少一克？", nullptr},
    };
    for (const char* service : {CustomerService::kDemoServiceId, CustomerService::kAppServiceId}) {
        SCOPED_TRACE(service);
        ASSERT_EQ(seeker->send("pcMsgP", service, demoTalkText("", "VX:CsHs")).status, 0);
        const auto [shakeName, shake] = servicePush(*seeker);
        EXPECT_EQ(shakeName, "VX:CsHsR");
        EXPECT_EQ(shake.value("status", 0), 1);
        const std::string sessionId = shake["data"].value("sid", "");

        // The robot, then an agent, answer every question.
        std::map<std::string, std::string> robotSaid;
        std::set<std::string> robotAnswers;
        for (const bool agent : {false, true}) {
            SCOPED_TRACE(agent ? "agent" : "robot");
            if (agent) {
                ASSERT_EQ(seeker->send("pcMsgP", service, demoTalkText("", "VX:CSCha")).status, 0);
                EXPECT_EQ(servicePush(*seeker).first, "VX:CsChaR");
                const auto [name, greeting] = servicePush(*seeker);
                EXPECT_EQ(name, "VX:TxtMsg");
                EXPECT_EQ(greeting.value("content", "").rfind("您好，我是客服", 0), 0u) << greeting.dump();
            }
            for (const auto& question : questions) {
                SCOPED_TRACE(question.text);
                ASSERT_EQ(seeker->send("pcMsgP", service, demoTalkText(question.text)).status, 0);
                // The next push is the answer: the agent greets only once.
                const auto [name, answer] = servicePush(*seeker);
                EXPECT_EQ(name, "VX:TxtMsg");
                const std::string said = answer.value("content", "");
                EXPECT_GT(said.size(), 20u);
                EXPECT_EQ(said.find(question.text), std::string::npos);
                EXPECT_EQ(said.find("您好，我是客服"), std::string::npos);
                const auto extra = nlohmann::json::parse(answer.value("extra", ""), nullptr, false);
                if (agent) {
                    // In a person's words, and not rated.
                    EXPECT_FALSE(extra.is_object());
                    EXPECT_NE(said, robotSaid[question.text]);
                    continue;
                }
                robotSaid[question.text] = said;
                if (!question.knowledgeId) {
                    EXPECT_NE(said.find("人工客服"), std::string::npos);
                    EXPECT_FALSE(extra.is_object());
                    continue;
                }
                robotAnswers.insert(said);
                ASSERT_TRUE(extra.is_object());
                EXPECT_EQ(extra.value("robotEva", false), true);
                EXPECT_EQ(extra.value("sid", ""), question.knowledgeId);
            }
        }
        EXPECT_EQ(robotAnswers.size(), std::size(questions) - 1);

        // A good-bye is answered, then the service ends the session.
        ASSERT_EQ(seeker->send("pcMsgP", service, demoTalkText("谢谢，再见")).status, 0);
        EXPECT_EQ(servicePush(*seeker).first, "VX:TxtMsg");
        const auto [endName, end] = servicePush(*seeker);
        EXPECT_EQ(endName, "VX:CsEnd");
        EXPECT_EQ(end.value("code", -1), 0);
        EXPECT_EQ(end.value("cid", ""), sessionId);
        // Without a session nothing answers: the next push read is the next hand-shake's.
        ASSERT_EQ(seeker->send("pcMsgP", service, demoTalkText("还在吗？")).status, 0);
    }
}

// A call invitation is a private message like any other: the callee's blacklist refuses it.
TEST_F(DemoMessagingWorldTest, ARecipientsBlacklistRefusesTheSendersPrivateMessagesWith405) {
    const std::string address = world.messagingAddress();
    Client company(std::stoi(address.substr(address.rfind(':') + 1)),
                   std::string("demo-im-token-") + testing::kCompany);
    ASSERT_TRUE(company.signedIn());
    vexaro::UpStreamMessage invitation;
    invitation.set_classname("VX:VoipCallMsg");
    invitation.set_sessionid(0);
    invitation.set_content(nlohmann::json{{"fromId", kSeeker}, {"toId", testing::kCompany}}.dump());
    const std::string payload = invitation.SerializeAsString();

    ASSERT_EQ(company.query("addBlack", "", quietQuery(kSeeker)).status, 0);
    EXPECT_EQ(seeker->send("ppMsgP", testing::kCompany, payload).status, MessageService::kBlacklisted);
    ASSERT_EQ(company.query("rmBlack", "", quietQuery(kSeeker)).status, 0);
    EXPECT_EQ(seeker->send("ppMsgP", testing::kCompany, payload).status, 0);
}

}  // namespace
}  // namespace sandbox
