/*
 * Checks that sideBySide runs its first callable on another thread and its second on the calling
 * one, answering both results in that order. A throw in the first reaches the caller only after
 * the second has run.
 */
#include "platform/sidebyside.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

namespace lyrio::test {
namespace {

TEST(SideBySide, AnswersBothResultsInTheirOrderFromTwoThreads)
{
    // Records which thread ran the first callable, to compare with the caller's.
    std::thread::id elsewhereThread;
    const auto [elsewhere, here] = sideBySide(
        [&] {
            elsewhereThread = std::this_thread::get_id();
            return std::string("first half");
        },
        [] { return 2; });
    EXPECT_EQ(elsewhere, "first half");
    EXPECT_EQ(here, 2);
    EXPECT_NE(elsewhereThread, std::this_thread::get_id());
}

TEST(SideBySide, AFailureElsewhereReachesTheCallerOnceBothHaveEnded)
{
    std::atomic<bool> hereRan = false;
    EXPECT_THROW(sideBySide([]() -> void { throw std::runtime_error("bad half"); }, [&] { hereRan = true; }),
                 std::runtime_error);
    EXPECT_TRUE(hereRan);
}

} // namespace
} // namespace lyrio::test
