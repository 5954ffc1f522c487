/*
 * Checks that the shared pasteboard starts empty, that a second text replaces the first, and that
 * base::resetForTests empties it again.
 */
#include "platform/ui/Pasteboard.h"

#include <gtest/gtest.h>

#include "platform/base/Reset.h"

namespace {

TEST(PasteboardTest, KeepsTheLastTextUntilReset) {
    auto& pasteboard = ui::Pasteboard::generalPasteboard();
    EXPECT_FALSE(pasteboard.string());
    pasteboard.setString("first");
    pasteboard.setString("http://example.com/a");
    EXPECT_EQ(pasteboard.string(), "http://example.com/a");
    base::resetForTests();
    EXPECT_FALSE(pasteboard.string());
}

}  // namespace
