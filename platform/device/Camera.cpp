/*
 * Picks the picture the camera sees at the moment of the call: the handed one, else the folder
 * picture whose turn it is by the clock, else the fixture. Nothing runs between calls; without a
 * handed picture, currentFrame() reads the setting, the file list and the uptime afresh. What
 * changes sits in one State object, so a reset just swaps in a new one.
 */
#include "platform/device/Camera.h"

#include <cmath>
#include <map>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/Reset.h"
#include "platform/device/PictureFiles.h"
#include "platform/ui/Image.h"

namespace device {
namespace {

constexpr const char* kCameraFolderSetting = "device.cameraFolder";

}  // namespace

struct Camera::State {
    std::shared_ptr<const ui::Image> handed;
    bool torch = false;
    // The folder's pictures stay decoded while they are the folder's, so that a picture in
    // front of the camera is one object from one moment to the next.
    std::string folder;
    std::map<std::string, std::shared_ptr<const ui::Image>> decoded;
};

Camera& Camera::shared() {
    static Camera* instance = [] {
        auto* camera = new Camera;
        base::registerReset([camera] { camera->reset(); });
        return camera;
    }();
    return *instance;
}

Camera::Camera() : state_(std::make_unique<State>()) {}
Camera::~Camera() = default;

void Camera::reset() {
    state_ = std::make_unique<State>();
}

void Camera::setImage(std::shared_ptr<const ui::Image> image) {
    state_->handed = std::move(image);
}

std::shared_ptr<const ui::Image> Camera::currentFrame() {
    if (state_->handed) return state_->handed;
    const std::string folder = pictures::folderFromSetting(kCameraFolderSetting, "");
    // The cache is keyed by bare file names, so a new folder must empty it; otherwise a file of
    // the same name would show the old folder's picture.
    if (folder != state_->folder) {
        state_->folder = folder;
        state_->decoded.clear();
    }
    std::vector<std::string> pictures;
    if (!folder.empty()) {
        for (const std::string& name : base::files::list(folder)) {
            if (pictures::isPictureFileName(name)) pictures.push_back(name);
        }
    }
    if (pictures.empty()) return ui::Image::named(kFixtureImage);
    // With three pictures at 7.5 s of uptime, floor(7.5 / 2) is 3 and 3 % 3 is 0: the first
    // picture again. The return above keeps the divisor from being zero.
    const auto index =
        static_cast<size_t>(std::floor(base::Clock::uptime() / kSecondsPerPicture)) % pictures.size();
    const std::string& name = pictures[index];
    // A reference, so that the decoded picture lands in the map; a null entry is tried again on
    // the next call.
    auto& image = state_->decoded[name];
    if (!image) image = pictures::uprightImageWithContentsOfFile(base::files::join(folder, name));
    return image;
}

bool Camera::isTorchOn() const {
    return state_->torch;
}

void Camera::setTorchOn(bool on) {
    state_->torch = on;
}

}  // namespace device
