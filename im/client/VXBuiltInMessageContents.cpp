#include "im/client/VXBuiltInMessageContents.h"

// Each content's header joins here once its class exists (one line each, kept in the order
// of the list below).
#include "im/client/VXTextMessage.h"
#include "im/client/VXImageMessage.h"
#include "im/client/VXVoiceMessage.h"
#include "im/client/VXDiscussionNotificationMessage.h"
#include "im/client/VXRichContentMessage.h"
#include "im/client/VXGroupNotificationMessage.h"
#include "im/client/VXContactNotificationMessage.h"
#include "im/client/VXProfileNotificationMessage.h"
#include "im/client/VXCommandNotificationMessage.h"
#include "im/client/VXInformationNotificationMessage.h"
#include "im/client/VXLocationMessage.h"
#include "im/client/VXPublicServiceMultiRichContentMessage.h"
#include "im/client/VXPublicServiceRichContentMessage.h"
#include "im/client/VXPublicServiceCommandMessage.h"
#include "im/client/VXReadReceiptMessage.h"
#include "im/client/VXCommandMessage.h"
#include "im/client/VXTypingStatusMessage.h"
#include "im/client/VXCSChangeModeMessage.h"
#include "im/client/VXCSChangeModeResponseMessage.h"
#include "im/client/VXCSHandShakeMessage.h"
#include "im/client/VXCSHandShakeResponseMessage.h"
#include "im/client/VXCSSuspendMessage.h"
#include "im/client/VXCSTerminateMessage.h"
#include "im/client/VXCSUpdateMessage.h"

const std::vector<VXMessageContentClass>& VXBuiltInMessageContentClasses() {
    static const std::vector<VXMessageContentClass> classes = [] {
        std::vector<VXMessageContentClass> list;
        // The registration order is part of the client's behaviour: keep it.
        // 1 text
        list.push_back(VXMessageContentClass::of<VXTextMessage>());

        // 2 image
        list.push_back(VXMessageContentClass::of<VXImageMessage>());

        // 3 voice
        list.push_back(VXMessageContentClass::of<VXVoiceMessage>());

        // 4 discussion notification
        list.push_back(VXMessageContentClass::of<VXDiscussionNotificationMessage>());

        // 5 rich content
        list.push_back(VXMessageContentClass::of<VXRichContentMessage>());

        // 6 group notification
        list.push_back(VXMessageContentClass::of<VXGroupNotificationMessage>());

        // 7 contact notification
        list.push_back(VXMessageContentClass::of<VXContactNotificationMessage>());

        // 8 profile notification
        list.push_back(VXMessageContentClass::of<VXProfileNotificationMessage>());

        // 9 command notification
        list.push_back(VXMessageContentClass::of<VXCommandNotificationMessage>());

        // 10 information notification
        list.push_back(VXMessageContentClass::of<VXInformationNotificationMessage>());

        // 11 location
        list.push_back(VXMessageContentClass::of<VXLocationMessage>());

        // 12 public-service multi-article
        list.push_back(VXMessageContentClass::of<VXPublicServiceMultiRichContentMessage>());

        // 13 public-service article
        list.push_back(VXMessageContentClass::of<VXPublicServiceRichContentMessage>());

        // 14 public-service command
        list.push_back(VXMessageContentClass::of<VXPublicServiceCommandMessage>());

        // 15 read receipt
        list.push_back(VXMessageContentClass::of<VXReadReceiptMessage>());

        // 16 command
        list.push_back(VXMessageContentClass::of<VXCommandMessage>());

        // 17 typing status
        list.push_back(VXMessageContentClass::of<VXTypingStatusMessage>());

        // 18 customer service: change mode
        list.push_back(VXMessageContentClass::of<VXCSChangeModeMessage>());

        // 19 customer service: change-mode response
        list.push_back(VXMessageContentClass::of<VXCSChangeModeResponseMessage>());

        // 20 customer service: hand-shake
        list.push_back(VXMessageContentClass::of<VXCSHandShakeMessage>());

        // 21 customer service: hand-shake response
        list.push_back(VXMessageContentClass::of<VXCSHandShakeResponseMessage>());

        // 22 customer service: suspend
        list.push_back(VXMessageContentClass::of<VXCSSuspendMessage>());

        // 23 customer service: terminate
        list.push_back(VXMessageContentClass::of<VXCSTerminateMessage>());

        // 24 customer service: update
        list.push_back(VXMessageContentClass::of<VXCSUpdateMessage>());

        return list;
    }();
    return classes;
}
