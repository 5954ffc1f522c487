#include "platform/ui/page-engine/HtmlTreeCheck.h"

#include <gumbo.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_set>
#include <utility>
#include <vector>

namespace ui {
namespace {

// Nodes made per element allowed before the parse stops: texts and comments sit between the
// elements (about 1.5 per element in real pages), reconstructed elements come on top.
constexpr size_t kTreeCheckNodesPerElement = 8;
// Nodes whose place in the tree is still to be seen: a node is placed right after it is made.
constexpr size_t kTreeCheckUnplacedKept = 32;

// One block handed to the parser, linked with the others so that all go at the end without
// walking the tree.
struct alignas(std::max_align_t) TreeCheckBlock {
    TreeCheckBlock* previous;
    TreeCheckBlock* next;
    size_t size;
};

// The parser's allocator: counts what it holds and the nodes it makes, and stops it (a
// longjmp back to parseGuarded) once past a bound. Nothing of C++ is left on the stack
// between the parser's frames and the jump.
struct TreeCheckGuard {
    HtmlTreeLimits limits;
    std::jmp_buf stop;
    TreeCheckBlock* blocks = nullptr;
    size_t bytes = 0;
    size_t peakBytes = 0;
    size_t nodesMade = 0;
    // Blocks of a node's size: the only pointers followed when a node's depth is measured.
    std::unordered_set<const void*> nodes;
    std::vector<const GumboNode*> unplaced;

    ~TreeCheckGuard() {
        while (blocks) {
            TreeCheckBlock* next = blocks->next;
            std::free(blocks);
            blocks = next;
        }
    }

    // The levels above node, counted up to limit + 1.
    size_t levelsOf(const GumboNode* node, size_t limit) const {
        size_t levels = 0;
        while (node && levels <= limit) {
            ++levels;
            const GumboNode* parent = node->parent;
            node = parent && nodes.count(parent) ? parent : nullptr;
        }
        return levels;
    }

    // False when the parse must stop before this allocation.
    bool admit(size_t size) {
        if (bytes + size > limits.maxParseBytes) return false;
        if (nodesMade > limits.maxElements * kTreeCheckNodesPerElement) return false;
        // The nodes made since the last look have been placed by now: the deepest of them
        // is where the parser's stack of open elements reaches.
        const size_t deepest = 2 * limits.maxDepth;
        bool tooDeep = false;
        unplaced.erase(std::remove_if(unplaced.begin(), unplaced.end(),
                                      [&](const GumboNode* node) {
                                          if (!node->parent) return false;
                                          tooDeep = tooDeep || levelsOf(node, deepest) > deepest;
                                          return true;
                                      }),
                       unplaced.end());
        return !tooDeep;
    }

    void* allocate(size_t size) {
        auto* block = static_cast<TreeCheckBlock*>(std::malloc(sizeof(TreeCheckBlock) + size));
        if (!block) return nullptr;
        block->previous = nullptr;
        block->next = blocks;
        block->size = size;
        if (blocks) blocks->previous = block;
        blocks = block;
        bytes += size;
        peakBytes = std::max(peakBytes, bytes);
        void* memory = block + 1;
        if (size == sizeof(GumboNode)) {
            // Cleared, so that a node not yet placed reads as parentless.
            std::memset(memory, 0, size);
            ++nodesMade;
            nodes.insert(memory);
            if (unplaced.size() >= kTreeCheckUnplacedKept) unplaced.erase(unplaced.begin());
            unplaced.push_back(static_cast<const GumboNode*>(memory));
        }
        return memory;
    }

    void release(void* memory) {
        if (!memory) return;
        auto* block = static_cast<TreeCheckBlock*>(memory) - 1;
        if (block->size == sizeof(GumboNode)) {
            nodes.erase(memory);
            unplaced.erase(std::remove(unplaced.begin(), unplaced.end(), memory), unplaced.end());
        }
        if (block->previous) block->previous->next = block->next;
        if (block->next) block->next->previous = block->previous;
        if (blocks == block) blocks = block->next;
        bytes -= block->size;
        std::free(block);
    }
};

void* treeCheckAllocate(void* userdata, size_t size) {
    auto* guard = static_cast<TreeCheckGuard*>(userdata);
    if (!guard->admit(size)) std::longjmp(guard->stop, 1);
    void* memory = guard->allocate(size);
    if (!memory) std::longjmp(guard->stop, 1);
    return memory;
}

void treeCheckRelease(void* userdata, void* memory) {
    static_cast<TreeCheckGuard*>(userdata)->release(memory);
}

// The parse, or nullptr when the guard stopped it. Only plain values live in this frame
// across the jump.
GumboOutput* parseGuarded(TreeCheckGuard* guard, const GumboOptions* options, const char* html,
                          size_t length) {
    if (setjmp(guard->stop) != 0) return nullptr;
    return gumbo_parse_with_options(options, html, length);
}

const GumboVector* parsedChildrenOf(const GumboNode* node) {
    switch (node->type) {
        case GUMBO_NODE_DOCUMENT:
            return &node->v.document.children;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE:
            return &node->v.element.children;
        default:
            return nullptr;
    }
}

}  // namespace

HtmlTreeShape checkHtmlTree(const std::string& html, const HtmlTreeLimits& limits) {
    HtmlTreeShape shape;
    // The layout engine hands the parser the text up to its first NUL: so does the check.
    const size_t length = std::strlen(html.c_str());
    if (length > limits.maxBytes) return shape;

    TreeCheckGuard guard;
    guard.limits = limits;
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = treeCheckAllocate;
    options.deallocator = treeCheckRelease;
    options.userdata = &guard;
    // Errors change nothing in the tree; one past the limit shows that it was passed.
    options.max_errors = int(std::min<size_t>(limits.maxParseErrors + 1, 1u << 30));
    const GumboOutput* output = parseGuarded(&guard, &options, html.c_str(), length);
    shape.nodesMade = guard.nodesMade;
    shape.peakParseBytes = guard.peakBytes;
    if (!output) {
        shape.verdict = HtmlTreeShape::Verdict::kParseStopped;
        return shape;
    }
    if (output->errors.length > limits.maxParseErrors) {
        shape.verdict = HtmlTreeShape::Verdict::kTooManyErrors;
        return shape;
    }

    // The layout engine builds the <html> element and what is under it.
    std::vector<std::pair<const GumboNode*, size_t>> pending;
    if (output->root) pending.emplace_back(output->root, 1);
    while (!pending.empty()) {
        const auto [node, level] = pending.back();
        pending.pop_back();
        const GumboVector* children = parsedChildrenOf(node);
        if (!children) continue;
        ++shape.elements;
        shape.depth = std::max(shape.depth, level);
        for (unsigned i = 0; i < children->length; ++i)
            pending.emplace_back(static_cast<const GumboNode*>(children->data[i]), level + 1);
    }
    if (shape.elements > limits.maxElements)
        shape.verdict = HtmlTreeShape::Verdict::kTooManyElements;
    else if (shape.depth > limits.maxDepth)
        shape.verdict = HtmlTreeShape::Verdict::kTooDeep;
    else
        shape.verdict = HtmlTreeShape::Verdict::kWithin;
    return shape;
}

}  // namespace ui
