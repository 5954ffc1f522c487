// The picture content: thumbnails, its body both ways, local paths moved into the current
// home, and the keyed archives of the archivable contents.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "im/client/VXContactNotificationMessage.h"
#include "im/client/VXDiscussionNotificationMessage.h"
#include "im/client/VXGroup.h"
#include "im/client/VXImageMessage.h"
#include "im/client/VXLocalConfiguration.h"
#include "im/client/VXLocationMessage.h"
#include "im/client/VXMessage.h"
#include "im/client/VXMessageMapper.h"
#include "im/client/VXTextMessage.h"
#include "im/client/VXUtilities.h"
#include "platform/base/Crypto.h"
#include "platform/base/Files.h"
#include "platform/base/KeyedArchive.h"
#include "platform/base/ObjectArchive.h"
#include "platform/base/Paths.h"
#include "platform/ui/Image.h"
#include "tests/im/client/KeyedArchiveTesting.h"
#include "tests/support/BlackPng.h"
#include "tests/support/TestEnvironment.h"

namespace {

using Json = nlohmann::json;

std::shared_ptr<const ui::Image> picture(double width, double height) {
    return ui::Image::withColor(ui::Color::rgb255(200, 40, 40), ui::Size{width, height});
}

std::string writeFile(const std::string& name, std::string_view bytes) {
    std::string path = base::files::join(kqx::testing::sandboxHome(), name);
    EXPECT_TRUE(base::files::writeAtomically(path, bytes));
    return path;
}

Json bodyOf(const VXMessageContent& content) {
    std::optional<std::string> body = content.encode();
    return body ? Json::parse(*body) : Json();
}

std::shared_ptr<VXImageMessage> decodeImage(const std::string& body) {
    VXMessageMapper::sharedMapper().registerMessageType<VXImageMessage>();
    return std::dynamic_pointer_cast<VXImageMessage>(
        VXMessageMapper::sharedMapper().messageContentWithTypeIdentifier("VX:ImgMsg", body));
}

void expectPixelSize(const std::shared_ptr<const ui::Image>& image, int width, int height) {
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), width);
    EXPECT_EQ(image->pixelHeight(), height);
}

std::string pictureBody(const std::string& bytes) {
    return Json({{"content", base::crypto::base64Encode(bytes)}}).dump();
}

// Fault pinned: a received thumbnail was decoded at whatever size it declared, up to the
// decoder's 40-megapixel cap, and kept: a 6300 x 6300 PNG took seconds and hundreds of
// megabytes per message. Thumbnails hold at most about a megapixel: a larger PNG is refused
// from its header, a larger JPEG is decoded scaled down.
TEST(VXImageMessageTest, AReceivedThumbnailIsRefusedOrScaledAboveAMegapixel) {
    ASSERT_EQ(VXUtilities::kMaxEmbeddedPicturePixels, 1024u * 1024u);
    const std::string png = kqx::testing::blackPng(1024, 1024);
    ASSERT_TRUE(ui::Image::withData(png));  // what the test makes is a picture
    struct Case {
        const char* name;
        std::string bytes;
        int width;  // 0: no thumbnail
        int height;
    };
    const Case cases[] = {
        {"PNG of a megapixel", png, 1024, 1024},
        {"PNG of 1025 x 1024", kqx::testing::blackPng(1025, 1024), 0, 0},
        {"PNG of 6300 x 6300", kqx::testing::blackPng(6300, 6300), 0, 0},
        {"JPEG of 1000 x 1000", *picture(1000, 1000)->jpegData(0.3), 1000, 1000},
        {"JPEG of 2400 x 1800, three eighths", *picture(2400, 1800)->jpegData(0.3), 900, 675},
        {"JPEG of 2100 x 1000, five eighths", *picture(2100, 1000)->jpegData(0.3), 1313, 625},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto received = decodeImage(pictureBody(c.bytes));
        ASSERT_TRUE(received);
        if (c.width == 0) {
            EXPECT_FALSE(received->thumbnailImage());
        } else {
            expectPixelSize(received->thumbnailImage(), c.width, c.height);
        }
    }
}

// A place's map picture comes in a body too, and is held to the same size.
TEST(VXImageMessageTest, AReceivedMapPictureIsHeldToTheSameSize) {
    VXMessageMapper::sharedMapper().registerMessageType<VXLocationMessage>();
    const std::string body =
        Json({{"latitude", 22.5},
              {"longitude", 114.1},
              {"poi", "深圳"},
              {"content", base::crypto::base64Encode(kqx::testing::blackPng(6300, 6300))}})
            .dump();
    auto place = std::dynamic_pointer_cast<VXLocationMessage>(
        VXMessageMapper::sharedMapper().messageContentWithTypeIdentifier("VX:LBSMsg", body));
    ASSERT_TRUE(place);
    EXPECT_FALSE(place->thumbnailImage);
    EXPECT_EQ(place->locationName, "深圳");
}

TEST(VXImageMessageTest, ThumbnailFitsTheBoxKeepingTheAspectRatio) {
    const struct {
        double width, height;
        int thumbWidth, thumbHeight;
    } cases[] = {
        {480, 240, 240, 120},
        {100, 50, 240, 120},  // smaller pictures grow
        {300, 600, 120, 240},
        {240, 240, 240, 240},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        auto original = picture(c.width, c.height);
        auto message = VXImageMessage::messageWithImage(original);
        EXPECT_EQ(message->originalImage, original);
        expectPixelSize(message->thumbnailImage(), c.thumbWidth, c.thumbHeight);
    }
}

TEST(VXImageMessageTest, ThumbnailBoxComesFromTheLocalConfiguration) {
    VXLocalConfiguration::sharedInstance().setThumbnailWidth(100);
    VXLocalConfiguration::sharedInstance().setThumbnailHeight(200);
    expectPixelSize(VXImageMessage::messageWithImage(picture(480, 240))->thumbnailImage(), 100, 50);
}

TEST(VXImageMessageTest, PictureFromAFileGetsItsThumbnailAndPath) {
    std::string path = writeFile("photo.png", *picture(480, 240)->pngData());
    auto message = VXImageMessage::messageWithImageURI(path);
    expectPixelSize(message->thumbnailImage(), 240, 120);
    EXPECT_FALSE(message->originalImage);

    Json body = bodyOf(*message);
    EXPECT_EQ(body["imageUri"], path);
    auto jpeg = base::crypto::base64Decode(body["content"].get<std::string>());
    ASSERT_TRUE(jpeg);
    expectPixelSize(ui::Image::withData(*jpeg), 240, 120);
}

TEST(VXImageMessageTest, PathThatHoldsNoPictureGivesAnEmptyContent) {
    const std::string notAPicture = writeFile("notes.txt", "just text");
    const std::string missing = base::files::join(kqx::testing::sandboxHome(), "missing.jpg");
    for (const std::string& path : {notAPicture, missing}) {
        SCOPED_TRACE(path);
        auto message = VXImageMessage::messageWithImageURI(path);
        EXPECT_FALSE(message->thumbnailImage());
        EXPECT_EQ(bodyOf(*message), Json({{"imageUri", path}, {"content", ""}}));
    }
    EXPECT_EQ(bodyOf(*VXImageMessage::messageWithImageURI(std::nullopt)),
              Json({{"imageUri", ""}, {"content", ""}}));
}

TEST(VXImageMessageTest, RoundTripThroughTheRegistryKeepsFieldsAndThumbnailSize) {
    auto message = VXImageMessage::messageWithImage(picture(480, 240));
    message->setImageUrl("http://files/img/1.jpg");
    message->extra = "e";
    message->full = true;
    message->senderUserInfo = std::make_shared<VXUserInfo>("u1", "Ann", "http://p/a.png");
    Json body = bodyOf(*message);
    EXPECT_EQ(body["imageUri"], "http://files/img/1.jpg");
    EXPECT_EQ(body["extra"], "e");
    EXPECT_EQ(body["full"], true);
    EXPECT_EQ(body["user"], Json::parse(R"({"id":"u1","name":"Ann","icon":"http://p/a.png"})"));
    EXPECT_FALSE(body["content"].get<std::string>().empty());

    auto decoded = decodeImage(body.dump());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->imageUrl(), "http://files/img/1.jpg");
    EXPECT_EQ(decoded->extra, "e");
    EXPECT_TRUE(decoded->full);
    EXPECT_EQ(decoded->thumbnailBase64String, body["content"]);
    ASSERT_TRUE(decoded->senderUserInfo);
    EXPECT_EQ(*decoded->senderUserInfo, *message->senderUserInfo);
    expectPixelSize(decoded->thumbnailImage(), 240, 120);

    // A received picture sends its decoded thumbnail on again.
    Json again = bodyOf(*decoded);
    Json withoutThumbnail = body;
    withoutThumbnail.erase("content");
    auto thumbnail = again["content"].get<std::string>();
    again.erase("content");
    EXPECT_EQ(again, withoutThumbnail);
    expectPixelSize(ui::Image::withData(*base::crypto::base64Decode(thumbnail)), 240, 120);
}

TEST(VXImageMessageTest, OptionalFieldsAbsentWriteOnlyAnEmptyContent) {
    VXImageMessage empty;
    EXPECT_EQ(bodyOf(empty), Json({{"content", ""}}));
    auto decoded = decodeImage(R"({"content":""})");
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->imageUrl());
    EXPECT_FALSE(decoded->extra);
    EXPECT_FALSE(decoded->full);
    EXPECT_FALSE(decoded->thumbnailImage());
    EXPECT_EQ(bodyOf(*decoded), Json({{"content", ""}}));
}

TEST(VXImageMessageTest, FullIsTrueOnlyForANonZeroNumberOrTrue) {
    const std::pair<const char*, bool> cases[] = {
        {R"({"full":true})", true},  {R"({"full":1})", true},    {R"({"full":2.5})", true},
        {R"({"full":"1"})", false},  {R"({"full":0})", false},   {R"({"full":false})", false},
        {R"({"full":null})", false}, {R"({"full":[1]})", false}, {"{}", false},
    };
    for (const auto& [body, full] : cases) {
        SCOPED_TRACE(body);
        auto decoded = decodeImage(body);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->full, full);
        EXPECT_EQ(bodyOf(*decoded).contains("full"), full);
    }
}

TEST(VXImageMessageTest, ThumbnailTextFromPeersSkipsForeignCharacters) {
    std::string base64 = base::crypto::base64Encode(*picture(20, 10)->jpegData(0.3));
    std::string wrapped = base64.substr(0, 10) + "\r\n" + base64.substr(10, 20) + "*" + base64.substr(30);
    auto decoded = decodeImage(Json({{"content", wrapped}}).dump());
    ASSERT_TRUE(decoded);
    expectPixelSize(decoded->thumbnailImage(), 20, 10);

    auto broken = decodeImage(R"({"content":"bm90IGFuIGltYWdl"})");  // "not an image"
    ASSERT_TRUE(broken);
    EXPECT_FALSE(broken->thumbnailImage());
    EXPECT_FALSE(broken->thumbnailImage());  // tried again, still none
    EXPECT_EQ(bodyOf(*broken), Json({{"content", ""}}));
}

TEST(VXImageMessageTest, BodyThatIsNoJsonObjectKeepsNothing) {
    for (const char* body : {"[1]", "garbage"}) {
        auto decoded = decodeImage(body);
        ASSERT_TRUE(decoded);
        EXPECT_FALSE(decoded->rawJSONData);
        EXPECT_FALSE(decoded->imageUrl());
    }
}

TEST(VXImageMessageTest, LocalPathsOfAnEarlierHomeMoveIntoTheCurrentOne) {
    const std::string home = base::paths::home();
    const struct {
        std::string stored;
        std::string read;
    } cases[] = {
        {"/var/mobile/Containers/OLD/Documents/io.vexaro/a.jpg", home + "/Documents/io.vexaro/a.jpg"},
        {"/var/mobile/Containers/OLD/Library/Caches/Vexaro/u/VXImageCache/Image_3",
         home + "/Library/Caches/Vexaro/u/VXImageCache/Image_3"},
        {"~/Documents/b.png", home + "/Documents/b.png"},
        {home + "/Documents/c.jpg", home + "/Documents/c.jpg"},  // already here
        {home + "/Library/Caches/Vexaro/d.jpg", home + "/Library/Caches/Vexaro/d.jpg"},
        {"/tmp/elsewhere/e.jpg", "/tmp/elsewhere/e.jpg"},                  // neither folder
        {"http://files/Documents/f.jpg", "http://files/Documents/f.jpg"},  // remote
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        VXImageMessage message;
        message.setImageUrl(c.stored);
        EXPECT_EQ(message.imageUrl(), c.read);
        EXPECT_EQ(message.imageUrl(), c.read);  // stored: a second read gives the same path
    }
    EXPECT_TRUE(VXImageMessage::isLocalPath("~/x"));
    EXPECT_FALSE(VXImageMessage::isLocalPath("x/y"));
    EXPECT_FALSE(VXImageMessage::isLocalPath(""));
}

// ---- keyed archives

TEST(ContentArchiveTest, ArchivableContentsComeBackWithTheirFieldsButNoSender) {
    auto text = VXTextMessage::messageWithContent("hello");
    text->extra = "x";
    text->senderUserInfo = std::make_shared<VXUserInfo>("u", "n", "p");
    auto textBack = archivedAndBack(*text);
    ASSERT_TRUE(textBack);
    EXPECT_EQ(textBack->content, "hello");
    EXPECT_EQ(textBack->extra, "x");
    EXPECT_FALSE(textBack->senderUserInfo);

    auto contact = VXContactNotificationMessage::notificationWithOperation("o", "s", std::nullopt, "m", "e");
    auto contactBack = archivedAndBack(*contact);
    ASSERT_TRUE(contactBack);
    EXPECT_EQ(bodyOf(*contactBack), bodyOf(*contact));
    EXPECT_FALSE(contactBack->targetUserId);

    auto discussion = VXDiscussionNotificationMessage::notificationWithType(5, "op", "1");
    discussion->type = 1LL << 40;
    auto discussionBack = archivedAndBack(*discussion);
    ASSERT_TRUE(discussionBack);
    EXPECT_EQ(bodyOf(*discussionBack), bodyOf(*discussion));

    auto image = VXImageMessage::messageWithImage(picture(480, 240));
    image->setImageUrl("http://files/1.jpg");
    image->extra = "e";
    auto imageBack = archivedAndBack(*image);
    ASSERT_TRUE(imageBack);
    EXPECT_EQ(imageBack->imageUrl(), "http://files/1.jpg");
    EXPECT_EQ(imageBack->extra, "e");
    expectPixelSize(imageBack->thumbnailImage(), 240, 120);
    expectPixelSize(imageBack->originalImage, 480, 240);
}

TEST(ContentArchiveTest, MessageArchiveKeepsAnArchivableContent) {
    VXMessage::registerArchiveClasses();
    auto image = VXImageMessage::messageWithImage(picture(480, 240));
    image->setImageUrl("http://files/2.jpg");
    VXMessage message(VXConversationTypePrivate, "peer", VXMessageDirectionSend, 7, image);
    auto back = archivedAndBack(message);
    ASSERT_TRUE(back);
    auto imageBack = std::dynamic_pointer_cast<VXImageMessage>(back->content);
    ASSERT_TRUE(imageBack);
    EXPECT_EQ(imageBack->imageUrl(), "http://files/2.jpg");
    expectPixelSize(imageBack->thumbnailImage(), 240, 120);
}

TEST(ContentArchiveTest, GroupRecordKeepsItsThreeFields) {
    const VXGroup group = VXGroup::initWithGroupId("g1", "Jewellers", std::nullopt);
    const std::string path = base::files::join(kqx::testing::sandboxHome(), "group.archive");
    ASSERT_TRUE(base::archive::archiveRootObject(group, path));
    std::optional<VXGroup> back = base::archive::unarchiveObjectWithFile<VXGroup>(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, group);
}

}  // namespace
