#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/ui/PageDisplayList.h"

namespace ui {

class HtmlDocument;

// The renderer's side of the jobs (PageRenderer.h): builds the page a job brings with
// HtmlDocument and answers it. The built page is kept for the next jobs of the same load, which
// then only lay it out again (at another width, with pictures that arrived). The renderer
// program runs one; benchmarks and tests run one in-process. One thread only.
class PageBuilder {
  public:
    PageBuilder();
    ~PageBuilder();
    PageBuilder(const PageBuilder&) = delete;
    PageBuilder& operator=(const PageBuilder&) = delete;

    [[nodiscard]] PageAnswer answer(const PageJob& job);

  private:
    uint64_t load_ = 0;
    std::unique_ptr<HtmlDocument> document_;
};

}  // namespace ui
