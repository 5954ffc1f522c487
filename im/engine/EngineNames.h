#pragma once

// Names of media types, media kinds and conversation types. The upload media type and
// the download media kind are numbered differently (2 is audio in the first and video in
// the second); each is used with the numbers its caller passes.
namespace Vexaro {

// 1 "image_jpeg", 2 "audio_amr", 3 "video_3gpp", any other "text_plain".
[[nodiscard]] const char* MimeTypeName(int mediaType);
// 1 "image", 2 "video", 3 "audio", 4 "file", any other "image".
[[nodiscard]] const char* MediaKindName(int mediaType);
// 1 "private", 2 "discussion", 3 "group", 4 "chatroom", 5 "reception", any other "private".
[[nodiscard]] const char* ConversationTypeName(int conversationType);

}  // namespace Vexaro
