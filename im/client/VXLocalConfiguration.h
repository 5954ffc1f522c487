#pragma once

#include <atomic>
#include <cstdint>
#include <string>

// The settings an app embedding the messaging library fixes at build time: the AMR mode
// of voice messages, the size and compression of sent images and their thumbnails, keeping
// the connection in the background, the longest reconnect delay and read receipts. They
// come from the property list "VXConfig.plist" of the main bundle, read once; the file and
// each of its entries are optional:
//
//   "Voice"                "AudioEncodingBitRate" (bits per second, by kModeForBitRate)
//   "Image"                "ImageQuality", "ImageWidth", "ImageHeight",
//                          "ThumbnailWidth", "ThumbnailHeight", "ThumbnailQuality"
//   "Connection"           "ForceKeepAlive", "MaxReconnectTimer" (1 or more; the facade
//                          waits at most a day whatever it says)
//   "Message_Read_Receipt" "isOpenMessageReceipt"
//
// An entry of the wrong type, or a size or quality out of range, keeps its default and is
// logged. Values may be read and set from any thread.
class VXLocalConfiguration {
  public:
    static constexpr const char* kFileName = "VXConfig.plist";

    // Made on first use (thread-safe) from the main bundle's file; base::resetForTests()
    // reads the file again into it.
    static VXLocalConfiguration& sharedInstance();

    // All defaults.
    VXLocalConfiguration() = default;
    // Reads the property list at path; a missing or unreadable file gives all defaults.
    explicit VXLocalConfiguration(const std::string& path);

    // The AMR-NB mode (0...7) of a bit rate: 4750 ... 12200 give 0 ... 7, any other 5.
    [[nodiscard]] static int modeForBitRate(int64_t bitRate);

    static constexpr int kDefaultVoiceEncodeBitRate = 5;
    static constexpr uint64_t kDefaultImageSide = 960;
    static constexpr uint64_t kDefaultThumbnailSide = 240;
    static constexpr float kDefaultQuality = 0.3f;
    static constexpr uint64_t kDefaultMaxReconnectTimer = 64;
    // Sides above this many points are taken as this: an image that large would not be sent.
    static constexpr uint64_t kMaxImageSide = 8192;

    [[nodiscard]] int voiceEncodeBitRate() const { return voiceEncodeBitRate_; }
    void setVoiceEncodeBitRate(int mode) { voiceEncodeBitRate_ = mode; }
    [[nodiscard]] uint64_t thumbnailWidth() const { return thumbnailWidth_; }
    void setThumbnailWidth(uint64_t width) { thumbnailWidth_ = width; }
    [[nodiscard]] uint64_t thumbnailHeight() const { return thumbnailHeight_; }
    void setThumbnailHeight(uint64_t height) { thumbnailHeight_ = height; }
    [[nodiscard]] uint64_t imageWidth() const { return imageWidth_; }
    void setImageWidth(uint64_t width) { imageWidth_ = width; }
    [[nodiscard]] uint64_t imageHeight() const { return imageHeight_; }
    void setImageHeight(uint64_t height) { imageHeight_ = height; }
    [[nodiscard]] float imageQuality() const { return imageQuality_; }
    void setImageQuality(float quality) { imageQuality_ = quality; }
    [[nodiscard]] float thumbnailQuality() const { return thumbnailQuality_; }
    void setThumbnailQuality(float quality) { thumbnailQuality_ = quality; }
    [[nodiscard]] bool forceKeepAlive() const { return forceKeepAlive_; }
    void setForceKeepAlive(bool keep) { forceKeepAlive_ = keep; }
    [[nodiscard]] uint64_t maxReconnectTimer() const { return maxReconnectTimer_; }
    void setMaxReconnectTimer(uint64_t seconds) { maxReconnectTimer_ = seconds; }
    [[nodiscard]] bool isOpenMessageReceipt() const { return isOpenMessageReceipt_; }
    void setIsOpenMessageReceipt(bool open) { isOpenMessageReceipt_ = open; }

    VXLocalConfiguration(const VXLocalConfiguration&) = delete;
    VXLocalConfiguration& operator=(const VXLocalConfiguration&) = delete;

  private:
    void load(const std::string& path);

    std::atomic<int> voiceEncodeBitRate_{kDefaultVoiceEncodeBitRate};
    std::atomic<uint64_t> thumbnailWidth_{kDefaultThumbnailSide};
    std::atomic<uint64_t> thumbnailHeight_{kDefaultThumbnailSide};
    std::atomic<uint64_t> imageWidth_{kDefaultImageSide};
    std::atomic<uint64_t> imageHeight_{kDefaultImageSide};
    std::atomic<float> imageQuality_{kDefaultQuality};
    std::atomic<float> thumbnailQuality_{kDefaultQuality};
    std::atomic<bool> forceKeepAlive_{false};
    std::atomic<uint64_t> maxReconnectTimer_{kDefaultMaxReconnectTimer};
    std::atomic<bool> isOpenMessageReceipt_{false};
};
