/*
 * Checks where the app's folders lie and how files are written, marked, measured and removed
 * inside a sandboxed home. The path functions read the environment at each call and create what
 * they return, so a test moves the whole tree by changing KQX_HOME and has to put it back. The
 * file functions report failure through their results, and the tests then look at the disk for
 * leftovers, modes and link targets.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/base/Files.h"
#include "platform/base/Paths.h"
#include "platform/base/Queue.h"
#include "platform/base/RunLoop.h"
#include "tests/platform/base/FilesTesting.h"
#include "tests/support/ScopedUmask.h"
#include "tests/support/TestEnvironment.h"

using namespace base;
namespace fs = std::filesystem;
using kqx::testing::modeOf;

TEST(Paths, FoldersLiveUnderTheSandboxAndAreCreated) {
    const std::string home = kqx::testing::sandboxHome();
    EXPECT_EQ(paths::home(), home);
    struct Case {
        std::string got;
        std::string expected;
    } cases[] = {
        {paths::documents(), home + "/Documents"},
        {paths::caches(), home + "/Library/Caches"},
        {paths::preferences(), home + "/Library/Preferences"},
        {paths::tmp(), home + "/tmp"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.got, c.expected);
        // Asking for the path was enough to create the folder; nothing else here makes it.
        EXPECT_TRUE(files::isDirectory(c.got)) << c.got;
    }
}

TEST(Paths, HomeFollowsTheEnvironmentAtEveryCall) {
    const std::string saved = kqx::testing::sandboxHome();
    const std::string other = saved + "/other-home";
    setenv("KQX_HOME", other.c_str(), 1);
    EXPECT_EQ(paths::documents(), other + "/Documents");

    // Without KQX_HOME the home falls back to a kqx folder under XDG_DATA_HOME.
    unsetenv("KQX_HOME");
    const char* previousXdg = std::getenv("XDG_DATA_HOME");
    // Copied because the setenv below may invalidate the pointer from getenv. The pointer itself
    // is used later only to tell whether the variable was set.
    const std::string savedXdg = previousXdg ? previousXdg : "";
    const std::string xdg = saved + "/xdg";
    setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    EXPECT_EQ(paths::home(), xdg + "/kqx");
    EXPECT_TRUE(files::isDirectory(xdg + "/kqx"));
    // An unset variable has to be removed again: setting it to empty text would not be the same
    // state.
    if (previousXdg)
        setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    setenv("KQX_HOME", saved.c_str(), 1);
}

TEST(Paths, ANewHomeAndItsFoldersAreTheUsersAlone) {
    // Fixes the mask, so an ordinary folder gets 0777 less 022, which is 0755, whatever mask the
    // test was started with.
    const kqx::testing::ScopedUmask mask(022);
    const std::string parent = kqx::testing::sandboxHome() + "/data";
    const std::string home = parent + "/kqx";
    // The trailing slash is deliberate: the home itself must still get its private mode and not be
    // taken for one of its parents.
    setenv("KQX_HOME", (home + "/").c_str(), 1);
    (void)paths::documents();
    (void)paths::caches();
    (void)paths::preferences();
    (void)paths::tmp();
    // The home's parents are ordinary folders.
    EXPECT_EQ(modeOf(parent), 0755u);
    // Library was never asked for by name. It appears as the parent of Caches and Preferences and
    // must be just as private.
    for (const std::string& folder : {home, home + "/Documents", home + "/Library", home + "/Library/Caches",
                                      home + "/Library/Preferences", home + "/tmp"})
        EXPECT_EQ(modeOf(folder), 0700u) << folder;

    // A home that exists keeps its mode.
    const std::string chosen = kqx::testing::sandboxHome() + "/chosen";
    ASSERT_TRUE(fs::create_directory(chosen));
    ::chmod(chosen.c_str(), 0750);
    setenv("KQX_HOME", chosen.c_str(), 1);
    EXPECT_EQ(paths::caches(), chosen + "/Library/Caches");
    EXPECT_EQ(modeOf(chosen), 0750u);
    // Only the existing home keeps its mode; a folder created inside it is still private.
    EXPECT_EQ(modeOf(chosen + "/Library/Caches"), 0700u);
    setenv("KQX_HOME", kqx::testing::sandboxHome().c_str(), 1);
}

TEST(Files, AtomicWriteReplacesWholeFilesWithTheAskedMode) {
    const std::string path = files::join(paths::documents(), "note.txt");
    ASSERT_TRUE(files::writeAtomically(path, "first"));
    EXPECT_EQ(modeOf(path), 0644u);
    // The length of 12 counts the zero byte in the middle, 6 + 1 + 5, so the write must not stop
    // there.
    ASSERT_TRUE(files::writeAtomically(path, std::string("second\0bytes", 12), /*ownerOnly=*/true));
    EXPECT_EQ(files::read(path), std::string("second\0bytes", 12));
    EXPECT_EQ(modeOf(path), 0600u);
    // A cache's write, unsynced, replaces the whole file the same way.
    ASSERT_TRUE(files::writeAtomicallyUnsynced(path, "third"));
    EXPECT_EQ(files::read(path), "third");
    // The mode comes from the latest write and not from the file it replaces, so 0600 does not
    // survive a write that leaves out ownerOnly.
    EXPECT_EQ(modeOf(path), 0644u);
    // No temporary file is left beside it.
    EXPECT_EQ(files::list(paths::documents()), std::vector<std::string>{"note.txt"});
}

TEST(Files, FailedWritesReportFailureAndLeaveNothing) {
    // Missing parent folders are not created by a write; createDirectories has to come first.
    EXPECT_FALSE(files::writeAtomically(files::join(paths::documents(), "missing/x.txt"), "data"));
    EXPECT_FALSE(files::writeAtomically(paths::documents() + "/", "data"));
    EXPECT_FALSE(files::writeAtomicallyUnsynced(files::join(paths::documents(), "missing/x.txt"), "data"));
    EXPECT_FALSE(files::append(files::join(paths::documents(), "missing/x.log"), "data"));
    // A failed write must also clear away any temporary file and must not create the missing
    // folder.
    EXPECT_TRUE(files::list(paths::documents()).empty());
    EXPECT_EQ(files::read(files::join(paths::documents(), "absent")), std::nullopt);
    EXPECT_EQ(files::read(paths::documents()), std::nullopt);  // a folder is no file
}

TEST(Files, AppendCreatesThenExtends) {
    const std::string path = files::join(paths::caches(), "log.txt");
    ASSERT_TRUE(files::append(path, "a"));
    ASSERT_TRUE(files::append(path, "bc"));
    EXPECT_EQ(files::read(path), "abc");
    EXPECT_TRUE(files::excludeFromBackup(path));
    // Marking does not create the file, so a missing path reports failure.
    EXPECT_FALSE(files::excludeFromBackup(path + ".missing"));
}

TEST(Files, ExcludedFromBackupMarkStaysOnTheFileAndFolder) {
    const std::string folder = files::join(paths::documents(), "cache");
    const std::string path = files::join(folder, "picture.jpg");
    ASSERT_TRUE(files::createDirectories(folder));
    ASSERT_TRUE(files::writeAtomically(path, "jpeg"));
    EXPECT_FALSE(files::isExcludedFromBackup(path));
    ASSERT_TRUE(files::excludeFromBackup(path));
    ASSERT_TRUE(files::excludeFromBackup(folder));
    // The calls above may report success where the mark cannot be stored, so only reading it back
    // shows whether the rest of the test makes sense.
    if (!files::isExcludedFromBackup(path)) GTEST_SKIP() << "this file system keeps no extended attributes";
    EXPECT_TRUE(files::isExcludedFromBackup(folder));
    EXPECT_TRUE(files::append(path, " more"));
    EXPECT_TRUE(files::isExcludedFromBackup(path));  // changing the file keeps the mark
    EXPECT_FALSE(files::isExcludedFromBackup(path + ".missing"));
    EXPECT_FALSE(files::excludeFromBackup(path + ".missing"));
}

TEST(Files, FolderSizeCountAndRemoval) {
    const std::string root = files::join(paths::caches(), "images");
    ASSERT_TRUE(files::createDirectories(root + "/a/b"));
    ASSERT_TRUE(files::writeAtomically(root + "/one", "12345"));
    ASSERT_TRUE(files::writeAtomically(root + "/a/b/two", "123"));
    // 5 bytes plus 3 bytes from two levels further down. Folders add neither size nor count.
    EXPECT_EQ(files::folderSize(root), 8u);
    EXPECT_EQ(files::folderFileCount(root), 2u);
    // Lists direct children only, folders included and in sorted order; "two" lies deeper and does
    // not appear.
    EXPECT_EQ(files::list(root), (std::vector<std::string>{"a", "one"}));

    EXPECT_TRUE(files::remove(root + "/one"));
    EXPECT_FALSE(files::remove(root + "/one"));  // nothing left to remove
    // Takes the nested folders and their file along, with no need to empty them first.
    EXPECT_TRUE(files::remove(root));
    EXPECT_FALSE(files::exists(root));
    // A missing folder measures 0 and lists nothing, the same as an empty one.
    EXPECT_EQ(files::folderSize(root), 0u);
    EXPECT_EQ(files::folderFileCount(root), 0u);
    EXPECT_TRUE(files::list(root).empty());
}

TEST(Files, RemovalOfALinkKeepsItsTarget) {
    const std::string target = files::join(paths::documents(), "keep");
    ASSERT_TRUE(files::createDirectories(target));
    ASSERT_TRUE(files::writeAtomically(target + "/file", "x"));
    const std::string link = files::join(paths::caches(), "link");
    // The link sits in the caches while its target holds a file elsewhere, so following it would
    // show in the count and, on removal, destroy that file.
    fs::create_directory_symlink(target, link);
    EXPECT_EQ(files::folderFileCount(paths::caches()), 0u);  // links are not followed
    EXPECT_TRUE(files::remove(link));
    EXPECT_TRUE(files::exists(target + "/file"));
}

TEST(Files, BackgroundRemovalReportsOnTheMainThread) {
    const std::string folder = files::join(paths::caches(), "history");
    ASSERT_TRUE(files::createDirectories(folder));
    ASSERT_TRUE(files::writeAtomically(folder + "/entry", "x"));
    std::atomic<bool> done = false;
    // A plain bool is enough: it is written before the atomic flag is set and read only after that
    // flag has been seen.
    bool onMain = false;
    files::removeInBackground(folder, [&] {
        onMain = RunLoop::isMainThread();
        done = true;
    });
    ASSERT_TRUE(kqx::testing::waitFor([&] { return done.load(); }));
    EXPECT_TRUE(onMain);
    EXPECT_FALSE(files::exists(folder));

    std::atomic<bool> emptyDone = false;
    files::removeInBackground(folder, nullptr);  // no completion and nothing to remove
    // The completion runs even when the folder is already gone, so a caller waiting for it does
    // not hang.
    files::removeInBackground(folder, [&] { emptyDone = true; });
    EXPECT_TRUE(kqx::testing::waitFor([&] { return emptyDone.load(); }));
}

TEST(Files, JoinPutsExactlyOneSeparator) {
    // Two separators meeting collapse into one, and an empty part adds none: "" and "y" give the
    // relative "y", not "/y".
    struct Case {
        const char* a;
        const char* b;
        const char* expected;
    } cases[] = {
        {"/x", "y", "/x/y"},   {"/x/", "y", "/x/y"}, {"/x", "/y", "/x/y"},
        {"/x/", "/y", "/x/y"}, {"", "y", "y"},       {"/x", "", "/x"},
    };
    for (const auto& c : cases) EXPECT_EQ(files::join(c.a, c.b), c.expected) << c.a << " + " << c.b;
}
