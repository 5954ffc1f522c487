/*
 * Runs uploads and downloads against file, navigation and messaging servers on the loopback
 * address. An upload asks the messaging server for a token, posts a multipart body and then asks
 * for the file's URL; a download ends in the user's cache or, when cut short, can leave a resume
 * file. Most tests connect first and then pass a TransferRecorder, which collects callbacks under
 * a lock while the test waits. Held and trickling answers keep transfers running for as long as a
 * test needs, and a stepped clock makes time limits pass without real waiting.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <vector>

// The allocator's own count of bytes in use, which the sanitizers' allocators keep.
#include "im/engine/CDownFileCommand.h"
#include "im/engine/CHttpResponse.h"
#include "im/engine/CSendFileCommand.h"
#include "im/engine/ConnectionManager.h"
#include "im/engine/EntryPoints.h"
#include "im/engine/HttpTransfer.h"
#include "im/engine/IUpdownCallback.h"
#include "im/engine/ImageListener.h"
#include "im/engine/Md5.h"
#include "im/engine/MessageStore.h"
#include "im/engine/TransferControl.h"
#include "platform/base/Files.h"
#include "platform/base/Paths.h"
#include "sandbox/FileService.h"
#include "sandbox/FileStorageServer.h"
#include "sandbox/payloads.pb.h"
#include "tests/im/engine/MessagingTestSupport.h"
#include "tests/im/engine/ReceiveTestSupport.h"
#include "tests/support/AllocatedBytes.h"
#include "tests/support/ScopedUmask.h"
#include "tests/support/TestEnvironment.h"

namespace messagingtest {
namespace {

// Progress and the one result of a transfer, from any thread.
class TransferRecorder : public Vexaro::ImageListener, public Vexaro::IUpdownCallback {
  public:
    void OnProgress(int percent) override {
        std::lock_guard<std::mutex> guard(lock_);
        progress_.push_back(percent);
    }
    void OnComplete(int status, const char* text) override {
        std::lock_guard<std::mutex> guard(lock_);
        // A null text is stored as "", since a std::string cannot be built from null. Results are
        // appended rather than replaced, so a second report would show in Count().
        results_.push_back({status, text == nullptr ? "" : text});
    }
    void OnData(int length, const uint8_t* bytes) override {
        std::lock_guard<std::mutex> guard(lock_);
        // Copied by length, so a body with zero bytes in it stays whole.
        data_.emplace_back(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    }

    // Waits for the one result.
    Report Result(double seconds = kThreadsEnd) {
        // The wait takes the lock briefly through Count() and must not run with lock_ held, or the
        // callback it waits for could not get in. After a timeout the answer is {-1, "no result"}.
        // Callers pass 0 seconds to show that a result was already there when the entry point
        // returned.
        kqx::testing::waitFor([this] { return Count() > 0; }, seconds);
        std::lock_guard<std::mutex> guard(lock_);
        return results_.empty() ? Report{-1, "no result"} : results_.front();
    }
    size_t Count() {
        std::lock_guard<std::mutex> guard(lock_);
        return results_.size();
    }
    // Returns a copy, so the caller can inspect it while a transfer thread is still appending.
    std::vector<int> Progress() {
        std::lock_guard<std::mutex> guard(lock_);
        return progress_;
    }
    std::vector<std::string> Data() {
        std::lock_guard<std::mutex> guard(lock_);
        return data_;
    }

  private:
    // Guards the three vectors below, which transfer threads write and the test thread reads.
    std::mutex lock_;
    std::vector<int> progress_;
    std::vector<Report> results_;
    std::vector<std::string> data_;
};

// The same size gives the same bytes every time. The term i / 251 keeps the pattern from repeating
// every 256 bytes: byte 0 is 0 but byte 256 is 1, so a block that is lost, doubled or misplaced
// shows in a comparison.
std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + i / 251) & 0xFF);
    return bytes;
}

// The pointer borrows the string's storage. With a literal, as in Bytes("media"), the temporary
// string dies at the end of the statement that makes the call, before the test waits for the
// result.
const uint8_t* Bytes(const std::string& text) {
    return reinterpret_cast<const uint8_t*>(text.data());
}

std::string Md5Hex(const std::string& text) {
    Vexaro::Md5 md5(text.data(), text.size());
    return md5.HexDigest();
}

// Equal neighbours are allowed, so a percentage may be reported twice but must not fall back.
bool Rising(const std::vector<int>& progress) {
    return std::is_sorted(progress.begin(), progress.end());
}

// Looks at the entry itself rather than at the target of a link. A missing file gives 0, which
// fails a comparison with 0600 or 0700.
unsigned ModeOf(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

// The engine connected as "1001" to the sandbox, whose navigation names the file-storage
// server as upload server and whose messaging server answers "qnTkn" and "qnUrl".
class FileTransferTest : public MessagingTest {
  protected:
    void SetUp() override {
        MessagingTest::SetUp();
        // The file server has to run before the navigation server is rebuilt, because its address
        // goes into the new server's options. The base class has already started a navigation
        // server without that address, so it is stopped and replaced here, before a test connects.
        ASSERT_GT(files_.start(), 0);
        service_.install(server_);
        navigation_->stop();
        navigation_ = std::make_unique<sandbox::NavigationServer>(
            sandbox::NavigationServer::Options{"127.0.0.1", 0, server_.address(), files_.address()});
        ASSERT_GT(navigation_->start(), 0);
    }

    void TearDown() override {
        // Held and trickling answers must be let go first; otherwise the transfers waiting on them
        // could keep WaitForTransfers busy until its timeout. The servers stop only after the
        // transfers have ended.
        files_.releaseHeldDownloads();
        files_.stopTrickling();
        EXPECT_TRUE(Vexaro::WaitForTransfers(kThreadsEnd));
        MessagingTest::TearDown();
    }

    // A failed ASSERT leaves only this helper, so the calling test goes on and fails at its own
    // checks.
    void Connect() {
        InitEngine();
        ASSERT_EQ(ConnectAndWait("token-a"), (Report{0, "1001"}));
    }

    // Gives the expected place of a finished download for user "1001": conversation kind, target,
    // media kind, then the digest of the URL. With the defaults that is
    // "/1001/Cache/private/1002/image/" and the digest, below the cache directory.
    std::string CachedPath(const std::string& url, const std::string& target = "1002",
                           const std::string& conversation = "private", const std::string& kind = "image") {
        return CacheDirectory() + "/1001/Cache/" + conversation + "/" + target + "/" + kind + "/" +
               Md5Hex(url);
    }

    // Stores the data as "clip" and downloads it once into conversation "1002" with the
    // connection cut after cutAfter body bytes; the URL.
    std::string DownloadCutShort(const std::string& data, size_t cutAfter, int mediaType) {
        files_.putFile("clip", data);
        const std::string url = files_.url("clip");
        // Applies to the next download, so it has to be set before the call.
        files_.cutNextDownloadAfter(cutAfter);
        TransferRecorder cut;
        Vexaro::DownloadFile("1002", 1, mediaType, url.c_str(), &cut);
        // The recorder is local, so its result must be in before this function returns.
        EXPECT_EQ(cut.Result(), (Report{30002, "connection closed"}));
        return url;
    }

    // Uploads arrive at the same server as POST requests; filtering by GET keeps them out of the
    // count.
    std::vector<sandbox::FileStorageServer::Request> Downloads() {
        std::vector<sandbox::FileStorageServer::Request> gets;
        for (auto& request : files_.requests())
            if (request.method == "GET") gets.push_back(request);
        return gets;
    }

    sandbox::FileStorageServer files_{{}};
    // Holds on to files_, so it is declared after it and destroyed before it.
    sandbox::FileService service_{files_};
};

// --- Uploads ---

TEST_F(FileTransferTest, AnUploadSendsTheMultipartBodyAndEndsWithTheDownloadUrl) {
    Connect();
    const std::string data = Pattern(10000);
    TransferRecorder listener;
    // Conversation type 1 with media type 1: a private conversation and an image.
    Vexaro::UploadFile("1002", 1, 1, Bytes(data), static_cast<int64_t>(data.size()), &listener);
    const Report result = listener.Result();

    ASSERT_EQ(files_.requestCount(), 1u);
    const auto request = files_.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/");
    EXPECT_EQ(request.header("Host"), files_.address());
    // The boundary value itself begins with two dashes. A delimiter line adds two more, which is
    // why the body starts with four.
    const std::string boundary = "--HYJA7712C1F664E4851AC95F3B87BEDACF0";
    EXPECT_EQ(request.header("Content-Type"), "multipart/form-data; boundary=" + boundary);
    EXPECT_EQ(request.header("Content-Length"), std::to_string(request.body.size()));

    // The token and key the body carries, then the whole body byte for byte.
    const auto parts = sandbox::FileStorageServer::parseMultipart(request.body, boundary);
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 3u);
    const std::string token = (*parts)[0].content;
    const std::string key = (*parts)[1].content;
    EXPECT_TRUE(std::regex_match(key, std::regex(R"(image_jpeg__VX-\d{4}-\d{2}-\d{2}_\d{1,3}_\d+)"))) << key;
    // substr(2) drops the value's own two dashes because the literal "----" already includes them.
    // The later delimiters are written as "--" and the whole value, and the last one has two
    // dashes more at its end.
    const std::string expected =
        "----" + boundary.substr(2) + "\r\nContent-Disposition: form-data; name=\"token\"\r\n\r\n" + token +
        "\r\n--" + boundary + "\r\nContent-Disposition: form-data; name=\"key\"\r\n\r\n" + key + "\r\n--" +
        boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + key +
        "\"\r\nContent-Type: image_jpeg\r\n\r\n" + data + "\r\n--" + boundary + "--";
    EXPECT_EQ(request.body, expected);
    EXPECT_EQ(files_.file(key), data);

    // The result's text is the URL that the second query returned for the key sent in the body.
    EXPECT_EQ(result, (Report{0, files_.url(key)}));
    const auto progress = listener.Progress();
    ASSERT_GE(progress.size(), 4u);
    // The first two steps are fixed at 1 and 2; those after them depend on how the body goes out,
    // so only their order and the final 100 are checked.
    EXPECT_EQ(progress[0], 1);
    EXPECT_EQ(progress[1], 2);
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(Rising(progress));

    // The two queries around the upload: the token for the media type, the URL for the key.
    std::vector<sandbox::ImRequest> queries;
    // rfind with position 0 is a prefix test. It leaves out the queries that connecting itself
    // sends.
    for (const auto& frame : server_.received())
        if (frame.request && frame.request->topic.rfind("qn", 0) == 0) queries.push_back(*frame.request);
    ASSERT_EQ(queries.size(), 2u);
    // Both queries use the same message type; the token query simply leaves the key unset.
    vexaro::GetQNdownloadUrlInput tokenInput, urlInput;
    ASSERT_TRUE(tokenInput.ParseFromString(queries[0].payload));
    ASSERT_TRUE(urlInput.ParseFromString(queries[1].payload));
    EXPECT_EQ(queries[0].topic, "qnTkn");
    EXPECT_EQ(tokenInput.type(), 1);
    EXPECT_FALSE(tokenInput.has_key());
    EXPECT_EQ(queries[1].topic, "qnUrl");
    EXPECT_EQ(urlInput.type(), 1);
    EXPECT_EQ(urlInput.key(), key);
}

TEST_F(FileTransferTest, EachMediaTypeUploadsUnderItsTypeName) {
    Connect();
    // 9 has no name of its own and falls back to text_plain.
    const std::pair<int, std::string> cases[] = {
        {1, "image_jpeg"}, {2, "audio_amr"}, {3, "video_3gpp"}, {9, "text_plain"}};
    for (const auto& [mediaType, typeName] : cases) {
        TransferRecorder listener;
        Vexaro::UploadFile("1002", 1, mediaType, Bytes("media"), 5, &listener);
        // Waiting for each result before the next upload makes requests().back() the request of
        // this row.
        ASSERT_EQ(listener.Result().code, 0) << typeName;
        const auto parts = sandbox::FileStorageServer::parseMultipart(
            files_.requests().back().body, "--HYJA7712C1F664E4851AC95F3B87BEDACF0");
        ASSERT_TRUE(parts && parts->size() == 3u) << typeName;
        EXPECT_EQ((*parts)[1].content.rfind(typeName + "__VX-", 0), 0u) << (*parts)[1].content;
        EXPECT_EQ((*parts)[2].contentType, typeName);
    }
}

TEST_F(FileTransferTest, RefusedUploadsReportOnceWithAnEmptyUrl) {
    // Refused at the entry point, before anything moves.
    TransferRecorder uninitialized;
    // Has to come before InitEngine, as the missing initialisation is what is being refused.
    Vexaro::UploadFile("1002", 1, 1, Bytes("x"), 1, &uninitialized);
    EXPECT_EQ(uninitialized.Result(0), (Report{33001, "client uninitialized"}));
    InitEngine();
    // Null data with a length and data with length 0 are refused alike.
    for (const auto& [data, length] : {std::pair<const uint8_t*, int64_t>{nullptr, 5}, {Bytes("x"), 0}}) {
        TransferRecorder listener;
        Vexaro::UploadFile("1002", 1, 1, data, length, &listener);
        EXPECT_EQ(listener.Result(0), (Report{33003, "parameter invalid"}));
    }
    TransferRecorder noTarget;
    Vexaro::UploadFile(nullptr, 1, 1, Bytes("x"), 1, &noTarget);
    EXPECT_EQ(noTarget.Result(0), (Report{33003, "parameter invalid"}));
    // With no listener there is nothing to report to; the request count at the end also covers
    // this call.
    Vexaro::UploadFile("1002", 1, 1, Bytes("x"), 1, nullptr);

    // Not connected: the token query is answered at once.
    TransferRecorder offline;
    Vexaro::UploadFile("1002", 1, 1, Bytes("x"), 1, &offline);
    EXPECT_EQ(offline.Result(0), (Report{30001, ""}));

    // The token refused by the server, then the upload refused by the file server.
    ASSERT_EQ(ConnectAndWait("token-a"), (Report{0, "1001"}));
    // The token refusal ends the upload before it reaches the file server. The status is then set
    // back to 0 so that the next upload gets as far as the POST and meets the second refusal.
    service_.setTokenStatus(7);
    TransferRecorder noToken;
    Vexaro::UploadFile("1002", 1, 1, Bytes("x"), 1, &noToken);
    EXPECT_EQ(noToken.Result(), (Report{7, ""}));
    service_.setTokenStatus(0);
    files_.setUploadRefusal(std::make_pair(403, std::string("Forbidden")));
    TransferRecorder forbidden;
    Vexaro::UploadFile("1002", 1, 1, Bytes("x"), 1, &forbidden);
    EXPECT_EQ(forbidden.Result(), (Report{403, ""}));
    // The one request is the upload answered with 403; every other attempt in this test ended
    // before reaching the file server.
    EXPECT_EQ(files_.requestCount(), 1u);
    EXPECT_EQ(noToken.Count() + forbidden.Count() + offline.Count(), 3u);
}

TEST_F(FileTransferTest, TheHttpUploadReportsTheServersAnswer) {
    // HttpUpload is called directly here, without a connected engine, so the server that
    // navigation would supply is set by hand.
    Vexaro::ConnectionManager::SetUploadServer("127.0.0.1", files_.port());
    TransferRecorder empty;
    Vexaro::HttpUpload("t", "k", "", "image_jpeg", &empty);
    EXPECT_EQ(empty.Result(), (Report{32002, "upload data size is 0"}));
    // An empty body is refused before the first progress step.
    EXPECT_TRUE(empty.Progress().empty());

    files_.setUploadRefusal(std::make_pair(403, std::string("Forbidden")));
    TransferRecorder forbidden;
    Vexaro::HttpUpload(files_.issueToken(), "k", "data", "image_jpeg", &forbidden);
    // At this level the server's reason phrase is passed on. UploadFile reports the same refusal
    // as {403, ""}.
    EXPECT_EQ(forbidden.Result(), (Report{403, "Forbidden"}));
    EXPECT_EQ(forbidden.Progress(), (std::vector<int>{1, 2}));
    // The forced refusal must go, or the unknown token would get 403 as well instead of its own
    // 401.
    files_.setUploadRefusal(std::nullopt);

    TransferRecorder unknownToken;
    Vexaro::HttpUpload("not-issued", "k", "data", "image_jpeg", &unknownToken);
    EXPECT_EQ(unknownToken.Result(), (Report{401, "Unauthorized"}));

    // Only the empty upload stayed away from the server.
    EXPECT_EQ(files_.requestCount(), 2u);

    // The port stays configured but no longer has a listener, which gives the transport error
    // 30002 instead of an HTTP status.
    files_.stop();
    TransferRecorder unreachable;
    Vexaro::HttpUpload("t", "k", "data", "image_jpeg", &unreachable);
    EXPECT_EQ(unreachable.Result().code, 30002);
}

TEST_F(FileTransferTest, AnUploadedFileComesBackThroughItsUrlInIpv4Mode) {
    InitEngine();
    ASSERT_EQ(ConnectAndWait("token-a", false), (Report{0, "1001"}));
    const std::string data = Pattern(7000);
    TransferRecorder upload;
    // Uploads and downloads number media differently. Type 2 sends this file as audio_amr, while
    // the download below needs type 3 to put it in the "audio" folder. Conversation type 3 is
    // "group" in both calls.
    Vexaro::UploadFile("g1", 3, 2, Bytes(data), static_cast<int64_t>(data.size()), &upload);
    const Report uploaded = upload.Result();
    ASSERT_EQ(uploaded.code, 0);
    TransferRecorder download;
    Vexaro::DownloadFile("g1", 3, 3, uploaded.text.c_str(), &download);
    EXPECT_EQ(download.Result(), (Report{0, CachedPath(uploaded.text, "g1", "group", "audio")}));
    EXPECT_EQ(base::files::read(CachedPath(uploaded.text, "g1", "group", "audio")), data);
}

// --- Downloads ---

TEST_F(FileTransferTest, ADownloadLandsInTheCacheAndIsServedFromThereAfterwards) {
    Connect();
    const std::string data = Pattern(20000);
    files_.putFile("photo", data);
    const std::string url = files_.url("photo");
    TransferRecorder first;
    Vexaro::DownloadFile("1002", 1, 1, url.c_str(), &first);
    EXPECT_EQ(first.Result(), (Report{0, CachedPath(url)}));
    EXPECT_EQ(base::files::read(CachedPath(url)), data);
    const auto progress = first.Progress();
    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(progress.front(), 1);
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(Rising(progress));
    ASSERT_EQ(Downloads().size(), 1u);
    EXPECT_EQ(Downloads()[0].target, "/photo");
    // A download's Host header is the bare host, without the port the server listens on.
    EXPECT_EQ(Downloads()[0].header("Host"), "127.0.0.1");
    // With nothing held from an earlier attempt, the whole file is requested.
    EXPECT_FALSE(Downloads()[0].hasHeader("Range"));

    // Answered at once from the cache, without traffic, also once disconnected.
    Vexaro::Disconnect(4);
    TransferRecorder second;
    Vexaro::DownloadFile("1002", 1, 1, url.c_str(), &second);
    // A wait of 0 seconds shows that the cached path was reported during the call, and the
    // unchanged request count below shows that the server was not asked.
    EXPECT_EQ(second.Result(0), (Report{0, CachedPath(url)}));
    EXPECT_EQ(files_.requestCount(), 1u);
}

TEST_F(FileTransferTest, CachePathsFollowConversationAndMediaKinds) {
    // LocalPathFor works from its arguments alone, so neither a connection nor a real file is
    // needed, and the digest is just a file name to it.
    const std::string digest = Md5Hex("http://h/x");
    struct Case {
        std::string user;
        int conversationType;
        std::string target;
        int mediaType;
        std::string path;
    };
    // Unknown numbers fall back to their defaults: conversation type 9 gives "private". A refused
    // id gives the empty path, whether it is the user or the target.
    const Case cases[] = {
        {"1001", 1, "1002", 1, "/c/1001/Cache/private/1002/image/" + digest},
        {"1001", 3, "g1", 2, "/c/1001/Cache/group/g1/video/" + digest},
        {"1001", 5, "cs", 3, "/c/1001/Cache/reception/cs/audio/" + digest},
        {"1001", 9, "1002", 4, "/c/1001/Cache/private/1002/file/" + digest},
        // Ids name folders: anything but a plain name has no path.
        {"1001", 1, "../../etc", 1, ""},
        {"1001", 1, "a/b", 1, ""},
        {"1001", 1, "", 1, ""},
        {"..", 1, "1002", 1, ""},
        {"", 1, "1002", 1, ""},
    };
    for (const Case& each : cases)
        EXPECT_EQ(Vexaro::CDownFileCommand::LocalPathFor("/c", each.user, each.conversationType, each.target,
                                                         each.mediaType, digest),
                  each.path)
            << each.user << " " << each.target;
}

TEST_F(FileTransferTest, RefusedDownloadsReportAtOnceWithoutTraffic) {
    TransferRecorder uninitialized;
    Vexaro::DownloadFile("1002", 1, 1, "http://127.0.0.1/x", &uninitialized);
    EXPECT_EQ(uninitialized.Result(0), (Report{33001, "client uninitialized"}));
    Connect();
    files_.putFile("photo", "data");
    const std::string url = files_.url("photo");
    const std::pair<const char*, const char*> cases[] = {
        {nullptr, url.c_str()}, {"1002", nullptr}, {"../x", url.c_str()}, {"x/..", url.c_str()}};
    // "x/.." is refused although it would lead back to where it started.
    for (const auto& [target, address] : cases) {
        TransferRecorder listener;
        Vexaro::DownloadFile(target, 1, 1, address, &listener);
        EXPECT_EQ(listener.Result(0), (Report{33003, "parameter invalid"})) << (target ? target : "null");
    }
    Vexaro::DownloadFile("1002", 1, 1, url.c_str(), nullptr);
    // A download started by the call without a listener would send its request later, so the count
    // is taken only after all transfers have ended.
    EXPECT_TRUE(Vexaro::WaitForTransfers(kThreadsEnd));
    EXPECT_EQ(files_.requestCount(), 0u);
    // Creating folders for the target "x/.." would have left "private/x" behind, even if nothing
    // had been stored in it.
    EXPECT_FALSE(std::filesystem::exists(CacheDirectory() + "/1001/Cache/private/x"));
}

TEST_F(FileTransferTest, AnInterruptedDownloadResumesWithARangeRequest) {
    Connect();
    const std::string data = Pattern(10000);
    const std::string url = DownloadCutShort(data, 3000, 2);
    // An unfinished download must not appear at the cache path, where the next call would take it
    // for the whole file.
    EXPECT_FALSE(std::filesystem::exists(CachedPath(url, "1002", "private", "video")));

    // The bytes so far wait in a file named by the URL's digest.
    const std::string resume = Vexaro::ResumeFilePath(url);
    EXPECT_EQ(resume, CacheDirectory() + "/" + Md5Hex(url) + ".tmp");
    // The resume file holds exactly the first 3000 of the 10000 bytes. Its length is the offset of
    // the next request, "bytes=3000-", so any other content would damage the joined file.
    EXPECT_EQ(base::files::read(resume), data.substr(0, 3000));

    TransferRecorder resumed;
    Vexaro::DownloadFile("1002", 1, 2, url.c_str(), &resumed);
    EXPECT_EQ(resumed.Result(), (Report{0, CachedPath(url, "1002", "private", "video")}));
    EXPECT_EQ(base::files::read(CachedPath(url, "1002", "private", "video")), data);
    // Once the whole file is in the cache the resume file is removed; a leftover would make a
    // later download of this URL continue from old bytes.
    EXPECT_FALSE(base::files::exists(resume));
    ASSERT_EQ(Downloads().size(), 2u);
    EXPECT_EQ(Downloads()[1].header("Range"), "bytes=3000-");
}

TEST_F(FileTransferTest, AWholeAnswerToARangeRequestGivesACleanFile) {
    Connect();
    const std::string data = Pattern(10000);
    const std::string url = DownloadCutShort(data, 4000, 1);

    // The server now answers the range request with all 10000 bytes. Added to the 4000 already
    // held they would make 14000, so the old part has to be dropped when the answer is a whole
    // one.
    files_.setIgnoreRanges(true);
    TransferRecorder whole;
    Vexaro::DownloadFile("1002", 1, 1, url.c_str(), &whole);
    EXPECT_EQ(whole.Result(), (Report{0, CachedPath(url)}));
    EXPECT_EQ(Downloads()[1].header("Range"), "bytes=4000-");
    EXPECT_EQ(base::files::read(CachedPath(url)), data);
}

TEST_F(FileTransferTest, AMissingFileIsReportedWithItsStatus) {
    Connect();
    const std::string url = files_.url("nothing");
    TransferRecorder listener;
    Vexaro::DownloadFile("1002", 1, 1, url.c_str(), &listener);
    EXPECT_EQ(listener.Result(), (Report{404, "Not Found"}));
    // The body of an error answer must be kept neither as the file nor as a start to resume from.
    EXPECT_FALSE(base::files::exists(CachedPath(url)));
    EXPECT_FALSE(base::files::exists(Vexaro::ResumeFilePath(url)));
}

TEST_F(FileTransferTest, AnswersThatCannotBeKeptSafelyAreRefused) {
    Connect();
    struct Case {
        const char* name;
        std::string answer;
        Report result;
    };
    // Each answer is sent as it stands. The first announces 5 bytes and sends 10. The third starts
    // at byte 5 although nothing was held and no range was asked for, so keeping it would give a
    // file without its beginning.
    const Case cases[] = {
        {"longer than announced",
         "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nAccept-Ranges: bytes\r\n\r\n0123456789",
         {30002, "download data larger than announced"}},
        {"without a size",
         "HTTP/1.1 200 OK\r\nAccept-Ranges: bytes\r\n\r\n0123456789",
         {32002, "download data size is 0"}},
        {"not continuing anything",
         "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 5-9/10\r\nContent-Length: 5\r\n\r\n56789",
         {30002, "download range mismatch"}},
        {"compressed",
         "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 3\r\n\r\nabc",
         {30002, "download data encoded"}},
        {"not http", "220 mail server ready\r\n\r\n", {30002, "invalid http answer"}},
    };
    int n = 0;
    for (const Case& each : cases) {
        files_.setRawDownloadAnswer(each.answer);
        // Each row gets a URL of its own and so its own cache and resume paths; what one row left
        // behind could not change the result of the next.
        const std::string url = files_.url("raw" + std::to_string(++n));
        TransferRecorder listener;
        Vexaro::DownloadFile("1002", 1, 1, url.c_str(), &listener);
        EXPECT_EQ(listener.Result(), each.result) << each.name;
        EXPECT_FALSE(base::files::exists(CachedPath(url))) << each.name;
        EXPECT_FALSE(base::files::exists(Vexaro::ResumeFilePath(url))) << each.name;
    }
}

TEST_F(FileTransferTest, HugeAnnouncedDownloadsHoldWhatArrivedAndAFifthDownloadWaits) {
    Connect();
    // Four answers announcing the largest size taken (268,435,456 bytes) that then send
    // twelve bytes and keep the connection open.
    files_.setRawDownloadAnswer(
        "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(Vexaro::CHttpResponse::kMaxBodyBytes) +
        "\r\n\r\ntwelve bytes");
    files_.setHoldDownloads(true);
    // Taken after connecting, so that the connection's own memory is not counted as growth.
    const size_t before = kqx::testing::allocatedBytes();
    std::vector<std::unique_ptr<TransferRecorder>> downloads;
    std::vector<std::string> urls;
    // Each recorder lives on the heap, so its address stays the same when the vector grows while a
    // transfer is still reporting to it.
    const auto startDownload = [&](int n) {
        urls.push_back(files_.url("huge" + std::to_string(n)));
        downloads.push_back(std::make_unique<TransferRecorder>());
        Vexaro::DownloadFile("1002", 1, 1, urls.back().c_str(), downloads.back().get());
    };
    for (int n = 0; n < Vexaro::kMaxRunningDownloads; ++n) startDownload(n);
    // A download reports its progress a third time once its header and first bytes are in.
    ASSERT_TRUE(kqx::testing::waitFor([&] {
        return std::all_of(downloads.begin(), downloads.end(),
                           [](const auto& download) { return download->Progress().size() >= 3; });
    }));

    // Uploads have slots of their own: the user's picture goes while the four hold theirs.
    TransferRecorder upload;
    Vexaro::UploadFile("1002", 1, 1, Bytes("photo"), 5, &upload);
    EXPECT_EQ(upload.Result().code, 0);
    EXPECT_EQ(Downloads().size(), 4u);

    // A fifth download waits for one of the four.
    startDownload(Vexaro::kMaxRunningDownloads);
    ASSERT_TRUE(kqx::testing::waitFor([] { return Vexaro::QueuedDownloads() == 1; }));
    // One transfer waiting in total and one download waiting means that no upload is queued.
    EXPECT_EQ(Vexaro::QueuedTransfers(), 1);
    EXPECT_EQ(Downloads().size(), 4u);
    // No progress at all, not even the first step, shows that the fifth download has not begun.
    EXPECT_TRUE(downloads.back()->Progress().empty());

    // Allocating the announced sizes would take 1 GiB; the four together stay far below one.
    const size_t after = kqx::testing::allocatedBytes();
    // 16 MiB leaves room for ordinary buffers and threads, yet is a small part of even one
    // announced body of 256 MiB.
    constexpr size_t kBound = 16 * 1024 * 1024;
    // The bound is added to the earlier count instead of subtracting the counts, because an
    // unsigned difference would wrap if memory use had fallen. The message uses min for the same
    // reason.
    EXPECT_LT(after, before + kBound) << "bytes in use grew by " << (after - std::min(after, before));

    // One ends; the fifth runs in its place.
    files_.releaseHeldDownloads(1);
    ASSERT_TRUE(kqx::testing::waitFor([&] { return Downloads().size() == 5u; }));
    EXPECT_EQ(Vexaro::QueuedDownloads(), 0);
    const auto finished = std::count_if(downloads.begin(), downloads.end(),
                                        [](const auto& download) { return download->Count() > 0; });
    // Only the released download has reported; the other three still hold their slots.
    EXPECT_EQ(finished, 1);

    files_.releaseHeldDownloads();
    for (size_t n = 0; n < downloads.size(); ++n) {
        SCOPED_TRACE(urls[n]);
        // Each answer ends after twelve of its announced bytes. That is an error, and neither a
        // cached file nor a resume file may remain.
        EXPECT_EQ(downloads[n]->Result().code, 30002);
        EXPECT_FALSE(base::files::exists(CachedPath(urls[n])));
        EXPECT_FALSE(base::files::exists(Vexaro::ResumeFilePath(urls[n])));
    }
}

// --- Slow servers ---

// The file server sends every answer of the next downloads a byte at a time, every 5 ms:
// far below the minimum rate, and for longer than any test runs.
constexpr auto kTrickle = std::chrono::milliseconds(5);

TEST_F(FileTransferTest, TricklingDownloadsNeitherStopAnUploadNorOutliveTheirDeadline) {
    // Only the deadline ends them here, when the test moves the clock.
    timings_.transferLowSpeedWindow = 1e9;
    Connect();
    files_.putFile("slow", Pattern(100000));
    files_.putFile("quick", Pattern(3000));
    // Just as many answers trickle as there are download slots, so the later download of "quick"
    // is served at full speed.
    files_.trickleNextDownloads(Vexaro::kMaxRunningDownloads, kTrickle);
    std::vector<std::unique_ptr<TransferRecorder>> slow;
    std::vector<std::string> slowUrls;
    for (int n = 0; n < Vexaro::kMaxRunningDownloads; ++n) {
        // The differing query makes four URLs for one file, each with its own digest, so the
        // downloads do not share a cache or resume file.
        slowUrls.push_back(files_.url("slow?copy=" + std::to_string(n)));
        slow.push_back(std::make_unique<TransferRecorder>());
        Vexaro::DownloadFile("1002", 1, 1, slowUrls.back().c_str(), slow.back().get());
    }
    ASSERT_TRUE(kqx::testing::waitFor([&] { return files_.tricklingDownloads() == slow.size(); }));

    // The user's own picture goes at once.
    const std::string picture = Pattern(20000);
    TransferRecorder upload;
    Vexaro::UploadFile("1002", 1, 1, Bytes(picture), static_cast<int64_t>(picture.size()), &upload);
    const Report uploaded = upload.Result();
    ASSERT_EQ(uploaded.code, 0);
    // The last path segment of the returned URL is the key under which the server stored the
    // picture.
    EXPECT_EQ(files_.file(uploaded.text.substr(uploaded.text.rfind('/') + 1)), picture);

    // Another download waits for a slot; the four are still at it.
    const std::string quickUrl = files_.url("quick");
    TransferRecorder quick;
    Vexaro::DownloadFile("1002", 1, 1, quickUrl.c_str(), &quick);
    ASSERT_TRUE(kqx::testing::waitFor([] { return Vexaro::QueuedDownloads() == 1; }));
    EXPECT_EQ(files_.tricklingDownloads(), slow.size());
    for (const auto& each : slow) EXPECT_EQ(each->Count(), 0u);

    // Past the deadline each of the four ends with an error, and the waiting one gets a slot.
    clock_->Advance(Vexaro::EngineTimings{}.transferDeadline);
    for (size_t n = 0; n < slow.size(); ++n) {
        SCOPED_TRACE(slowUrls[n]);
        EXPECT_EQ(slow[n]->Result(), (Report{30002, "transfer deadline passed"}));
        EXPECT_FALSE(base::files::exists(CachedPath(slowUrls[n])));
    }
    // This download was already waiting when the clock moved past the deadline and still succeeds,
    // so time spent in the queue does not count against it.
    EXPECT_EQ(quick.Result(), (Report{0, CachedPath(quickUrl)}));
    EXPECT_EQ(base::files::read(CachedPath(quickUrl)), Pattern(3000));
    // The server sees them go.
    EXPECT_TRUE(kqx::testing::waitFor([&] { return files_.tricklingDownloads() == 0; }));
}

TEST_F(FileTransferTest, EachLimitEndsATransferThatCrawls) {
    // An upload server that takes the connection and never reads nor answers.
    const int silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(silent, 4), 0);
    // The bind left the port at 0, so the system chose one, which is read back here.
    ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int silentPort = ntohs(address.sin_port);

    // No engine is initialised in this test, so the cache directory is set by hand.
    Vexaro::ConnectionManager::SetCacheDirectory(CacheDirectory());
    files_.putFile("slow", Pattern(100000));
    const Vexaro::EngineTimings defaults;
    struct Case {
        const char* name;
        bool upload;
        double advance;
        Report result;
    };
    const Case cases[] = {
        {"a download below the minimum rate for a window",
         false,
         defaults.transferLowSpeedWindow,
         {30002, "transfer too slow"}},
        {"a download past the deadline",
         false,
         defaults.transferDeadline,
         {30002, "transfer deadline passed"}},
        {"an upload past the deadline", true, defaults.transferDeadline, {30002, "transfer deadline passed"}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        std::shared_ptr<enginetest::SteppingClock> clock;
        // Each row gets a fresh clock, so the time moved in one row does not reach the next.
        Vexaro::EngineTimings timings = enginetest::SteppingClock::Timings(clock);
        // Only the limit of the case can end the transfer first.
        if (each.advance == defaults.transferDeadline) timings.transferLowSpeedWindow = 1e9;
        // Kept out of the way as well, since the silent server would otherwise run into it.
        timings.transferSocketTimeout = 1e9;
        TransferRecorder transfer;
        if (each.upload) {
            Vexaro::ConnectionManager::SetUploadServer("127.0.0.1", silentPort);
            // Whether or not the socket buffers take the whole mebibyte, no answer comes, so the
            // upload is still waiting when the clock moves.
            Vexaro::HttpUpload("t", "k", Pattern(1024 * 1024), "image_jpeg", &transfer, timings);
        } else {
            files_.trickleNextDownloads(1, kTrickle);
            Vexaro::HttpDownload(files_.url("slow"), &transfer, timings);
        }
        // Two progress steps show that the transfer is under way. Moving the clock earlier could
        // put the jump before its start, and then no limit would pass.
        ASSERT_TRUE(kqx::testing::waitFor([&] { return transfer.Progress().size() >= 2; }));
        EXPECT_EQ(transfer.Count(), 0u);
        clock->Advance(each.advance);
        EXPECT_EQ(transfer.Result(), each.result);
        // Bytes that arrived before the limit are not handed over as if they were a file.
        EXPECT_TRUE(transfer.Data().empty());
    }
    ::close(silent);
}

TEST_F(FileTransferTest, ACancelledDownloadFreesItsSlotAtOnceAndKeepsNothing) {
    timings_.transferLowSpeedWindow = 1e9;
    Connect();
    files_.putFile("slow", Pattern(100000));
    files_.putFile("quick", Pattern(3000));
    files_.trickleNextDownloads(Vexaro::kMaxRunningDownloads, kTrickle);
    // Keeps together what one download needs until it ends. The recorder holds a mutex and cannot
    // be moved, so the running downloads are held through pointers.
    struct Download {
        std::string url;
        // Each download has its own control, so cancelling one leaves the others running.
        std::shared_ptr<Vexaro::TransferControl> control = std::make_shared<Vexaro::TransferControl>();
        TransferRecorder recorder;
    };
    std::vector<std::unique_ptr<Download>> slow;
    const auto start = [](Download& download) {
        Vexaro::DownloadFile("1002", 1, 1, download.url.c_str(), &download.recorder, download.control);
    };
    for (int n = 0; n < Vexaro::kMaxRunningDownloads; ++n) {
        slow.push_back(std::make_unique<Download>());
        slow.back()->url = files_.url("slow?copy=" + std::to_string(n));
        start(*slow.back());
    }
    ASSERT_TRUE(kqx::testing::waitFor([&] { return files_.tricklingDownloads() == slow.size(); }));

    // One waiting for a slot reports at once, without a request.
    Download queued;
    // The query gives it a different digest from the "quick" download below, so the two cannot
    // share a cached file.
    queued.url = files_.url("quick?queued");
    start(queued);
    ASSERT_TRUE(kqx::testing::waitFor([] { return Vexaro::QueuedDownloads() == 1; }));
    queued.control->Cancel();
    EXPECT_EQ(queued.recorder.Result(), (Report{32003, "transfer cancelled"}));
    EXPECT_EQ(Vexaro::QueuedDownloads(), 0);
    // The number of requests is still that of the running downloads, so the cancelled one never
    // reached the server.
    EXPECT_EQ(Downloads().size(), slow.size());

    // A running one ends, keeps neither file nor resume file, and its slot serves the next.
    Download next;
    next.url = files_.url("quick");
    start(next);
    // Must be waiting before the cancel, to show that the freed slot goes to it.
    ASSERT_TRUE(kqx::testing::waitFor([] { return Vexaro::QueuedDownloads() == 1; }));
    // Far enough that body bytes have arrived, which a failure would keep for a retry.
    ASSERT_TRUE(kqx::testing::waitFor([&] { return slow[0]->recorder.Progress().size() >= 3; }));
    slow[0]->control->Cancel();
    EXPECT_EQ(slow[0]->recorder.Result(), (Report{32003, "transfer cancelled"}));
    EXPECT_EQ(next.recorder.Result(), (Report{0, CachedPath(next.url)}));
    EXPECT_FALSE(base::files::exists(CachedPath(slow[0]->url)));
    // This is where a cancel differs from a lost connection: the bytes received are thrown away
    // instead of being kept to continue from.
    EXPECT_FALSE(base::files::exists(Vexaro::ResumeFilePath(slow[0]->url)));
    EXPECT_TRUE(slow[0]->recorder.Data().empty());
    // The server has to notice the closed connection, which takes a moment, so this is waited for.
    // Exactly one of the trickling answers ends.
    EXPECT_TRUE(kqx::testing::waitFor([&] { return files_.tricklingDownloads() == slow.size() - 1; }));

    // Cancelling what has ended changes nothing; the rest end the same way.
    slow[0]->control->Cancel();
    next.control->Cancel();
    for (const auto& each : slow) each->control->Cancel();
    // The counts are final only when all transfers have ended; a second report arriving later
    // would otherwise be missed.
    EXPECT_TRUE(Vexaro::WaitForTransfers(kThreadsEnd));
    for (const auto& each : slow) EXPECT_EQ(each->recorder.Count(), 1u);
    EXPECT_EQ(next.recorder.Count(), 1u);
    EXPECT_EQ(queued.recorder.Count(), 1u);
    // Cancelling after completion must not remove the finished file.
    EXPECT_EQ(base::files::read(CachedPath(next.url)), Pattern(3000));
}

TEST_F(FileTransferTest, TheHomeTheStoreMediaAndCachesAreTheUsersAlone) {
    // With this mask, files and folders made with the usual default modes would come out as 0644
    // and 0755. The stricter modes expected below therefore have to come from the code that
    // creates them.
    const kqx::testing::ScopedUmask mask(022);
    // The app makes its home itself and gives the engine its folders from there.
    const std::string home = kqx::testing::sandboxHome() + "/app";
    // Set before the first use of base::paths, which the engine's folders are taken from further
    // down.
    setenv("KQX_HOME", home.c_str(), 1);
    // The connect's pull brings one message.
    const auto synced = std::make_shared<std::atomic<bool>>(false);
    server_.routeQuery(
        "pullMsg", [synced](const sandbox::MessagingServer::Session&, const sandbox::ImRequest&) {
            sandbox::MessagingServer::QueryReply reply;
            const int64_t time = 1'700'000'000'000;
            // exchange returns the old value, so the first pull gets the message and later ones an
            // empty reply. The flag is atomic and shared because the handler runs for the server,
            // apart from this function.
            if (!synced->exchange(true))
                reply.payload = receivetest::History(
                    {receivetest::DownStream("1002", 1, "T:Synced", time, 48, "uid-synced")}, time);
            return reply;
        });
    InitEngine(base::paths::caches(), base::paths::documents());
    ASSERT_EQ(ConnectAndWait("token-a"), (Report{0, "1001"}));
    // Waits until the message has been written, so that the store and its companion files exist
    // when their modes are read.
    ASSERT_TRUE(kqx::testing::waitFor(
        [] { return Vexaro::MessageStore::Instance().CountMessages("1002", 1, false) == 1; }));
    files_.putFile("photo", Pattern(5000));
    const std::string url = files_.url("photo");
    TransferRecorder download;
    Vexaro::DownloadFile("1002", 1, 1, url.c_str(), &download);
    const Report downloaded = download.Result();
    ASSERT_EQ(downloaded.code, 0);

    const std::string store = base::paths::documents() + "/" + kAppKey + "/1001/storage";
    // The "-wal" and "-shm" files are normally there only while the database is open, so they are
    // checked with the engine still connected.
    for (const std::string& file :
         {store, store + "-wal", store + "-shm", base::paths::caches() + "/navcache", downloaded.text})
        EXPECT_EQ(ModeOf(file), 0600u) << file;
    // The iterator below visits what is inside the folder but not the folder itself.
    EXPECT_EQ(ModeOf(home), 0700u);
    size_t seen = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) {
        const std::string path = entry.path().string();
        EXPECT_EQ(ModeOf(path), entry.is_directory() ? 0700u : 0600u) << path;
        ++seen;
    }
    // Guards against a walk that finds little or nothing, in which case the loop would pass
    // without having checked much.
    EXPECT_GE(seen, 15u);
}

TEST_F(FileTransferTest, OnlyHttpUrlsAreFetched) {
    Connect();
    const std::string port = std::to_string(files_.port());
    // Most rows name the running server's port, so a URL that was fetched after all would show in
    // the request count. The last two are HTTP but have no host, or a port above 65535.
    const std::vector<std::string> urls = {"https://127.0.0.1:" + port + "/photo",
                                           "ftp://127.0.0.1:" + port + "/photo",
                                           "file:///etc/passwd",
                                           "127.0.0.1:" + port + "/photo",
                                           "http://:80/x",
                                           "http://127.0.0.1:99999/x"};
    for (const std::string& url : urls) {
        TransferRecorder listener;
        Vexaro::DownloadFile("1002", 1, 1, url.c_str(), &listener);
        EXPECT_EQ(listener.Result(), (Report{30002, "unsupported url"})) << url;
    }
    EXPECT_EQ(files_.requestCount(), 0u);
}

TEST_F(FileTransferTest, TwoDownloadsOfOneUrlAtOnceLeaveOneWholeFile) {
    Connect();
    const std::string data = Pattern(50000);
    files_.putFile("shared", data);
    const std::string url = files_.url("shared");
    // Both downloads share one resume path and one cache path, since these follow from the URL.
    // Mixed writes from the two would show as a wrong length or wrong bytes. How many requests
    // were made is left open, as the second may already find the finished file.
    TransferRecorder first, second;
    Vexaro::DownloadFile("1002", 1, 1, url.c_str(), &first);
    Vexaro::DownloadFile("1002", 1, 1, url.c_str(), &second);
    EXPECT_EQ(first.Result(), (Report{0, CachedPath(url)}));
    EXPECT_EQ(second.Result(), (Report{0, CachedPath(url)}));
    EXPECT_EQ(base::files::read(CachedPath(url)), data);
}

TEST_F(FileTransferTest, TheHttpDownloadHandsTheBodyOverOnce) {
    // HttpDownload runs without an initialised engine and needs only the directory. It hands over
    // the bytes and reports "ok", where DownloadFile reports the path of the cached file.
    Vexaro::ConnectionManager::SetCacheDirectory(CacheDirectory());
    const std::string data = Pattern(9000);
    files_.putFile("f", data);
    TransferRecorder transfer;
    Vexaro::HttpDownload(files_.url("f"), &transfer);
    EXPECT_EQ(transfer.Result(), (Report{0, "ok"}));
    // One element holding all 9000 bytes means a single OnData call, not one for each piece that
    // arrived.
    EXPECT_EQ(transfer.Data(), std::vector<std::string>{data});
    const auto request = files_.requests().at(0);
    EXPECT_EQ(request.header("Connection"), "keep-alive");
    EXPECT_EQ(request.header("Accept-Language"), "zh-CN,zh;q=0.8");
}

}  // namespace
}  // namespace messagingtest
