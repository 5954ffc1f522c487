/*
 * Exercises the engine's file helpers on real files below the sandbox home. Each test builds its
 * own small tree, using MakeDirectories where it needs folders, and then checks the result on disk
 * or the returned names.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "im/engine/EngineFiles.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Follows symbolic links, and a path that cannot be read counts as no directory.
bool IsDirectory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

TEST(EngineFiles, MakeDirectoriesCreatesEveryComponentUpToTheLastSlash) {
    const std::string root = kqx::testing::sandboxHome() + "/md";
    ASSERT_TRUE(Vexaro::MakeDirectories(root + "/a/b/c/", 0755));
    EXPECT_TRUE(IsDirectory(root + "/a/b/c"));
    ASSERT_TRUE(Vexaro::MakeDirectories(root + "/x/y/z", 0755));
    EXPECT_TRUE(IsDirectory(root + "/x/y"));
    // Without a closing slash the last component counts as a file name, so "/x/y/z" creates "/x/y"
    // and leaves "z" to the caller.
    EXPECT_FALSE(Vexaro::FileExists(root + "/x/y/z"));
    // Already there is fine.
    EXPECT_TRUE(Vexaro::MakeDirectories(root + "/a/b/c/", 0755));
}

TEST(EngineFiles, MakeDirectoriesRefusesBadPaths) {
    const std::string root = kqx::testing::sandboxHome();
    std::ofstream(root + "/file") << "x";
    EXPECT_FALSE(Vexaro::MakeDirectories("", 0755));
    // One component of 1100 characters is longer than common file systems accept.
    EXPECT_FALSE(Vexaro::MakeDirectories("/" + std::string(1100, 'a') + "/", 0755));
    // A regular file stands where a folder is needed.
    EXPECT_FALSE(Vexaro::MakeDirectories(root + "/file/sub/", 0755));
}

TEST(EngineFiles, FindUserStoreDirsListsFoldersHoldingAStore) {
    const std::string root = kqx::testing::sandboxHome() + "/stores";
    ASSERT_TRUE(Vexaro::MakeDirectories(root + "/alice/", 0755));
    ASSERT_TRUE(Vexaro::MakeDirectories(root + "/bob/", 0755));
    ASSERT_TRUE(Vexaro::MakeDirectories(root + "/empty/", 0755));
    std::ofstream(root + "/alice/storage") << "x";
    std::ofstream(root + "/bob/storage") << "x";
    std::ofstream(root + "/storage") << "x";  // a file at the top is not a user
    std::vector<std::string> names;
    ASSERT_TRUE(Vexaro::FindUserStoreDirs(root, names));
    // The order of the names is not part of the contract, so they are sorted before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"alice", "bob"}));
    EXPECT_FALSE(Vexaro::FindUserStoreDirs(root + "/missing", names));
}

TEST(EngineFiles, MediaFileNameCarriesTheDateARandomNumberAndTheTime) {
    const std::string name = Vexaro::MakeMediaFileName("image_jpeg");
    const std::regex shape(R"(image_jpeg__VX-\d{4}-\d{2}-\d{2}_(\d+)_\d+)");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(name, match, shape)) << name;
    // The first group is the random number, which stays between 0 and 887.
    EXPECT_LT(std::stoi(match[1]), 888);
}

}  // namespace
