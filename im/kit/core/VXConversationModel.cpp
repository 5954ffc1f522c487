/*
 * Builds the rows of a conversation list from stored conversations and merges the rows of folded
 * types. Both conversation overloads of init go through one template, which copies or moves the
 * texts depending on how the conversation is passed. The kind is not worked out there: the caller
 * passes it in, for instance from modelTypeForConversation. Folding works afterwards on the
 * finished list and changes the surviving row objects in place, so other holders of those pointers
 * see the merged values.
 */
#include "im/kit/core/VXConversationModel.h"

#include <string_view>

#include "im/client/VXContactNotificationMessage.h"
#include "im/client/VXConversation.h"
#include "im/client/VXMessagingTypes.h"

namespace {

// Copies or moves every field but receivedStatus and jsonDict, as the conversation is given.
template <class Conversation>
std::shared_ptr<VXConversationModel> modelFrom(unsigned conversationModelType, Conversation&& conversation,
                                               std::shared_ptr<void> extend) {
    auto model = std::make_shared<VXConversationModel>();
    model->extend = std::move(extend);
    model->conversationModelType = conversationModelType;
    // Forwarding the same object repeatedly is sound because each expression takes one member, and
    // no member is read again after it may have been moved from.
    model->targetId = std::forward<Conversation>(conversation).targetId;
    model->conversationTitle = std::forward<Conversation>(conversation).conversationTitle;
    model->unreadMessageCount = conversation.unreadMessageCount;
    model->isTop = conversation.isTop;
    model->sentStatus = conversation.sentStatus;
    model->receivedTime = conversation.receivedTime;
    model->sentTime = conversation.sentTime;
    model->draft = std::forward<Conversation>(conversation).draft;
    model->objectName = std::forward<Conversation>(conversation).objectName;
    model->senderUserId = std::forward<Conversation>(conversation).senderUserId;
    model->senderUserName = std::forward<Conversation>(conversation).senderUserName;
    model->lastestMessageId = conversation.lastestMessageId;
    model->lastestMessage = std::forward<Conversation>(conversation).lastestMessage;
    model->conversationType = conversation.conversationType;
    return model;
}

}  // namespace

std::shared_ptr<VXConversationModel> VXConversationModel::init(unsigned conversationModelType,
                                                               const VXConversation& conversation,
                                                               std::shared_ptr<void> extend) {
    return modelFrom(conversationModelType, conversation, std::move(extend));
}

// The conversation's texts and last content may be gone afterwards, so modelTypeForConversation,
// which looks at the last content, has to be asked before this call.
std::shared_ptr<VXConversationModel> VXConversationModel::init(unsigned conversationModelType,
                                                               VXConversation&& conversation,
                                                               std::shared_ptr<void> extend) {
    return modelFrom(conversationModelType, std::move(conversation), std::move(extend));
}

std::shared_ptr<VXConversationModel> VXConversationModel::init(unsigned conversationModelType,
                                                               std::shared_ptr<void> extend) {
    auto model = std::make_shared<VXConversationModel>();
    model->conversationModelType = conversationModelType;
    model->extend = std::move(extend);
    return model;
}

unsigned VXConversationModel::modelTypeForConversation(const VXConversation& conversation) {
    const unsigned type = conversation.conversationType;
    if (type == VXConversationTypeAppPublicService || type == VXConversationTypePublicService) {
        return VXConversationModelTypePublicService;
    }
    // The class itself, not a subclass of it.
    if (type == VXConversationTypeSystem && conversation.lastestMessage &&
        std::string_view(conversation.lastestMessage->contentClass().className) ==
            VXContactNotificationMessage::className()) {
        return VXConversationModelTypeCustom;
    }
    return VXConversationModelTypeNormal;
}

// Example: rows A (type 1, unread 2), B (type 3) and C (type 1, unread 3, pinned), folded for type
// 1, become A and B, with A now a pinned collection row showing 5 unread. A type with a single row
// is converted too, and a type listed twice gives the same result as once.
void VXConversationModel::foldCollectionRows(std::vector<std::shared_ptr<VXConversationModel>>& rows,
                                             const std::vector<unsigned>& collectionTypes) {
    for (const unsigned type : collectionTypes) {
        std::shared_ptr<VXConversationModel> representative;
        size_t representativeIndex = 0;
        long unread = 0;
        bool top = false;
        // Downwards, so the last row met is the type's first in display order.
        for (size_t i = rows.size(); i-- > 0;) {
            if (rows[i]->conversationType != type) continue;
            unread += rows[i]->unreadMessageCount;
            top = top || rows[i]->isTop;
            representative = rows[i];
            representativeIndex = i;
            // Erasing at i shifts just the rows already visited, so the downward walk skips
            // nothing; representative holds its row alive past the erase.
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
        }
        if (!representative) continue;
        representative->conversationModelType = VXConversationModelTypeCollection;
        representative->unreadMessageCount = unread;
        representative->isTop = top;
        // The saved index is still right: it is the lowest one erased, so nothing before it has
        // moved.
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(representativeIndex), representative);
    }
}
