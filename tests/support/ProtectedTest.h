#pragma once

// For a test in a program that does not re-run itself from a protected place (see
// DaemonTestMain.cpp) but names its own process as a daemon's trusted client.

#include "support/OwnProcess.h"
#include "support/ProtectedFolder.h"

#include <gtest/gtest.h>

namespace ProtectedFolder {

// Runs the current test alone from a protected copy of this program when this program does
// not lie in a protected place, and answers that run's exit status; nothing when the test can
// go on here.
inline std::optional<int> rerunCurrentTest()
{
    const std::string test = TestRerun::currentTestName();
    if (test.empty())
        return std::nullopt;
    return rerunTestFromProtectedCopy(test);
}

} // namespace ProtectedFolder

// Ends the test with the result of its run from a protected copy, when one was needed.
#define RUN_FROM_PROTECTED_PLACE()                                                                                     \
    END_WITH_RERUN(ProtectedFolder::rerunCurrentTest(), "in its run from a protected copy")
