/*
 * Answers page jobs one at a time, keeping the built document and its load number between calls. A
 * job with content replaces the kept document; a job without content uses it only when the load
 * numbers match. Picture sizes go in before the layout, and the display list is taken after it.
 * The answer can end early as a refusal, as no page, or as a request for style sheets.
 */
#include "platform/ui/PageBuilder.h"

#include "platform/ui/HtmlDocument.h"
#include "platform/ui/PageDrawCost.h"

namespace ui {

PageBuilder::PageBuilder() = default;
// Defined here because the header only forward-declares HtmlDocument, and unique_ptr needs the
// complete type to delete it.
PageBuilder::~PageBuilder() = default;

PageAnswer PageBuilder::answer(const PageJob& job) {
    PageAnswer answer;
    answer.load = job.load;
    if (job.hasContent) {
        load_ = job.load;
        document_ = HtmlDocument::make(job.body, job.baseURL, job.styleSheets);
        if (!document_) {
            answer.kind = PageAnswer::Kind::kRefused;
            return answer;
        }
        if (job.mayAskForStyleSheets) {
            // Sheets the job already brings are left out, so a repeated job that carries them all
            // goes on to the layout.
            for (const auto& link : document_->styleSheetLinks()) {
                if (answer.styleSheets.size() >= PageAnswerLimits::kMaxStyleSheets) break;
                if (!job.styleSheets.count(link) && link.size() <= PageAnswerLimits::kMaxAddressBytes)
                    answer.styleSheets.push_back(link);
            }
            if (!answer.styleSheets.empty()) {
                answer.kind = PageAnswer::Kind::kStyleSheets;
                return answer;
            }
        }
    } else if (!document_ || load_ != job.load) {
        answer.kind = PageAnswer::Kind::kNoPage;
        return answer;
    }
    for (const auto& [address, size] : job.pictureSizes)
        static_cast<void>(document_->setPictureSize(address, size));
    if (!document_->layout(job.width, job.height)) {
        // Past its budget: every later layout would refuse it too.
        document_.reset();
        answer.kind = PageAnswer::Kind::kRefused;
        return answer;
    }
    auto page = std::make_shared<const PageDisplayList>(document_->displayList());
    // A page the app could not draw within its budget shows as text (the app's reader would
    // refuse it too).
    if (!pagedraw::withinBudget(*page)) {
        answer.kind = PageAnswer::Kind::kRefused;
        return answer;
    }
    answer.kind = PageAnswer::Kind::kPage;
    answer.page = std::move(page);
    return answer;
}

}  // namespace ui
