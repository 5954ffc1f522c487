#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/device/PhotoLibrary.h"

namespace ui {
class Image;
}

// Kinds of group of the photo library, as bits; a caller asks for several at once.
enum VXAssetsGroupType : uint32_t {
    VXAssetsGroupLibrary = 1u << 0,
    VXAssetsGroupAlbum = 1u << 1,
    VXAssetsGroupEvent = 1u << 2,
    VXAssetsGroupFaces = 1u << 3,
    VXAssetsGroupSavedPhotos = 1u << 4,
    VXAssetsGroupPhotoStream = 1u << 5,
    VXAssetsGroupAll = 0xFFFFFFFFu,
};

// One group of the photo library: the saved photos (the library's own folder, shown under
// device::PhotoLibrary::kAllPhotosTitle) or one album. Its count is taken when it is made;
// the poster is made on first ask.
class VXAssetsGroup {
  public:
    VXAssetsGroup(std::string album, VXAssetsGroupType type);

    [[nodiscard]] const std::string& album() const { return album_; }
    [[nodiscard]] VXAssetsGroupType type() const { return type_; }
    [[nodiscard]] std::string name() const;
    [[nodiscard]] int numberOfAssets() const { return count_; }
    // The thumbnail of the group's last photo; nullptr for an empty group.
    [[nodiscard]] std::shared_ptr<const ui::Image> posterImage() const;

  private:
    std::string album_;
    VXAssetsGroupType type_;
    int count_ = 0;
    mutable bool posterMade_ = false;
    mutable std::shared_ptr<const ui::Image> poster_;
};

// The process's one access to the photo library.
class VXAssetHelper {
  public:
    using GroupBlock = std::function<void(std::shared_ptr<VXAssetsGroup> group, bool* stop)>;
    using PhotosBlock = std::function<void(std::vector<device::PhotoAsset> photos)>;

    static VXAssetHelper& shareAssetHelper();

    // Hands each group of the given types to block (the saved photos first, then the albums
    // in name order), then nullptr once at the end. Without access to the library it shows
    // the "AccessRightTitle" alert instead and never calls block.
    void getGroupsWithALAssetsGroupType(uint32_t types, const GroupBlock& block);
    // Calls block once with the group's photos (possibly none); nothing for a nil group.
    void getPhotosOfGroup(const std::shared_ptr<VXAssetsGroup>& group, const PhotosBlock& block);

    VXAssetHelper(const VXAssetHelper&) = delete;
    VXAssetHelper& operator=(const VXAssetHelper&) = delete;

  private:
    VXAssetHelper() = default;
};
