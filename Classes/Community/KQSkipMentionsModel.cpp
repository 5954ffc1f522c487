#include "Classes/Community/KQSkipMentionsModel.h"

#include "Classes/Community/KQSkipCommentModel.h"
#include "Classes/Community/KQStatusModel.h"

void KQSkipMentionsModel::setGainedKnowledge(std::string text) {
    gainedKnowledge = std::move(text);
    kqx_did_assign("gainedKnowledge");
}

void KQSkipMentionsModel::kqx_did_assign(std::string_view field) {
    if (field == "gainedKnowledge")
        attributedContentText = KQSkipCommentModel::attributedTextWithText(gainedKnowledge, KQStatusModel::textColor(), 15);
}
