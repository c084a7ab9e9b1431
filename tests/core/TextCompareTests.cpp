/*
 * Checks the order localizedStandardCompare gives, first with a table of pairs and their expected
 * signs, then from four threads at once. The threads only count wrong answers, and the counts are
 * checked after every thread has been joined.
 */
#include "Foundation/TextCompare.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(TextCompare, FileManagerOrder)
{
    const struct
    {
        const char *a;
        const char *b;
        int sign;
    } cases[] = {
        {"file2", "file10", -1}, {"apple", "Banana", -1}, {"Apple", "banana", -1}, {"file10", "file9", 1},
        {"Report", "report", 0}, {"a", "a", 0},           {"", "a", -1},           {"img 2.png", "img 12.png", -1},
    };
    for (const auto &c : cases) {
        const int result = localizedStandardCompare(QString::fromUtf8(c.a), QString::fromUtf8(c.b));
        // Only the sign is compared, so the size of the result does not matter: for -7 this gives
        // 0 - 1 = -1.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(TextCompare, WorksOnSeveralThreadsAtOnce)
{
    // One counter for each thread, sized before the first thread starts: no two threads write the
    // same element and the vector never reallocates, so no lock is needed.
    std::vector<int> failures(4, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < failures.size(); ++t) {
        threads.emplace_back([&failures, t] {
            for (int i = 0; i < 500; ++i) {
                if (localizedStandardCompare(QStringLiteral("file%1").arg(i), QStringLiteral("file%1").arg(i + 10))
                    >= 0)
                    ++failures[t];
                if (localizedStandardCompare(QStringLiteral("apple"), QStringLiteral("Banana")) >= 0)
                    ++failures[t];
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    for (size_t t = 0; t < failures.size(); ++t)
        EXPECT_EQ(failures[t], 0) << "thread " << t;
}
