/*
 * Reads the device's photo library as groups and hands them, or one group's photos, to the
 * caller's block. Both calls run the block before they return, on the caller's thread. Groups
 * count their photos when made, so a count does not follow later changes in the library.
 */
#include "im/kit/conversation/VXAssetHelper.h"

#include "im/kit/core/VXKitUtility.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Image.h"

// album_ is declared before count_ and so is already set when the photos are counted.
VXAssetsGroup::VXAssetsGroup(std::string album, VXAssetsGroupType type)
    : album_(std::move(album)), type_(type), count_(int(device::PhotoLibrary::assets(album_).size())) {}

std::string VXAssetsGroup::name() const {
    return album_.empty() ? device::PhotoLibrary::kAllPhotosTitle : album_;
}

std::shared_ptr<const ui::Image> VXAssetsGroup::posterImage() const {
    // A flag of its own lets a null poster be remembered too, instead of being asked for again.
    if (!posterMade_) {
        poster_ = device::PhotoLibrary::posterImage(album_);
        posterMade_ = true;
    }
    return poster_;
}

VXAssetHelper& VXAssetHelper::shareAssetHelper() {
    static VXAssetHelper* helper = new VXAssetHelper;  // once, thread-safe; lives for the process
    return *helper;
}

void VXAssetHelper::getGroupsWithALAssetsGroupType(uint32_t types, const GroupBlock& block) {
    if (!device::PhotoLibrary::mayRead()) {
        ui::AlertView::make(VXKitLocalizedString("AccessRightTitle"),
                            VXKitLocalizedString("PhotoAccessRight"), {}, VXKitLocalizedString("Cancel"))
            ->show();
        return;
    }
    if (!block) return;
    std::vector<std::shared_ptr<VXAssetsGroup>> groups;
    // Only the saved-photos and album bits yield groups; other bits add nothing.
    if (types & VXAssetsGroupSavedPhotos)
        groups.push_back(std::make_shared<VXAssetsGroup>(device::PhotoLibrary::kSavedPhotosAlbum,
                                                         VXAssetsGroupSavedPhotos));
    if (types & VXAssetsGroupAlbum) {
        for (const std::string& album : device::PhotoLibrary::albums())
            groups.push_back(std::make_shared<VXAssetsGroup>(album, VXAssetsGroupAlbum));
    }
    bool stop = false;
    for (const auto& group : groups) {
        block(group, &stop);
        if (stop) break;
    }
    // Stopping ends the groups early, but the closing nullptr is still delivered.
    stop = false;
    block(nullptr, &stop);
}

void VXAssetHelper::getPhotosOfGroup(const std::shared_ptr<VXAssetsGroup>& group, const PhotosBlock& block) {
    if (!group || !block) return;
    block(device::PhotoLibrary::assets(group->album()));
}
