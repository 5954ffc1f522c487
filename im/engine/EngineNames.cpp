/*
 * Turns numeric media and conversation codes into fixed words through plain switches. Each
 * function returns a pointer to a string literal, so the caller must not free it and it stays
 * valid for the whole run. An unknown number, 0 and negatives included, gets the default word
 * rather than null.
 */
#include "im/engine/EngineNames.h"
#include "im/engine/ConversationType.h"

namespace Vexaro {

const char* MimeTypeName(int mediaType) {
    switch (mediaType) {
        case 1:
            return "image_jpeg";
        case 2:
            return "audio_amr";
        case 3:
            return "video_3gpp";
        default:
            return "text_plain";
    }
}

const char* MediaKindName(int mediaType) {
    switch (mediaType) {
        case 2:
            return "video";
        case 3:
            return "audio";
        case 4:
            return "file";
        default:
            return "image";
    }
}

const char* ConversationTypeName(int conversationType) {
    switch (conversationType) {
        case conversation::kDiscussion:
            return "discussion";
        case conversation::kGroup:
            return "group";
        case conversation::kChatroom:
            return "chatroom";
        case conversation::kCustomerService:
            return "reception";
        default:
            return "private";
    }
}

}  // namespace Vexaro
