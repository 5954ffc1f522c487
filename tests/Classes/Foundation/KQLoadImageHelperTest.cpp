/*
 * Checks that the image helper is one shared instance, whichever thread asks for it first, and
 * that its dictionary is emptied by the reset between tests.
 */
#include "Classes/Foundation/KQLoadImageHelper.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/base/Reset.h"

namespace {

TEST(KQLoadImageHelperTest, OneInstanceFromEveryThread) {
    // The vector has its full size from the start, so each thread writes its own slot without a
    // lock. Joining all threads before the comparison makes those writes visible here.
    std::vector<KQLoadImageHelper*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &KQLoadImageHelper::sharedHelper(); });
    for (auto& t : threads) t.join();
    for (auto* helper : seen) EXPECT_EQ(helper, &KQLoadImageHelper::sharedHelper());
}

TEST(KQLoadImageHelperTest, TheDictionaryStartsEmptyInEveryTest) {
    auto& dic = KQLoadImageHelper::sharedHelper().dic();
    EXPECT_TRUE(dic.empty());
    dic["key"] = 1;
    EXPECT_EQ(KQLoadImageHelper::sharedHelper().dic().size(), 1u);
    base::resetForTests();
    EXPECT_TRUE(KQLoadImageHelper::sharedHelper().dic().empty());
}

}  // namespace
