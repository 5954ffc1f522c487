/*
 * Exercises voice and location messages from creation through the JSON body to the receiving side,
 * and through the keyed archive. Most tests build a message, encode it, decode the text with
 * decodeThroughRegistry and compare the fields; others feed hand-written bodies to pin what
 * happens to missing or malformed values. Pictures and audio travel as Base64 under "content".
 * Received audio is converted on its first read, so the order of reading, encoding and checking
 * matters in the voice tests, and one test reads the same content from several threads at once.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "im/client/VXBuiltInMessageContents.h"
#include "im/client/VXImageMessage.h"
#include "im/client/VXLocationMessage.h"
#include "im/client/VXMessageMapper.h"
#include "im/client/VXUtilities.h"
#include "im/client/VXVoiceMessage.h"
#include "platform/base/Crypto.h"
#include "platform/base/ObjectArchive.h"
#include "platform/ui/Image.h"
#include "tests/im/client/KeyedArchiveTesting.h"
#include "tests/im/client/RegistryDecoding.h"

namespace {

using nlohmann::json;

// One flat colour is enough, since the tests look at the picture's size or presence and not at its
// pixels.
std::shared_ptr<const ui::Image> mapPicture(double width, double height) {
    return ui::Image::withColor(ui::Color::rgb255(200, 120, 40), {width, height});
}

// The size of the JPEG picture a body carries under "content".
ui::Size pictureSize(const json& body) {
    // Data that is no Base64 or no image gives a size of zero, which fails the comparison in the
    // caller. A body without the key "content" throws from at().
    auto jpeg = VXUtilities::dataWithBase64EncodedString(body.at("content").get<std::string>());
    if (!jpeg) return {};
    auto image = ui::Image::withData(*jpeg);
    return image ? image->size() : ui::Size{};
}

TEST(VXVoiceAndLocationTest, ObjectNamesFlagsAndBuiltInList) {
    EXPECT_EQ(VXVoiceMessage::getObjectName(), "VX:VcMsg");
    EXPECT_EQ(VXVoiceMessage::persistentFlag(), VXMessagePersistentCounted);
    EXPECT_EQ(VXLocationMessage::getObjectName(), "VX:LBSMsg");
    EXPECT_EQ(VXLocationMessage::persistentFlag(), VXMessagePersistentCounted);
    const auto& builtIn = VXBuiltInMessageContentClasses();
    // std::find compares with ==, so two separate calls of of<T>() for one type have to give equal
    // class values.
    EXPECT_NE(std::find(builtIn.begin(), builtIn.end(), VXMessageContentClass::of<VXVoiceMessage>()), builtIn.end());
    EXPECT_NE(std::find(builtIn.begin(), builtIn.end(), VXMessageContentClass::of<VXLocationMessage>()), builtIn.end());
}

// ---- Location

TEST(VXVoiceAndLocationTest, MapPictureIsScaledToFitThe360Box) {
    struct Case {
        ui::Size given, sent;
    };
    // The factor is the smaller of 360 / width and 360 / height: 1.8 for 200x100, 0.9 for 100x400
    // and 0.5 for 720x720. Small pictures are therefore enlarged until one side reaches 360.
    for (const Case& c : {Case{{200, 100}, {360, 180}}, Case{{100, 400}, {90, 360}}, Case{{720, 720}, {360, 360}}}) {
        SCOPED_TRACE(testing::Message() << c.given.width << "x" << c.given.height);
        auto message = VXLocationMessage::messageWithLocationImage(mapPicture(c.given.width, c.given.height),
                                                                   {1, 2}, "p");
        ASSERT_NE(message->thumbnailImage, nullptr);
        EXPECT_EQ(message->thumbnailImage->size().width, c.sent.width);
        EXPECT_EQ(message->thumbnailImage->size().height, c.sent.height);

        // Scaling takes place when the message is created; the encoded picture must have the same
        // size as the thumbnail, so encoding may not scale again.
        json body = json::parse(*message->encode());
        ui::Size sent = pictureSize(body);
        EXPECT_EQ(sent.width, c.sent.width);
        EXPECT_EQ(sent.height, c.sent.height);
    }
}

TEST(VXVoiceAndLocationTest, PlaceWithoutNameIsNamedLongitudeFirst) {
    // The coordinate is given latitude first, while the generated name puts longitude first.
    // Keeping the two orders apart matters to whoever reads the name as a coordinate.
    auto message =
        VXLocationMessage::messageWithLocationImage(mapPicture(10, 10), {31.2, 121.5}, std::nullopt);
    // Both numbers have six decimals and one space between them; the description uses the same
    // order with a comma.
    EXPECT_EQ(message->locationName, "121.500000 31.200000");
    EXPECT_DOUBLE_EQ(message->location.latitude, 31.2);
    EXPECT_DOUBLE_EQ(message->location.longitude, 121.5);
    EXPECT_EQ(message->description(), "location info (121.500000, 31.200000)");
}

TEST(VXVoiceAndLocationTest, FullLocationRoundTripsThroughTheRegistry) {
    auto sent = VXLocationMessage::messageWithLocationImage(mapPicture(200, 100), {31.2, 121.5}, "南京路");
    sent->extra = "e";
    sent->senderUserInfo = std::make_shared<VXUserInfo>("u1", "小王", "http://p");
    json body = json::parse(*sent->encode());
    EXPECT_EQ(pictureSize(body).width, 360);
    // The picture text is copied from the body because the exact JPEG bytes are not pinned; its
    // width is checked separately above. Everything else, including the absence of further keys,
    // is compared exactly.
    json expected = {{"longitude", 121.5},
                     {"latitude", 31.2},
                     {"poi", "南京路"},
                     {"content", body.at("content")},
                     {"extra", "e"},
                     {"user", {{"id", "u1"}, {"name", "小王"}, {"icon", "http://p"}}}};
    EXPECT_EQ(body, expected);

    auto read = decodeThroughRegistry<VXLocationMessage>(body.dump());
    ASSERT_NE(read, nullptr);
    EXPECT_DOUBLE_EQ(read->location.latitude, 31.2);
    EXPECT_DOUBLE_EQ(read->location.longitude, 121.5);
    EXPECT_EQ(read->locationName, "南京路");
    EXPECT_EQ(read->extra, "e");
    ASSERT_NE(read->thumbnailImage, nullptr);
    EXPECT_EQ(read->thumbnailImage->size().width, 360);
    EXPECT_EQ(read->thumbnailImage->size().height, 180);
    ASSERT_NE(read->senderUserInfo, nullptr);
    // Compares the values behind the pointers, as the decoded message holds a user object of its
    // own.
    EXPECT_EQ(*read->senderUserInfo, *sent->senderUserInfo);
}

struct LocationBodyCase {
    const char* what;
    std::shared_ptr<VXLocationMessage> content;
    json expected;
};

TEST(VXVoiceAndLocationTest, LocationListStopsAtTheFirstAbsentValue) {
    // The values go out in the order longitude, latitude, poi, content, and the list ends at the
    // first absent one. A missing name therefore drops the picture too, although it is set here.
    // The key "extra" is outside that list and is still written, even when empty.
    auto noName = std::make_shared<VXLocationMessage>();
    noName->location = {31.2, 121.5};
    noName->thumbnailImage = mapPicture(10, 10);
    noName->extra = "";
    auto noPicture = std::make_shared<VXLocationMessage>();
    // An empty name counts as present, so the list goes on to the picture, whose absence is
    // written as an empty text.
    noPicture->locationName = "";
    const LocationBodyCase cases[] = {
        {"no name: neither poi nor content", noName, json{{"longitude", 121.5}, {"latitude", 31.2}, {"extra", ""}}},
        {"no picture: empty content", noPicture, json{{"longitude", 0}, {"latitude", 0}, {"poi", ""}, {"content", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        json body = json::parse(*c.content->encode());
        EXPECT_EQ(body, c.expected);
        auto read = decodeThroughRegistry<VXLocationMessage>(body.dump());
        EXPECT_EQ(read->locationName, c.content->locationName);
        EXPECT_EQ(read->extra, c.content->extra);
        // No picture comes back in either case: in the first it was never written, in the second
        // the empty text holds no image.
        EXPECT_EQ(read->thumbnailImage, nullptr);
        EXPECT_EQ(read->location.latitude, c.content->location.latitude);
        EXPECT_EQ(read->location.longitude, c.content->location.longitude);
    }
}

// A fix that is not a number cannot be written as JSON: it goes out as null and comes back as
// the coordinate (0, 0) instead of failing the send.
TEST(VXVoiceAndLocationTest, CoordinateThatIsNoNumberEncodesWithoutThrowing) {
    auto message = std::make_shared<VXLocationMessage>();
    // Just the latitude is unusable. Because a coordinate is accepted as a pair, the valid 121.5
    // is lost as well and the receiver sees (0, 0).
    message->location = {std::nan(""), 121.5};
    // Adds a byte that is not UTF-8, so that one encoding meets both kinds of value that JSON
    // cannot hold.
    message->locationName = std::string("a\xff");
    std::optional<std::string> body;
    ASSERT_NO_THROW(body = message->encode());
    ASSERT_TRUE(body.has_value());
    auto read = decodeThroughRegistry<VXLocationMessage>(body);
    EXPECT_EQ(read->location.latitude, 0);
    EXPECT_EQ(read->location.longitude, 0);
    EXPECT_EQ(read->locationName, "a\xEF\xBF\xBD");
}

TEST(VXVoiceAndLocationTest, CoordinateIsTakenOnlyWhenBothAreNumbers) {
    struct Case {
        const char* body;
        double latitude, longitude;
    };
    // Half a coordinate is never taken: a missing, textual or null latitude resets the good
    // longitude to 0 too. The last row shows that whole numbers are accepted like fractions and
    // that the extreme values -90 and 180 pass.
    const Case cases[] = {
        {R"({"latitude":31.2,"longitude":121.5})", 31.2, 121.5},
        {R"({"latitude":31.2})", 0, 0},
        {R"({"latitude":"31.2","longitude":121.5})", 0, 0},
        {R"({"latitude":null,"longitude":121.5})", 0, 0},
        {R"({"latitude":-90,"longitude":180})", -90, 180},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        auto read = decodeThroughRegistry<VXLocationMessage>(c.body);
        EXPECT_DOUBLE_EQ(read->location.latitude, c.latitude);
        EXPECT_DOUBLE_EQ(read->location.longitude, c.longitude);
    }
}

TEST(VXVoiceAndLocationTest, LocationBodyThatCannotBeReadChangesNothing) {
    // Starts from a filled message, because on an empty one a reset of the fields would look the
    // same as leaving them alone.
    auto kept = VXLocationMessage::messageWithLocationImage(mapPicture(20, 10), {1, 2}, "p");
    for (const char* body : {"[1]", "not json"}) {
        SCOPED_TRACE(body);
        kept->decodeWithData(std::string(body));
        EXPECT_EQ(kept->locationName, "p");
        EXPECT_NE(kept->thumbnailImage, nullptr);
        // The raw text is not kept either when decodeWithData is called directly with a body it
        // cannot read.
        EXPECT_FALSE(kept->rawJSONData.has_value());
    }
    kept->decodeWithData(std::nullopt);
    EXPECT_EQ(kept->locationName, "p");

    // A picture text that is no Base64, or Base64 of no image, reads as no picture.
    for (const char* body : {R"({"poi":"p","content":"%%%"})", R"({"poi":"p","content":"aGVsbG8="})"}) {
        SCOPED_TRACE(body);
        // The first text has no Base64 characters at all; the second decodes properly, to bytes
        // that are not an image. Neither keeps the name from being read.
        auto read = decodeThroughRegistry<VXLocationMessage>(body);
        EXPECT_EQ(read->locationName, "p");
        EXPECT_EQ(read->thumbnailImage, nullptr);
    }
}

TEST(VXVoiceAndLocationTest, LocationArchiveKeepsEveryField) {
    auto sent = VXLocationMessage::messageWithLocationImage(mapPicture(200, 100), {31.2, 121.5}, "南京路");
    sent->extra = "e";
    // The size after the round trip must be that of the thumbnail already fitted into 360x360, not
    // that of the 200x100 picture given at creation.
    auto back = archivedAndBack(*sent);
    ASSERT_NE(back, nullptr);
    EXPECT_DOUBLE_EQ(back->location.latitude, 31.2);
    EXPECT_DOUBLE_EQ(back->location.longitude, 121.5);
    EXPECT_EQ(back->locationName, "南京路");
    EXPECT_EQ(back->extra, "e");
    ASSERT_NE(back->thumbnailImage, nullptr);
    EXPECT_EQ(back->thumbnailImage->size().width, 360);
    EXPECT_EQ(back->thumbnailImage->size().height, 180);
}

// ---- Voice

// The body carries Base64 of the AMR file of the recording (mode 5 by default: 21-byte
// frames of 160 samples); the receiver's first read of the audio gives a WAVE file.
TEST(VXVoiceAndLocationTest, VoiceTravelsAsAMRAndIsReadBackAsWave) {
    // The audio is 16-bit samples, so 3200 bytes are 1600 samples or ten frames of 160. Encoded,
    // that makes 6 bytes of header plus 10 * 21, which is 216 bytes.
    auto full = VXVoiceMessage::messageWithAudio(std::string(3200, '\x01'), 7);
    full->extra = "e";
    full->senderUserInfo = std::make_shared<VXUserInfo>("u1", "小王", std::nullopt);
    // 3300 bytes are 1650 samples; the 50 beyond the tenth frame are lost, so the sizes match
    // those of the clip with 3200 bytes.
    auto tail = VXVoiceMessage::messageWithAudio(std::string(3300, '\x01'), 1);
    // 319 bytes hold 159 whole samples, one short of a frame, so nothing but the file header is
    // produced.
    auto shortClip = VXVoiceMessage::messageWithAudio(std::string(319, '\x01'), 1);
    auto bare = std::make_shared<VXVoiceMessage>();
    struct Case {
        const char* what;
        std::shared_ptr<VXVoiceMessage> content;
        size_t amrSize;     // 0: "content" is ""
        size_t waveSamples;
        bool hasWave;
    };
    const Case cases[] = {
        {"ten frames", full, 6 + 10 * 21, 1600, true},
        {"a tail shorter than a frame is dropped", tail, 6 + 10 * 21, 1600, true},
        {"less than one frame: the header alone, read back unchanged", shortClip, 6, 0, true},
        {"no audio", bare, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        json body = json::parse(*c.content->encode());
        const std::string amr = base::crypto::base64DecodeSkippingForeign(body["content"].get<std::string>());
        EXPECT_EQ(amr.size(), c.amrSize);
        if (c.amrSize > 0) EXPECT_EQ(amr.substr(0, 6), "#!AMR\n");
        EXPECT_EQ(body["duration"], c.content->duration);
        auto read = decodeThroughRegistry<VXVoiceMessage>(body.dump());
        EXPECT_EQ(read->duration, c.content->duration);
        EXPECT_EQ(read->extra, c.content->extra);
        EXPECT_EQ(read->senderUserInfo == nullptr, c.content->senderUserInfo == nullptr);
        // This first read does the conversion and clears the received text, so the check that the
        // text is gone has to come after it.
        const auto& wave = read->wavAudioData();
        ASSERT_EQ(wave.has_value(), c.hasWave);
        EXPECT_FALSE(read->amrBase64Content().has_value());  // converted once, text cleared
        if (c.waveSamples > 0) {
            // The WAVE file has 48 bytes ahead of the samples, then two bytes for each: 1600
            // samples make 3248 bytes.
            ASSERT_EQ(wave->size(), 48 + 2 * c.waveSamples);
            EXPECT_EQ(wave->substr(0, 4), "RIFF");
            // Reads the low two bytes of the data length, least significant first: 3200 is 0x0C80,
            // stored as 80 0C. Two bytes suffice for lengths below 65536, and the casts to
            // unsigned char keep 0x80 from turning negative.
            const auto dataSize = static_cast<size_t>(static_cast<unsigned char>((*wave)[44]) |
                                                      static_cast<unsigned char>((*wave)[45]) << 8);
            EXPECT_EQ(dataSize, 2 * c.waveSamples);
        } else if (c.hasWave) {
            EXPECT_EQ(*wave, "#!AMR\n");  // not even one frame: the AMR data itself
        }
    }
    EXPECT_EQ(json::parse(*full->encode())["extra"], "e");
    // The sender was created without a portrait, so the key "icon" is left out and not written as
    // null.
    EXPECT_EQ(json::parse(*full->encode())["user"], (json{{"id", "u1"}, {"name", "小王"}}));
}

// A received clip that is stored or sent again (a resend, a forward) keeps its audio: the
// body written is the one received, played or not; only new audio is encoded again.
TEST(VXVoiceAndLocationTest, AReceivedClipIsWrittenAsItCameUntilNewAudioIsSet) {
    std::string samples;
    // Two overlaid tones give a varied signal whose peaks stay within 11000, well inside the
    // 16-bit range. Samples are stored low byte first.
    for (int i = 0; i < 1600; ++i) {
        const auto value = static_cast<int16_t>(8000 * std::sin(i * 0.07) + 3000 * std::sin(i * 0.31));
        samples.push_back(static_cast<char>(value & 0xff));
        samples.push_back(static_cast<char>((value >> 8) & 0xff));
    }
    // AMR loses detail, so encoding the converted audio a second time need not give the same text.
    // Equality with this content therefore shows that the received text itself was sent on.
    const json sent = json::parse(*VXVoiceMessage::messageWithAudio(samples, 1)->encode());
    const std::string content = sent["content"].get<std::string>();
    ASSERT_GT(content.size(), 100u);

    auto unplayed = decodeThroughRegistry<VXVoiceMessage>(sent.dump());
    // Encoding a clip that was never read must work straight from the received text, without a
    // conversion first.
    EXPECT_EQ(json::parse(*unplayed->encode())["content"], content);

    auto played = decodeThroughRegistry<VXVoiceMessage>(sent.dump());
    // Reading the audio converts it and clears amrBase64Content, yet the encoding below must still
    // produce the received content; the message has to keep it in some form after playing.
    const size_t waveSize = played->wavAudioData().value_or("").size();
    EXPECT_EQ(waveSize, 48 + 2 * 1600u);
    const json again = json::parse(*played->encode());
    EXPECT_EQ(again["content"], content);
    EXPECT_EQ(decodeThroughRegistry<VXVoiceMessage>(again.dump())->wavAudioData().value_or("").size(),
              waveSize);

    // New audio ends the tie to the received clip: from here the body must be made from these
    // samples, or the receiver would hear the old recording.
    played->setWavAudioData(std::string(3200, '\x01'));
    EXPECT_NE(json::parse(*played->encode())["content"], content);
}

// Runs read on `threads` threads that start together, and gives what each read.
template <typename Result>
std::vector<Result> readTogether(size_t threads, const std::function<Result()>& read) {
    // Sized before any thread starts, so each thread writes to its own element and the vector
    // never reallocates. Result must be default-constructible, and bool would not do, as
    // vector<bool> packs several elements into shared storage.
    std::vector<Result> results(threads);
    std::atomic<size_t> ready{0};
    std::vector<std::thread> running;
    for (size_t i = 0; i < threads; ++i) {
        // The index is captured by value because the loop changes it; the rest is captured by
        // reference, which holds because all threads are joined before the function returns.
        running.emplace_back([&, i] {
            // Each thread reports in and then waits until all have done so. Without this the first
            // could finish its read before the last was even started, and the reads would not
            // overlap.
            ++ready;
            while (ready.load() < threads) std::this_thread::yield();
            results[i] = read();
        });
    }
    // Joining comes before the results are returned; it also makes the writes of the threads
    // visible to the caller.
    for (auto& thread : running) thread.join();
    return results;
}

// Fault pinned: a received clip and a received picture were converted on their first read
// without a lock, so two threads reading one content both converted it, each from the text
// the other was moving away or into a field the other was writing.
TEST(VXVoiceAndLocationTest, ThreadsReadingOneReceivedContentGetItsOneConversion) {
    std::string samples;
    for (int i = 0; i < 8000; ++i) {
        const auto value = static_cast<int16_t>(9000 * std::sin(i * 0.05));
        samples.push_back(static_cast<char>(value & 0xff));
        samples.push_back(static_cast<char>((value >> 8) & 0xff));
    }
    const std::string voiceBody = *VXVoiceMessage::messageWithAudio(samples, 1)->encode();
    // Taken from a separate message on one thread, so it is a reference that the concurrent reads
    // cannot have influenced.
    const std::string expectedWave = *decodeThroughRegistry<VXVoiceMessage>(voiceBody)->wavAudioData();
    const json pictureBody = {{"content", base::crypto::base64Encode(*mapPicture(300, 200)->jpegData(0.5))}};
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        // A fresh content is needed in each round, since a message converts just once and later
        // reads would find the work done.
        auto voice = decodeThroughRegistry<VXVoiceMessage>(voiceBody);
        const auto waves = readTogether<std::optional<std::string>>(4, [&] { return voice->wavAudioData(); });
        for (const auto& wave : waves) EXPECT_EQ(wave, expectedWave);
        // After the concurrent reads the received content must still be there for sending on,
        // unharmed by the conversion.
        EXPECT_EQ(json::parse(*voice->encode())["content"], json::parse(voiceBody)["content"]);

        auto picture = decodeThroughRegistry<VXImageMessage>(pictureBody.dump());
        const auto thumbnails =
            readTogether<std::shared_ptr<const ui::Image>>(4, [&] { return picture->thumbnailImage(); });
        ASSERT_NE(thumbnails.front(), nullptr);
        // Compares pointers, not pixels: all threads must hold the very same image, which a second
        // conversion would not give.
        for (const auto& thumbnail : thumbnails) EXPECT_EQ(thumbnail, thumbnails.front());
    }
}

TEST(VXVoiceAndLocationTest, ReceivedVoiceFieldsAndUnreadableAudio) {
    auto read = decodeThroughRegistry<VXVoiceMessage>(R"({"content":"IyFBTVIK","duration":"3","extra":1})");
    EXPECT_EQ(read->amrBase64Content(), "IyFBTVIK");  // nothing converted while decoding
    EXPECT_EQ(read->duration, 0);  // a digit text is no number here
    // Here a number is not turned into text, unlike the text fields of VXUserData, so the field
    // stays absent.
    EXPECT_FALSE(read->extra.has_value());
    EXPECT_EQ(read->wavAudioData(), "#!AMR\n");
    EXPECT_FALSE(read->amrBase64Content().has_value());

    auto notAudio = decodeThroughRegistry<VXVoiceMessage>(R"({"content":"bm90IGF1ZGlv"})");
    // Valid Base64 whose bytes are no AMR data gives no audio at all, whereas the bare AMR header
    // above is returned as it is.
    EXPECT_FALSE(notAudio->wavAudioData().has_value());

    auto huge = decodeThroughRegistry<VXVoiceMessage>(R"({"duration":1e300})");
    // A number beyond the 64-bit range is held at the largest value; converting 1e300 with a plain
    // cast would be undefined behaviour.
    EXPECT_EQ(huge->duration, INT64_MAX);

    auto notObject = decodeThroughRegistry<VXVoiceMessage>("[1]");
    // Decoded through the registry, a body that is no object is kept as raw text while the fields
    // stay unset.
    EXPECT_EQ(notObject->rawJSONData, "[1]");
    EXPECT_FALSE(notObject->amrBase64Content().has_value());
}

TEST(VXVoiceAndLocationTest, VoiceArchiveKeepsWaveDataDurationAndExtra) {
    // The length is passed because the text has two zero bytes inside, at which a plain literal
    // would end. The bytes are no complete WAVE file, which shows that the archive stores the
    // audio as given, without checking or converting it.
    auto sent = VXVoiceMessage::messageWithAudio(std::string("RIFF\0\0wave", 10), 4);
    sent->extra = "e";
    auto back = archivedAndBack(*sent);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->wavAudioData(), std::string("RIFF\0\0wave", 10));
    EXPECT_EQ(back->duration, 4);
    EXPECT_EQ(back->extra, "e");
}

}  // namespace
