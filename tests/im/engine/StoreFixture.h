/*
 * Opens a store before each test and turns short calls into full message rows. SetUp sets the time
 * source, makes the folder and then opens the store in it. Receive and Send both go through
 * InsertMessage and return its result, so a test can fill conversations with them and then check
 * the store itself or, by way of path(), the file beneath it.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "im/engine/MessageStore.h"
#include "tests/im/engine/StoreTestSupport.h"

// Fails the test unless the file at path has every table and index in its current form
// and the current version row.
void ExpectCurrentSchema(const std::string& path);

// A store of user "me", open on a fresh file, reading the test clock.
class StoreFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        store.SetTimeSource(storetest::TestClock());
        dir = storetest::MakeUserDir("me");
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a store that
        // did not open.
        ASSERT_TRUE(store.Open(dir, "me"));
    }

    int64_t Receive(const std::string& target, int32_t type, const std::string& sender, int64_t sendTime,
                    const std::string& uid = "", int notCounted = 0, int32_t readStatus = 0,
                    const std::string& objectName = "VX:TxtMsg",
                    const std::string& content = "{\"content\":\"hi\"}") {
        // Designated initialisers must keep the order in which NewMessage declares its fields.
        return store.InsertMessage({.targetId = target,
                                    .type = type,
                                    .objectName = objectName,
                                    .senderId = sender,
                                    .content = content,
                                    .received = true,
                                    .notCounted = notCounted,
                                    .sentStatus = 30,
                                    .sentTime = sendTime,
                                    .messageUId = uid,
                                    .readStatus = readStatus});
    }

    int64_t Send(const std::string& target, int32_t type, int64_t sendTime, int32_t sentStatus = 10) {
        return store.InsertMessage({.targetId = target,
                                    .type = type,
                                    .objectName = "VX:TxtMsg",
                                    .senderId = "someone-else",
                                    .content = "{\"content\":\"out\"}",
                                    .sentStatus = sentStatus,
                                    .sentTime = sendTime});
    }

    // dir already ends in a slash, so this gives ".../Documents/app/me/storage".
    std::string path() const { return dir + "storage"; }

    Vexaro::MessageStore store;
    std::string dir;
};
