#pragma once

#include <memory>
#include <string>

namespace ui {
class Image;
}

namespace device {

// The device's back camera. There is no lens: what it sees is a picture a test (or the
// desktop shell) hands it, else the pictures of the folder named by the setting
// "device.cameraFolder" (a relative name is taken from the app's home), each in front of it
// for kSecondsPerPicture of the clock in name order, round and round; else the bundle's
// fixture picture "camera_fixture". A photo taken is what it sees. Pictures are turned
// upright by their EXIF orientation. Main thread only.
class Camera {
  public:
    static constexpr double kSecondsPerPicture = 2.0;
    static constexpr const char* kFixtureImage = "camera_fixture";

    static Camera& shared();

    // Puts a picture in front of the camera until the next call; nullptr takes it away again.
    void setImage(std::shared_ptr<const ui::Image> image);
    // What the camera sees now; nullptr when there is nothing to see (no folder picture and
    // no fixture). The same picture comes back as the same object while it stays in front.
    [[nodiscard]] std::shared_ptr<const ui::Image> currentFrame();
    // A photo: what the camera sees at this moment.
    [[nodiscard]] std::shared_ptr<const ui::Image> takePicture() { return currentFrame(); }

    [[nodiscard]] bool hasTorch() const { return true; }
    [[nodiscard]] bool isTorchOn() const;
    void setTorchOn(bool on);

    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

  private:
    Camera();
    ~Camera();
    void reset();
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace device
