#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/base/ObjectArchive.h"

// object archived by the keyed archiver and read back as a T. Fails the test when either way
// fails.
template <class T>
std::shared_ptr<T> archivedAndBack(const T& object) {
    std::optional<std::string> data = base::archive::KeyedArchiver::archivedDataWithRootObject(object);
    EXPECT_TRUE(data);
    if (!data) return nullptr;
    base::archive::UnarchiveResult result = base::archive::KeyedUnarchiver::unarchiveObjectWithData(*data);
    EXPECT_TRUE(result) << result.error;
    return result.as<T>();
}
