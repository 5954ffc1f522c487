// A sanitized renderer's report, its frames named in the app: the renderer starts no symbolizer.
#include "platform/ui/SanitizerFrames.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/platform/ui/PageRendererTesting.h"

namespace {

TEST(SanitizerFrames, FramesByModuleAndOffsetAreToldFromEveryOtherLine) {
    // An unnamed frame is a number, a hexadecimal address and a module with an offset in brackets.
    // A build id or line end may follow, and the path may hold spaces or even "+0x", so the offset
    // is the last one. An offset without digits does not count.
    struct Case {
        const char* line;
        bool unnamed;
    } cases[] = {
        {"    #0 0x5588cf06d4cd  (/build/kqx-page-renderer+0x13eb4cd) (BuildId: 70e9a3cd7dbb9ca9)\n", true},
        {"    #3 0x7fd6cb765249  (/lib/x86_64-linux-gnu/libc.so.6+0x27249)", true},
        {"#12 0x1 (/a path/with+0x in it+0x10)\n", true},
        {"    #0 0x5588cf06d4cd in ui::tryRefusedCalls(int) /src/RendererRights.cpp:613:27\n", false},
        {"    #1 0x5588cf06d4cd  (<unknown module>)\n", false},
        {"    #1 0x5588cf06d4cd  (/lib/libc.so.6+0x)\n", false},
        {"    #1 0xZZ  (/lib/libc.so.6+0x10)\n", false},
        {"==1==ERROR: LeakSanitizer: detected memory leaks\n", false},
        {"SUMMARY: AddressSanitizer: 24 byte(s) leaked in 1 allocation(s).\n", false},
        {"\n", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ui::sanitizerframes::isUnnamedFrame(c.line), c.unnamed) << c.line;
}

// A frame of this program is named with its function, file and line; every other line, and a
// frame the symbolizer cannot name, stays as it was.
TEST(SanitizerFrames, AFrameOfAProgramIsNamedWithItsFunctionAndLine) {
    const std::string frame = kqx::testing::unnamedFrameOfTheTests();
    ASSERT_TRUE(ui::sanitizerframes::isUnnamedFrame(frame)) << frame;
    // No module exists at this path, so the frame has the right form but cannot be named.
    const std::string unknown = "    #1 0x10  (/nowhere/no-such-module+0x10)\n";
    // The report holds a blank line and ends without a line break, and both have to survive.
    const std::string report = "==7==ERROR: LeakSanitizer: detected memory leaks\n" + frame + unknown +
                               "\nSUMMARY: AddressSanitizer: 24 byte(s) leaked in 1 allocation(s).";
    const std::string shown = ui::sanitizerframes::named(report);
    EXPECT_EQ(shown.find(frame), std::string::npos) << shown;
    // Only the module part is replaced; the frame keeps its number and address in front.
    EXPECT_NE(shown.find("    #0 0x"), std::string::npos) << shown;
    EXPECT_NE(shown.find(" in kqx::testing::aFunctionOfTheTests() "), std::string::npos) << shown;
    EXPECT_NE(shown.find("PageRendererTesting.h:"), std::string::npos) << shown;
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // prefix.
    EXPECT_EQ(shown.rfind("==7==ERROR: LeakSanitizer: detected memory leaks\n", 0), 0u) << shown;
    // Checked as one string, so that the unknown frame, the blank line and the summary also keep
    // their order.
    EXPECT_NE(shown.find(unknown + "\nSUMMARY: AddressSanitizer: 24 byte(s) leaked in 1 allocation(s)."),
              std::string::npos)
        << shown;
    EXPECT_EQ(ui::sanitizerframes::named("no frame at all\n"), "no frame at all\n");
}

}  // namespace
