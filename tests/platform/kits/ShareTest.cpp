/*
 * Checks the share kit without a screen: the configuration behind each target, what a target
 * chosen on the sheet sends, which shares are refused, and which return URLs the kit claims. The
 * tests start from the kit configured as at launch; the fixture then sets titles and links per
 * target and presents the sheet. Choosing a target closes the sheet and adds the result to the
 * sent shares, while refused shares leave that list as it was.
 */
#include "platform/kits/Share.h"

#include <gtest/gtest.h>

#include "platform/base/Reset.h"
#include "platform/kits/KitKeys.h"
#include "tests/support/ShareKitSetup.h"

using kits::Share;
using kits::ShareTarget;

namespace {

// Configures the kit as the launch does.
class ShareTest : public ::testing::Test {
  protected:
    // What a share helper does: a title and link per target, then the sheet with all seven.
    std::vector<ShareTarget> openSheet() {
        // Weibo gets neither title nor link and Email gets a title only. The table of expected
        // shares below relies on these gaps, so the two must change together.
        for (ShareTarget target :
             {ShareTarget::QQ, ShareTarget::Qzone, ShareTarget::WechatSession, ShareTarget::Email})
            share.setTitle(target, "title");
        share.setTitle(ShareTarget::WechatTimeline, "detail");
        share.setTitle(ShareTarget::WechatFavorite, "detail");
        for (ShareTarget target : {ShareTarget::QQ, ShareTarget::Qzone, ShareTarget::WechatSession,
                                   ShareTarget::WechatTimeline, ShareTarget::WechatFavorite})
            share.setUrl(target, "http://link");
        return share.presentShareSheet("", "text", std::string("icon"), kits::allShareTargets());
    }

    Share& share = kqx::testing::shareKitAsLaunched();
};

TEST_F(ShareTest, KeepsItsConfigurationPerApp) {
    EXPECT_EQ(share.appKey(), "b2a12adc4129cb8919e0a2c3");
    // The QQ pair has one app id and key between them, and so do the three WeChat targets, so each
    // family is checked against the same values.
    for (ShareTarget target : {ShareTarget::QQ, ShareTarget::Qzone}) {
        EXPECT_EQ(share.configuration(target).appId, "1105093412");
        EXPECT_EQ(share.configuration(target).appKey, "Rp6tTw0KdcU8tVeo");
        EXPECT_EQ(share.configuration(target).url, kits::keys::productWebAddress());
    }
    for (ShareTarget target :
         {ShareTarget::WechatSession, ShareTarget::WechatTimeline, ShareTarget::WechatFavorite}) {
        EXPECT_EQ(share.configuration(target).appId, "wx5a1c93e7d2b84f06");
        EXPECT_EQ(share.configuration(target).appKey, "3bf16128eea448449830d9c7f630f998");
    }
    EXPECT_EQ(share.configuration(ShareTarget::Weibo).appId, kits::keys::weiboAppKey());
    EXPECT_EQ(share.configuration(ShareTarget::Weibo).url, kits::keys::weiboRedirectUrl());
    EXPECT_EQ(share.configuration(ShareTarget::Email).appId, "");
}

TEST_F(ShareTest, EachTargetOfTheSheetSendsItsOwnTitleAndLink) {
    // An empty optional stands for a title or link that was never set for the target; the share
    // must then carry none, rather than one set for another target.
    struct Case {
        ShareTarget target;
        std::optional<std::string> title;
        std::optional<std::string> url;
    };
    const Case cases[] = {
        {ShareTarget::Weibo, std::nullopt, std::nullopt},
        {ShareTarget::QQ, "title", "http://link"},
        {ShareTarget::Qzone, "title", "http://link"},
        {ShareTarget::WechatSession, "title", "http://link"},
        {ShareTarget::WechatTimeline, "detail", "http://link"},
        {ShareTarget::WechatFavorite, "detail", "http://link"},
        {ShareTarget::Email, "title", std::nullopt},
    };
    for (const Case& c : cases) {
        // The sheet is opened again on each pass because choosing a target closes it. The
        // comparison also fixes the order of the targets, not just which ones are there.
        EXPECT_EQ(openSheet(), kits::allShareTargets());
        ASSERT_TRUE(share.presentedSheet().has_value());
        EXPECT_EQ(share.presentedSheet()->appKey, "b2a12adc4129cb8919e0a2c3");
        const kits::ShareResult sent = share.chooseSheetTarget(c.target);
        const std::string name = kits::shareTargetName(c.target);
        ASSERT_TRUE(sent.ok) << name << ": " << sent.error;
        EXPECT_EQ(sent.target, c.target) << name;
        EXPECT_EQ(sent.title, c.title) << name;
        EXPECT_EQ(sent.url, c.url) << name;
        EXPECT_EQ(sent.text, "text") << name;
        EXPECT_EQ(sent.image, "icon") << name;
        EXPECT_FALSE(share.presentedSheet().has_value()) << "choosing closes the sheet";
    }
    // Seven rows give seven sent shares: opening the sheet adds nothing, and each choice adds one.
    EXPECT_EQ(share.sentShares().size(), std::size(cases));
}

TEST_F(ShareTest, TargetsWhoseAppIsMissingLeaveTheSheet) {
    share.setAppInstalled(ShareTarget::WechatSession, false);  // the whole WeChat family
    share.setAppInstalled(ShareTarget::Weibo, false);
    // Of seven targets the three WeChat ones and Weibo drop out, which leaves three, still in
    // their usual order.
    EXPECT_EQ(openSheet(),
              (std::vector<ShareTarget>{ShareTarget::QQ, ShareTarget::Qzone, ShareTarget::Email}));

    // The sheet is open but does not offer this target, so choosing it has to fail with a reason.
    // The direct share below shows that going round the sheet does not help either.
    const kits::ShareResult refused = share.chooseSheetTarget(ShareTarget::WechatTimeline);
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.error.empty());
    EXPECT_FALSE(share.share(ShareTarget::WechatFavorite, "t", "text", std::nullopt, std::nullopt).ok);
    EXPECT_TRUE(share.sentShares().empty());

    // Installing is also per family: naming one WeChat target brings back all three, 3 + 3 = 6,
    // and only Weibo stays away.
    share.setAppInstalled(ShareTarget::WechatFavorite, true);
    EXPECT_EQ(openSheet().size(), 6u);
}

TEST_F(ShareTest, SharesThatWouldSendNothingAreRefused) {
    EXPECT_FALSE(share.chooseSheetTarget(ShareTarget::QQ).ok) << "no sheet is open";
    // A subject alone is not enough to send. The same call with a body goes through further down,
    // so the refusal comes from the empty content and not from Email itself.
    EXPECT_FALSE(share.share(ShareTarget::Email, "subject", "", std::nullopt, std::nullopt).ok);

    // Qzone uses the QQ configuration, so blanking that one refuses Qzone as well, and the error
    // must name the target that was asked for.
    share.configureQQ("", "", "");
    const kits::ShareResult unconfigured =
        share.share(ShareTarget::Qzone, "t", "text", std::nullopt, std::nullopt);
    EXPECT_FALSE(unconfigured.ok);
    EXPECT_NE(unconfigured.error.find("qzone"), std::string::npos);
    EXPECT_TRUE(share.share(ShareTarget::Email, "subject", "body", std::nullopt, std::nullopt).ok);
    // Only the Email share with a body counts; the three refusals before it left no entry.
    EXPECT_EQ(share.sentShares().size(), 1u);
}

TEST_F(ShareTest, RecognisesTheUrlsTheTargetsReturnWith) {
    // The kit claims a URL by its whole scheme, ignoring case. QQ has two forms, tencent with the
    // decimal app id and QQ with the same id in hexadecimal: 1105093412 is 0x41DE6324. The refused
    // rows come close in different ways: a prefix without an id, an id without "://", the id as a
    // host instead of a scheme, and one extra character after the id.
    const struct {
        const char* url;
        bool handled;
    } cases[] = {
        {"wx5a1c93e7d2b84f06://oauth?code=0815&state=kqx", true},
        {"WX5A1C93E7D2B84F06://pay/?returnKey=1", true},
        {"tencent1105093412://qzapp/mqzone/0?generalpastboard=1", true},
        {"QQ41DE6324://response_from_qq?source=qq&error=0", true},
        {"wb2748163950://response?id=1", true},
        {"kqx://open", false},
        {"wb://response", false},
        {"tencent://qzapp", false},
        {"wx5a1c93e7d2b84f06", false},
        {"http://wx5a1c93e7d2b84f06/", false},
        {"://nothing", false},
        {"wx5a1c93e7d2b84f06x://", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(share.handleOpenURL(c.url), c.handled) << c.url;
    // Only the five claimed URLs are recorded, not the eight refused ones.
    EXPECT_EQ(share.handledURLs().size(), 5u);
}

TEST_F(ShareTest, AnUnconfiguredKitHandlesNoUrl) {
    // The reset takes the app ids away while the reference stays in use. With no id to append, a
    // scheme built from prefix and id would be the bare "tencent" or "wb", so these two URLs check
    // that an absent id matches nothing.
    base::resetForTests();
    EXPECT_FALSE(share.handleOpenURL("wx5a1c93e7d2b84f06://oauth"));
    EXPECT_FALSE(share.handleOpenURL("tencent://"));
    EXPECT_FALSE(share.handleOpenURL("wb://"));
}

}  // namespace
