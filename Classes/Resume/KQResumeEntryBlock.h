#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Nib.h"
#include "platform/ui/StackConstraints.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// What the work-experience and education blocks share: a title line (the education block adds
// the major beside it), the months, the multi-line content and the dashed separator that ends
// the block.
class KQResumeEntryBlock : public ui::StackedView {
  public:
    [[nodiscard]] std::shared_ptr<ui::Label> name() const { return name_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> time() const { return time_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> companyName() const { return companyName_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> neirong() const { return neirong_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::ImageView> xuxian() const { return xuxian_.lock(); }

    // A month the way the blocks show it, and store it back: every "-" becomes ".".
    static void rewriteMonth(std::optional<std::string>& month);
    // "%@-%@" of the two months.
    [[nodiscard]] static std::string period(const std::optional<std::string>& start,
                                            const std::optional<std::string>& end);

    // One block of Block per entry, in order, each holding its entry inside owner (the record
    // that keeps the entries); none when there are no entries.
    template <class Block, class Entry, class Owner>
    static std::vector<std::shared_ptr<Block>> blocksFor(const std::shared_ptr<Owner>& owner,
                                                         std::optional<std::vector<Entry>>& entries) {
        std::vector<std::shared_ptr<Block>> blocks;
        if (!entries) return blocks;
        for (Entry& entry : *entries)
            if (auto block = Block::loadFromNib()) {
                block->setModel(std::shared_ptr<Entry>(owner, &entry));
                blocks.push_back(std::move(block));
            }
        return blocks;
    }

  protected:
    // Registers the nib of Block under its kNibName (built with or without the `name` label)
    // and loads it.
    template <class Block>
    static std::shared_ptr<Block> load(bool withName) {
        if (!ui::Nib::isRegistered(Block::kNibName))
            ui::Nib::registerNib(Block::kNibName, [withName] {
                auto block = std::make_shared<Block>();
                build(*block, withName);
                return std::static_pointer_cast<ui::View>(block);
            });
        return std::dynamic_pointer_cast<Block>(ui::Nib::loadNibNamed(Block::kNibName));
    }
    // Builds the nib's layout into block; withName adds the `name` label beside the title.
    static void build(KQResumeEntryBlock& block, bool withName);
    void fill(const std::string& title, const std::string& nameText, const std::string& timeText,
              const std::string& content);

  private:
    std::weak_ptr<ui::Label> name_, time_, companyName_, neirong_;
    std::weak_ptr<ui::ImageView> xuxian_;
};
