/*
 * Tests loading remote pictures into an image view: how an address is escaped, what shows before,
 * during and after a load, and what the callbacks receive. An address passes through the escaping,
 * then the shared image loader fetches it from a backend started for the test. The view shows the
 * placeholder, or nothing, until the picture comes. The tests check right after the call for that
 * first state, then wait for the picture, the error or an idle loader. Placeholders are compared
 * by pointer, since repeated lookups give the same image object.
 */
#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "sandbox/BackendServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitLimits.h"

namespace {

using kqx::testing::kCrossThreadLimit;
using kqx::testing::waitFor;

// Where the pictures show: larger than any of them, so each is decoded whole.
constexpr ui::ImageBox kImageViewBox{40, 40};

// Portraits on the loopback backend: "/center/api/Img/红 1.png" (3 x 2) and
// "/center/api/Img/logo.png" (5 x 5); anything else under Img answers 404.
class UIImageViewKQLoadeRemoteImageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_GT(server.start(), 0);
        serve("红 1.png", 3, 2);
        serve("logo.png", 5, 5);
        // This answer has a body that is no image and the status 404, which a test below expects
        // to find in the error.
        server.handleRaw("Img", "missing.png", [](const sandbox::BackendRequest&) {
            return sandbox::RawAnswer{404, "no such portrait", "text/plain"};
        });
    }

    void serve(const std::string& name, int width, int height) {
        const std::string png =
            *ui::Image::withColor(ui::Color::black(), {double(width), double(height)})->pngData();
        // The bytes are captured by value because the server calls the handler after this
        // function's own string is gone.
        server.handleRaw("Img", name, [png](const sandbox::BackendRequest&) {
            return sandbox::RawAnswer{200, png, "image/png"};
        });
    }

    std::string url(const std::string& name) const {
        return server.root(sandbox::Service::Center) + "/api/Img/" + name;
    }

    // The view is as large as kImageViewBox, 40 x 40, so the box passed to the loads matches where
    // the picture shows.
    static std::shared_ptr<ui::ImageView> makeView() {
        return std::make_shared<ui::ImageView>(ui::Rect::make(0, 0, 40, 40));
    }

    sandbox::BackendServer server{sandbox::BackendServer::Options{}};
};

TEST_F(UIImageViewKQLoadeRemoteImageTest, EscapesWhatAURLCannotHold) {
    struct Case {
        std::string text;
        std::string escaped;
    };
    // Characters outside ASCII are escaped byte by byte in UTF-8, so the two characters of the
    // second case become six escapes. The marks that divide a query, such as ? and &, stay. A
    // percent sign stays when it begins an escape, as in %E5, but becomes %25 when it stands
    // alone, as in 100%.png.
    const Case cases[] = {
        {"http://h/a b.png", "http://h/a%20b.png"},
        {"http://h/头像.png", "http://h/%E5%A4%B4%E5%83%8F.png"},
        {"http://h/p.png?w=1&h=2", "http://h/p.png?w=1&h=2"},
        {"http://h/%E5%A4%B4.png", "http://h/%E5%A4%B4.png"},  // escapes already made stay
        {"http://h/100%.png", "http://h/100%25.png"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(KQLoadeRemoteImage::escapedURLString(c.text), c.escaped) << c.text;
}

TEST_F(UIImageViewKQLoadeRemoteImageTest, LoadsAnUnescapedAddress) {
    auto view = makeView();
    KQLoadeRemoteImage::kq_setImageWithURLString(*view, url("红 1.png"), kImageViewBox);
    // The view starts empty and no placeholder was given, so an image can only be the loaded one.
    ASSERT_TRUE(waitFor([&] { return view->image() != nullptr; }, kCrossThreadLimit));
    EXPECT_EQ(view->image()->pixelWidth(), 3);
    // The server knows the request by its plain name, so the space and the Chinese character were
    // escaped for the trip and decoded on arrival.
    EXPECT_TRUE(server.lastRequest("红 1.png"));

    // An address escaped already reaches the same file, from the cache this time.
    auto again = makeView();
    // %E7%BA%A2 is the UTF-8 form of the character in the name above and %20 the space. Escaping
    // the percent signs again would ask for a different file.
    KQLoadeRemoteImage::kq_setImageWithURLString(*again, url("%E7%BA%A2%201.png"), kImageViewBox);
    ASSERT_TRUE(waitFor([&] { return again->image() != nullptr; }, kCrossThreadLimit));
    EXPECT_EQ(again->image()->pixelWidth(), 3);
}

TEST_F(UIImageViewKQLoadeRemoteImageTest, NoPlaceholderLeavesAFailedViewEmpty) {
    auto view = makeView();
    // The view starts with a picture, so finding it empty right after the call proves that the
    // call cleared it.
    view->setImage(ui::Image::withColor(ui::Color::white()));
    std::optional<net::ImageLoadError> error;
    KQLoadeRemoteImage::kq_setImageWithURLString(
        *view, url("missing.png"), kImageViewBox,
        [&](auto, const std::optional<net::ImageLoadError>& e, auto, auto&) { error = e; });
    EXPECT_FALSE(view->image());
    // The image stays empty throughout, so the error is the only sign that the load has ended. The
    // wait also keeps the local that the callback writes to alive until then.
    ASSERT_TRUE(waitFor([&] { return error.has_value(); }, kCrossThreadLimit));
    EXPECT_EQ(error->statusCode, 404);
    EXPECT_FALSE(view->image());
}

TEST_F(UIImageViewKQLoadeRemoteImageTest, PlaceholderUntilTheImageArrives) {
    auto view = makeView();
    const auto placeholder = ui::Image::withColor(ui::Color::gray());
    KQLoadeRemoteImage::kq_setImageWithURLString(*view, url("logo.png"), kImageViewBox, placeholder);
    // This holds only while the picture at this address is not in memory yet, because a picture
    // from memory is shown at once.
    EXPECT_EQ(view->image(), placeholder);
    ASSERT_TRUE(waitFor([&] { return view->image() != placeholder; }, kCrossThreadLimit));
    EXPECT_EQ(view->image()->pixelWidth(), 5);

    auto failing = makeView();
    KQLoadeRemoteImage::kq_setImageWithURLString(*failing, url("missing.png"), kImageViewBox, placeholder);
    // A failed load leaves the view unchanged, so the wait watches the loader and not the image.
    ASSERT_TRUE(waitFor([&] { return ui::ImageLoader::shared().runningLoads() == 0; }, kCrossThreadLimit));
    EXPECT_EQ(failing->image(), placeholder);
}

// A portrait or a logo: the default portrait shows at once, gives way to the picture, and stays
// where there is no picture (no address, an address that answers nothing).
TEST_F(UIImageViewKQLoadeRemoteImageTest, PortraitsShowTheDefaultPortraitWhereThereIsNoPicture) {
    const auto portrait = KQLoadeRemoteImage::defaultPortrait();
    ASSERT_NE(portrait, nullptr);
    // The default portrait has to be the very object that the lookup by name returns; the checks
    // below depend on that identity.
    EXPECT_EQ(portrait, ui::Image::named("morentouxiang"));
    struct Case {
        const char* name;
        std::string address;
        int pixelWidth;  // 0: the default portrait stays
    } cases[] = {{"a picture", url("logo.png"), 5}, {"no address", "", 0}, {"nothing there", url("missing.png"), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = makeView();
        const auto reused = ui::Image::withColor(ui::Color::white());  // what a reused row showed
        view->setImage(reused);
        KQLoadeRemoteImage::kq_setPortraitWithURLString(*view, c.address, kImageViewBox);
        // Checked before waiting: the old picture has to be gone at once, or a reused row would
        // show someone else's portrait until the load ends.
        EXPECT_NE(view->image(), reused);
        ASSERT_TRUE(waitFor([&] { return ui::ImageLoader::shared().runningLoads() == 0; }, kCrossThreadLimit));
        ASSERT_NE(view->image(), nullptr);
        // The cases with 0 include the empty address, which must end in the same state as a load
        // that fails.
        if (c.pixelWidth == 0)
            EXPECT_EQ(view->image(), portrait);
        else
            EXPECT_EQ(view->image()->pixelWidth(), c.pixelWidth);
    }
}

// Companies without a logo showed the person-shaped default portrait: each kind of record has
// a placeholder of its own, shown while its picture loads and where there is none.
TEST_F(UIImageViewKQLoadeRemoteImageTest, EachKindShowsItsOwnPlaceholderWhereThereIsNoPicture) {
    using KQLoadeRemoteImage::PictureOf;
    struct Kind {
        const char* name;
        PictureOf whose;
        const char* image;
    } kinds[] = {{"person", PictureOf::Person, "morentouxiang"},
                 {"company", PictureOf::Company, "default_company_logo"},
                 {"group", PictureOf::Group, "Vexaro.bundle/default_group_portrait"}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const auto placeholder = KQLoadeRemoteImage::placeholderOf(kind.whose);
        ASSERT_NE(placeholder, nullptr);
        EXPECT_EQ(placeholder, ui::Image::named(kind.image));
        // The order matters little within a kind, but the first kind loads logo.png and the later
        // kinds can then get it from memory. That is why the check right after the call leaves
        // this address out.
        for (const std::string& address : {std::string(), url("missing.png"), url("logo.png")}) {
            SCOPED_TRACE(address);
            auto view = makeView();
            KQLoadeRemoteImage::kq_setPortraitWithURLString(*view, address, kImageViewBox, kind.whose);
            // (A picture loaded before comes at once from memory.)
            if (address != url("logo.png")) EXPECT_EQ(view->image(), placeholder);
            // For the empty address there may be nothing to wait for, and the condition can then
            // hold at the first look.
            ASSERT_TRUE(
                waitFor([&] { return ui::ImageLoader::shared().runningLoads() == 0; }, kCrossThreadLimit));
            if (address == url("logo.png"))
                EXPECT_EQ(view->image()->pixelWidth(), 5);
            else
                EXPECT_EQ(view->image(), placeholder);
        }
    }
    // The loop would also pass if two names led to the same picture, so the difference from the
    // person's portrait is checked on its own.
    EXPECT_NE(KQLoadeRemoteImage::placeholderOf(PictureOf::Company), KQLoadeRemoteImage::defaultPortrait());
    EXPECT_NE(KQLoadeRemoteImage::placeholderOf(PictureOf::Group), KQLoadeRemoteImage::defaultPortrait());
}

// A logo fills its square frame; the default portrait's disc left the frame's corners to its
// background and was cut flat where the frame was not square.
TEST(KQLoadeRemoteImagePlaceholders, TheCompanyPlaceholderFillsItsSquareToTheCorners) {
    const auto logo = KQLoadeRemoteImage::placeholderOf(KQLoadeRemoteImage::PictureOf::Company);
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->pixelWidth(), logo->pixelHeight());
    // Pixels count from 0, so the last index is the width less one. Width and height were just
    // found equal, so it serves for both directions.
    const int last = logo->pixelWidth() - 1;
    // The corners are where a round picture would be transparent, so full alpha at these four
    // pixels tells a filled square from a disc.
    for (const auto& [x, y] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}})
        EXPECT_EQ(logo->pixelColor(x, y).alpha, 1.0) << x << "," << y;
    // With equal sizes, a view that takes its size from the picture measures the same with either
    // placeholder.
    EXPECT_EQ(logo->size(), KQLoadeRemoteImage::defaultPortrait()->size());
}

TEST(KQLoadeRemoteImagePlaceholders, AUserTypeNamesAPersonOrACompany) {
    using KQLoadeRemoteImage::PictureOf;
    EXPECT_EQ(KQLoadeRemoteImage::pictureOfUserType("0"), PictureOf::Person);
    // A record without a user type counts as a person, so the empty text must not fall through to
    // the company.
    EXPECT_EQ(KQLoadeRemoteImage::pictureOfUserType(""), PictureOf::Person);
    EXPECT_EQ(KQLoadeRemoteImage::pictureOfUserType("1"), PictureOf::Company);
}

TEST_F(UIImageViewKQLoadeRemoteImageTest, CompletionAndOptionsPassThrough) {
    auto view = makeView();
    const auto placeholder = ui::Image::withColor(ui::Color::gray());
    int progressCalls = 0;
    std::shared_ptr<const ui::Image> delivered;
    std::string deliveredURL;
    // With this option the loader hands the picture to the completion only, and the view is left
    // for the caller to fill. The placeholder is still set.
    KQLoadeRemoteImage::kq_setImageWithURLString(
        *view, url("红 1.png"), kImageViewBox, placeholder, ui::ImageOptionAvoidAutoSetImage,
        [&](int64_t, int64_t) { ++progressCalls; },
        [&](std::shared_ptr<const ui::Image> image, const std::optional<net::ImageLoadError>&,
            net::ImageCacheType, const std::string& imageURL) {
            // The image arrives as the callback's own shared pointer, so moving it keeps the
            // picture alive for the checks after the wait.
            delivered = std::move(image);
            deliveredURL = imageURL;
        });
    // The checks below read what the callbacks wrote, so they have to come after the delivery.
    ASSERT_TRUE(waitFor([&] { return delivered != nullptr; }, kCrossThreadLimit));
    EXPECT_EQ(progressCalls, 1);
    EXPECT_EQ(view->image(), placeholder);  // the option kept the view as it was
    // The completion receives the escaped address and not the text that was passed in, so a caller
    // that compares addresses must escape its own first.
    EXPECT_EQ(deliveredURL, KQLoadeRemoteImage::escapedURLString(url("红 1.png")));
}

}  // namespace
