#include "platform/ui/page-engine/PageBuilder.h"

#include <cairo.h>

#include <algorithm>

#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Screen.h"
#include "platform/ui/page-engine/HtmlDocument.h"
#include "platform/ui/page-engine/PagePainter.h"

namespace ui {
namespace {

// The boxes a picture is drawn in: each background and marker of it, within its clip.
std::vector<Rect> placesOf(const PageDisplayList& page, const std::string& address) {
    std::vector<Rect> places;
    Rect all;
    const auto add = [&](Rect box, int32_t clip) {
        if (clip >= 0 && size_t(clip) < page.clips.size()) box = box.intersection(page.clips[size_t(clip)]);
        if (box.isEmpty()) return;
        all = all.isEmpty() ? box : all.united(box);
        places.push_back(box);
    };
    for (const auto& item : page.items) {
        if (item.kind == PageItem::Kind::kBackground && item.index < page.backgrounds.size() &&
            page.backgrounds[item.index].picture == address)
            add(page.backgrounds[item.index].clip, item.clip);
        if (item.kind == PageItem::Kind::kMarker && item.index < page.markers.size() &&
            page.markers[item.index].picture == address)
            add(page.markers[item.index].box, item.clip);
    }
    if (places.size() > PageAnswerLimits::kMaxPlaces) places = {all};
    return places;
}

// A paint whose pictures' reduced copies read past what one draw may is drawn again until they
// are all made, a few times at most (the renderer's deadline bounds the rest).
constexpr int kMostDrawsOfAPaint = 16;

uint64_t picturePixelsOf(const Image& image) {
    return uint64_t(image.pixelWidth()) * uint64_t(image.pixelHeight());
}

// The box a picture of size shows in when fitted into bounds, centred.
Rect fitted(Size picture, Size bounds) {
    if (picture.width <= 0 || picture.height <= 0 || bounds.width <= 0 || bounds.height <= 0) return {};
    const double scale = std::min(bounds.width / picture.width, bounds.height / picture.height);
    const double w = picture.width * scale, h = picture.height * scale;
    return Rect::make((bounds.width - w) / 2, (bounds.height - h) / 2, w, h);
}

}  // namespace

PageBuilder::PageBuilder() = default;
PageBuilder::~PageBuilder() = default;

uint64_t PageBuilder::picturePixelBudget() {
    const Screen& screen = Screen::main();
    return uint64_t(kPictureBudgetScreens * screen.bounds().width() * screen.bounds().height() *
                    screen.scale() * screen.scale());
}

PageSummary PageBuilder::summaryOf(const PageDisplayList& page) {
    PageSummary summary;
    summary.width = page.width;
    summary.height = page.height;
    summary.pictures = page.pictures;
    summary.links = page.links;
    summary.text = page.text;
    // The page's background: that of the first opaque box painted over the whole page (the
    // root's, or the body's it takes), else white. A band across its top (a heading's) is not.
    for (const auto& item : page.items) {
        if (item.kind != PageItem::Kind::kBackground) continue;
        const PageBackground& bg = page.backgrounds[item.index];
        if (bg.color.alpha == 255 && bg.clip.minX() <= 0 && bg.clip.minY() <= 0 &&
            bg.clip.maxX() >= page.width && bg.clip.maxY() >= page.height && item.clip < 0) {
            summary.background = bg.color;
            break;
        }
    }
    return summary;
}

PageAnswer PageBuilder::answer(const PageJob& job) {
    switch (job.kind) {
        case PageJob::Kind::kLayout:
            return layOut(job);
        case PageJob::Kind::kPaint:
            return paint(job);
        case PageJob::Kind::kPicture:
            return takePicture(job);
    }
    return {};
}

PageAnswer PageBuilder::layOut(const PageJob& job) {
    PageAnswer answer;
    answer.load = job.load;
    if (job.hasContent) {
        if (load_ != job.load) {
            pictures_.clear();
            picturePixels_ = 0;
        }
        load_ = job.load;
        page_.reset();
        painter_.reset();
        summary_.reset();
        document_.reset();
        wholePicture_.reset();
        if (Image::hasPictureSignature(job.body)) {
            // A page that is one picture, decoded for the view it shows in.
            wholePicture_ =
                Image::withDataScaledWithin(job.body, ImageBox(Size{job.width, job.height}).maxPixels());
            wholePictureAddress_ = job.baseURL;
            if (!wholePicture_) {
                answer.kind = PageAnswer::Kind::kRefused;
                return answer;
            }
        } else {
            document_ = HtmlDocument::make(job.body, job.baseURL, job.styleSheets);
            if (!document_) {
                answer.kind = PageAnswer::Kind::kRefused;
                return answer;
            }
            // What the references are found in, for this job's answer and the later ones.
            body_ = job.body;
            styleSheets_ = job.styleSheets;
            located_.clear();
            if (job.mayAskForStyleSheets) {
                for (const auto& link : document_->styleSheetLinks()) {
                    if (answer.styleSheets.size() >= PageAnswerLimits::kMaxStyleSheets) break;
                    if (!job.styleSheets.count(link) && link.size() <= PageAnswerLimits::kMaxAddressBytes)
                        answer.styleSheets.push_back({link, located(link, document_->referenceOf(link))});
                }
                if (!answer.styleSheets.empty()) {
                    answer.kind = PageAnswer::Kind::kStyleSheets;
                    answer.base = located({}, document_->baseReference());
                    return answer;
                }
            }
            // The pictures that came for this load before the page was built again.
            for (const auto& [address, picture] : pictures_)
                static_cast<void>(document_->setPictureSize(address, picture->size()));
        }
    } else if ((!document_ && !wholePicture_) || load_ != job.load) {
        answer.kind = PageAnswer::Kind::kNoPage;
        return answer;
    }
    width_ = job.width;
    height_ = job.height;
    return laidOut();
}

PageAnswer PageBuilder::laidOut() {
    PageAnswer answer;
    answer.load = load_;
    if (wholePicture_) {
        page_ = std::make_shared<const PageDisplayList>(wholePictureList());
    } else {
        if (!document_->layout(width_, height_)) {
            // Past its budget: every later layout would refuse it too.
            document_.reset();
            page_.reset();
            painter_.reset();
            answer.kind = PageAnswer::Kind::kRefused;
            return answer;
        }
        page_ = std::make_shared<const PageDisplayList>(document_->displayList());
    }
    painter_ = std::make_unique<PagePainter>(page_);
    auto summary = std::make_shared<PageSummary>(summaryOf(*page_));
    // The places of the references the app may fetch: its first pictures of web addresses.
    size_t fetched = 0;
    for (auto& picture : summary->pictures) {
        const bool fetchable =
            fetched < PageAnswerLimits::kMaxFetchedPictures && hasWebScheme(picture.address);
        fetched += fetchable ? 1 : 0;
        picture.reference = fetchable ? located(picture.address, picture.reference) : PageReference{};
    }
    if (document_) summary->base = located({}, document_->baseReference());
    summary_ = std::move(summary);
    answer.kind = PageAnswer::Kind::kPage;
    answer.page = summary_;
    return answer;
}

PageDisplayList PageBuilder::wholePictureList() const {
    PageDisplayList page;
    page.width = width_;
    page.height = height_;
    const Rect box = fitted(wholePicture_->size(), {width_, height_});
    if (box.isEmpty()) return page;
    PageBackground picture;
    picture.clip = box;
    picture.color = {0, 0, 0, 0};
    picture.picture = wholePictureAddress_;
    picture.tile = box.size;
    picture.origin = box.origin;
    page.backgrounds.push_back(picture);
    page.items.push_back({PageItem::Kind::kBackground, 0, -1});
    return page;
}

PageAnswer PageBuilder::takePicture(const PageJob& job) {
    PageAnswer answer;
    answer.load = job.load;
    answer.kind = PageAnswer::Kind::kPictureRefused;
    if (!page_ || load_ != job.load || wholePicture_ || pictures_.count(job.pictureAddress)) return answer;
    // Decoded no larger than the view shows it, within the page's share of pixels: one that its
    // header shows past the share is refused undecoded (a page of many large pictures would
    // otherwise have each decoded for nothing once the share is spent).
    const uint64_t maxPixels = ImageBox(Size{width_, height_}).maxPixels();
    if (const auto pixels = Image::decodedPixelsWithin(job.pictureBytes, maxPixels);
        pixels && picturePixels_ + *pixels > picturePixelBudget())
        return answer;
    auto picture = Image::withDataScaledWithin(job.pictureBytes, maxPixels);
    if (!picture || picturePixels_ + picturePixelsOf(*picture) > picturePixelBudget()) return answer;
    picturePixels_ += picturePixelsOf(*picture);
    pictures_[job.pictureAddress] = picture;
    // A picture whose size the page gave shows where it is; one that had none makes room.
    const bool sized = std::any_of(page_->pictures.begin(), page_->pictures.end(), [&](const PagePicture& p) {
        return p.address == job.pictureAddress && p.sized;
    });
    if (!sized && document_ && document_->setPictureSize(job.pictureAddress, picture->size()))
        return laidOut();
    // The layout stands: only what shows the picture is to be painted again.
    answer.kind = PageAnswer::Kind::kPicturePlaced;
    answer.places = placesOf(*page_, job.pictureAddress);
    return answer;
}

PageReference PageBuilder::located(const std::string& address, const PageReference& reference) {
    if (!address.empty())
        if (auto found = located_.find(address); found != located_.end()) return found->second;
    PageReference place = reference;
    const std::string* source = &body_;
    if (!place.in.empty()) {
        auto sheet = styleSheets_.find(place.in);
        source = sheet == styleSheets_.end() ? nullptr : &sheet->second;
    }
    const auto at = source && !place.written.empty() ? whereWritten(*source, place.written) : std::nullopt;
    if (at && *at <= UINT32_MAX) {
        place.at = uint32_t(*at);
    } else {
        place = {};
    }
    if (!address.empty()) located_[address] = place;
    return place;
}

PageAnswer PageBuilder::paint(const PageJob& job) {
    PageAnswer answer;
    answer.load = job.load;
    if (!painter_ || load_ != job.load) {
        answer.kind = PageAnswer::Kind::kNoPage;
        return answer;
    }
    answer.kind = PageAnswer::Kind::kPaintFailed;
    const int width = PageTile::pixelsFor(job.rect.width(), job.scale);
    const int height = PageTile::pixelsFor(job.rect.height(), job.scale);
    // The reader of jobs holds a paint within a tile's bounds; one given here directly is held too.
    if (width < 1 || height < 1 || width > PageAnswerLimits::kMaxTileSide ||
        height > PageAnswerLimits::kMaxTileSide ||
        uint64_t(width) * uint64_t(height) > PageAnswerLimits::kMaxTilePixels ||
        cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width) != width * 4)
        return answer;
    // Painted straight into the tile's pixels; the tile of the last paint is painted over when
    // its answer has gone, so that its memory is not touched anew at each paint.
    if (!tile_ || tile_.use_count() > 1) tile_ = std::make_shared<PageTile>();
    PageTile& tile = *tile_;
    tile.rect = job.rect;
    tile.scale = job.scale;
    tile.width = width;
    tile.height = height;
    tile.pixels.resize(size_t(width) * size_t(height));
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(tile.pixels.data()), CAIRO_FORMAT_ARGB32, width, height, width * 4);
    cairo_t* cr = cairo_create(surface);
    const PageColor& bg = summary_->background;
    const auto pictures = [this](const std::string& address) -> std::shared_ptr<const Image> {
        if (wholePicture_ && address == wholePictureAddress_) return wholePicture_;
        auto found = pictures_.find(address);
        return found == pictures_.end() ? nullptr : found->second;
    };
    for (int draw = 0; draw < kMostDrawsOfAPaint && cairo_status(cr) == CAIRO_STATUS_SUCCESS; ++draw) {
        cairo_save(cr);
        cairo_scale(cr, job.scale, job.scale);
        cairo_translate(cr, -job.rect.x(), -job.rect.y());
        Canvas canvas(cr);
        canvas.fillRect(job.rect, Color::rgb255(bg.red, bg.green, bg.blue));
        painter_->draw(canvas, job.rect, pictures);
        cairo_restore(cr);
        if (painter_->lastDraw().picturesLeft == 0) break;
    }
    cairo_surface_flush(surface);
    // A cairo error (a size it could not take, memory) costs this paint only.
    if (cairo_status(cr) == CAIRO_STATUS_SUCCESS && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        answer.kind = PageAnswer::Kind::kTile;
        answer.tile = tile_;
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return answer;
}

}  // namespace ui
