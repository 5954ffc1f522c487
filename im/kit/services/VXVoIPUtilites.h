#pragma once

#include <memory>
#include <mutex>
#include <string>

namespace device {
class AudioPlayer;
}
namespace ui {
class Image;
}

// What the call screens share besides the hub: the ring player, the proximity sensor's
// route switching and the screens' images. The ring, the sensor and the images are used on
// the main thread only.
class VXVoIPUtilites {
  public:
    static VXVoIPUtilites& sharedInstance();

    // The image of that file (with its extension) inside "Vexaro.bundle"; nullptr when none.
    static std::shared_ptr<const ui::Image> vxVoIP_imageFromBundleWithName(const std::string& name);

    // Loops the ring at full volume in the playback category. One player at most: while it
    // exists a new request plays it again, whatever path is given. A file that cannot be
    // opened plays nothing and reports nothing.
    void vxVoIP_startPlayRing(const std::string& path);
    void vxVoIP_stopPlayRing();
    [[nodiscard]] bool isPlayingRing() const;

    // While on, the device near the ear routes the call to play-and-record, away from it to
    // playback; changes within one second after the first are absorbed into one switch, made
    // one second after the first.
    void enableProximityMonitoring();
    void disableProximityMonitoring();
    void sensorStateChange();

    VXVoIPUtilites(const VXVoIPUtilites&) = delete;
    VXVoIPUtilites& operator=(const VXVoIPUtilites&) = delete;

  private:
    VXVoIPUtilites() = default;
    void reset();

    std::shared_ptr<device::AudioPlayer> audioPlayer_;  // main thread
    bool sensorChangePending_ = false;                  // main thread
};
