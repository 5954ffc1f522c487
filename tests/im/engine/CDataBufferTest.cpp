/*
 * Pins down the ownership rules of CDataBuffer: it holds its own zero-terminated copy, copies are
 * independent, and a moved-from buffer goes back to null. Null data and an empty text are
 * different states.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "im/engine/CDataBuffer.h"

namespace {

TEST(CDataBuffer, HoldsATerminatedCopy) {
    Vexaro::CDataBuffer buffer;
    EXPECT_EQ(buffer.Data(), nullptr);
    EXPECT_EQ(buffer.Length(), 0);
    buffer.SetString("abc");
    EXPECT_STREQ(buffer.Data(), "abc");
    EXPECT_EQ(buffer.Length(), 3);
    // The zero in the middle must survive, since the length is given and not searched for; the
    // terminator comes after it at index 3.
    const char bytes[] = {'x', 0, 'y'};
    buffer.SetBytes(bytes, 3);
    EXPECT_EQ(buffer.View(), std::string(bytes, 3));
    EXPECT_EQ(buffer.Data()[3], 0);
}

TEST(CDataBuffer, ANullTextKeepsWhatWasHeldAndAnEmptyTextIsEmptyButTerminated) {
    Vexaro::CDataBuffer buffer;
    buffer.SetString("kept");
    buffer.SetString(static_cast<const char*>(nullptr));
    EXPECT_STREQ(buffer.Data(), "kept");
    buffer.SetString("");
    ASSERT_NE(buffer.Data(), nullptr);
    EXPECT_EQ(buffer.Length(), 0);
    EXPECT_EQ(buffer.Data()[0], 0);
}

TEST(CDataBuffer, CopiesAreDeepAndMovesLeaveTheSourceEmpty) {
    Vexaro::CDataBuffer original;
    original.SetString(std::string("value"));
    Vexaro::CDataBuffer copy = original;
    EXPECT_NE(copy.Data(), original.Data());
    EXPECT_EQ(copy.ToString(), "value");
    Vexaro::CDataBuffer moved = std::move(original);
    EXPECT_EQ(moved.ToString(), "value");
    EXPECT_EQ(original.Data(), nullptr);  // NOLINT(bugprone-use-after-move)
    // The source lies in the buffer being replaced, so it must be copied before the old memory is
    // released. Three characters from index 1 of "value" are "alu".
    moved.SetBytes(moved.Data() + 1, 3);  // from inside itself
    EXPECT_EQ(moved.ToString(), "alu");
}

}  // namespace
