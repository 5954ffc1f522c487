#pragma once

#include <memory>
#include <optional>
#include <string>

#include "im/client/VXMessageContent.h"
#include "platform/base/ObjectArchive.h"
#include "platform/device/Location.h"

namespace ui {
class Image;
}

// "VX:LBSMsg": a place with its coordinate, its name and a small map picture, stored and
// counted as unread.
class VXLocationMessage : public VXMessageContent, public base::archive::Coding {
    VX_MESSAGE_CONTENT_CLASS(VXLocationMessage)
  public:
    static std::string getObjectName() { return "VX:LBSMsg"; }
    static VXMessagePersistent persistentFlag() { return VXMessagePersistentCounted; }

    // The map picture scaled to fit within 360 x 360 points, proportions kept (small pictures
    // are enlarged); without a name the place is named "<longitude> <latitude>" ("%lf %lf").
    static std::shared_ptr<VXLocationMessage> messageWithLocationImage(const std::shared_ptr<const ui::Image>& image,
                                                                       device::Coordinate2D location,
                                                                       std::optional<std::string> locationName);

    // "longitude", "latitude", "poi", "content" (Base64 of the picture as JPEG at quality 0.3,
    // "" without a picture) as one list that ends at the first absent value, so a place
    // without a name carries neither "poi" nor "content"; then "extra" when set and "user".
    [[nodiscard]] std::optional<std::string> encode() const override;
    // A body that is no JSON object changes nothing. The coordinate is taken only when both
    // "latitude" and "longitude" are numbers; a picture that does not decode reads as none.
    void decodeWithData(const std::optional<std::string>& data) override;

    // "location info (<longitude>, <latitude>)".
    [[nodiscard]] std::string description() const;

    device::Coordinate2D location;
    std::optional<std::string> locationName;  // the point of interest
    std::shared_ptr<const ui::Image> thumbnailImage;
    std::optional<std::string> extra;

    // Archive keys "extra", "thumbnailImage", "locationName", "latitude", "longitude".
    [[nodiscard]] std::string archiveClassName() const override { return className(); }
    void encodeWithCoder(base::archive::KeyedArchiver& coder) const override;
    void initWithCoder(base::archive::KeyedUnarchiver& coder) override;
};
