#pragma once

// For a test in a program that does not re-run itself from a protected place (see
// DaemonTestMain.cpp) but names its own process as a daemon's trusted client.

#include "support/ProtectedFolder.h"

#include <gtest/gtest.h>

namespace ProtectedFolder {

// Runs the current test alone from a protected copy of this program when this program does
// not lie in a protected place, and answers that run's exit status; nothing when the test can
// go on here.
inline std::optional<int> rerunCurrentTest()
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!test)
        return std::nullopt;
    return rerunTestFromProtectedCopy(std::string(test->test_suite_name()) + "." + test->name());
}

} // namespace ProtectedFolder

// Ends the test with the result of its run from a protected copy, when one was needed.
#define RUN_FROM_PROTECTED_PLACE()                                                                                     \
    do {                                                                                                               \
        if (const auto protectedRun = ProtectedFolder::rerunCurrentTest()) {                                           \
            ASSERT_EQ(*protectedRun, 0) << "the test failed, or did not run, in its run from a protected copy";        \
            return;                                                                                                    \
        }                                                                                                              \
    } while (false)
