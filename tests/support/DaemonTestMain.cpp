#include "support/ProtectedFolder.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // The daemons admit this program as their client only from a protected place.
    if (const auto status = ProtectedFolder::rerunFromProtectedCopy(argv))
        return *status;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
