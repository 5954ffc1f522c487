#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <vector>

// One status tag as the community service lists it. Each tag's TagId is a distinct bit, so a
// set of tags travels as the OR of their ids (a tag mask).
struct KQStatusTagModel {
    std::string ID;
    std::string TagId;
    std::string TagName;
    std::string ImgPath;
    std::string IsForceDisplay;  // "1" for a tag every user sees
    bool isSelected = false;     // the chooser's mark; never sent or received

    // Where the user's own tags keep the order the user gave them: the per-user defaults key
    // holding their TagIds.
    static constexpr const char* kOrderKey = "tags";

    // TagId as a mask; 0 when it does not read as a positive whole number.
    [[nodiscard]] int64_t mask() const;
    [[nodiscard]] bool isForced() const;

    // The records of a service answer's tag list; anything but an object is skipped.
    [[nodiscard]] static std::vector<KQStatusTagModel> fromRecords(const nlohmann::json& records);

    // The forced tags in the service's order, then the user's tags in the stored order
    // (`storedOrder`, TagIds): ids of forced or no longer listed tags are dropped and tags
    // missing from it come last in the service's order.
    [[nodiscard]] static std::vector<KQStatusTagModel> merged(const std::vector<KQStatusTagModel>& forced,
                                                              const std::vector<KQStatusTagModel>& mine,
                                                              std::vector<std::string> storedOrder);
    // The stored order of the user's tags (empty when none is stored) and its writing.
    [[nodiscard]] static std::vector<std::string> storedOrder(const std::string& userId);
    static void storeOrder(const std::string& userId, const std::vector<KQStatusTagModel>& tags);

    // The OR of the tags' masks; with `forcedToo` false the forced tags are left out.
    [[nodiscard]] static int64_t maskOf(const std::vector<KQStatusTagModel>& tags, bool forcedToo = true);
    // Marks exactly the tags whose bits `mask` holds.
    static void select(std::vector<KQStatusTagModel>& tags, int64_t mask);
    // The selected tags, in list order: their mask and their names joined by "/".
    struct Choice {
        int64_t mask = 0;
        std::string names;
    };
    [[nodiscard]] static Choice choiceOf(const std::vector<KQStatusTagModel>& tags);
};
