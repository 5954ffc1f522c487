/*
 * Checks three lookups from a number to a name with one shared table, so each row shows what the
 * same number means to each lookup.
 */
#include <gtest/gtest.h>

#include <string>

#include "im/engine/EngineNames.h"

namespace {

TEST(EngineNames, EachNumberingHasItsOwnNamesAndADefault) {
    struct Case {
        int value;
        const char* mime;
        const char* kind;
        const char* conversation;
    };
    // The numberings disagree: 2 is audio as a MIME type but video as a media kind. 5 is past the
    // end of two of them yet still names a conversation, and 9 gives the default of all three.
    const Case cases[] = {
        {0, "text_plain", "image", "private"},   {1, "image_jpeg", "image", "private"},
        {2, "audio_amr", "video", "discussion"}, {3, "video_3gpp", "audio", "group"},
        {4, "text_plain", "file", "chatroom"},   {5, "text_plain", "image", "reception"},
        {9, "text_plain", "image", "private"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(Vexaro::MimeTypeName(c.value), c.mime) << c.value;
        EXPECT_STREQ(Vexaro::MediaKindName(c.value), c.kind) << c.value;
        EXPECT_STREQ(Vexaro::ConversationTypeName(c.value), c.conversation) << c.value;
    }
}

}  // namespace
