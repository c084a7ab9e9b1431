/*
 * Loads shared libraries at run time through LazyFunctions and checks that a table of function
 * pointers is either complete or null with an error text saying why. libm stands for a library
 * that is there, an invented soname for one that is not. The two resolve functions are passed in
 * as the fill step that looks up each pointer, and they count their runs in a shared counter which
 * the thread test resets and then reads. The last test asks the same of the LibCrypto and
 * LibSqlite tables, first with their real libraries and then with libm in their place.
 */
#include "Platform/LazyLibrary.h"

#include "Platform/LibCrypto.h"
#include "Platform/LibSqlite.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <latch>
#include <thread>
#include <vector>

namespace {

// Functions of libm, which every system has; typed by hand since <cmath> overloads them.
struct MathFunctions
{
    double (*cos)(double);
    double (*sqrt)(double);
    double (*missing)(double);
};

// Atomic because whichever thread gets there first runs the fill. Other tests' fills add to it
// too, so a test must set it to zero before relying on it.
std::atomic<int> fills{0};

void resolveMath(LazyLibrary::Resolver &resolve, MathFunctions &functions)
{
    ++fills;
    LAZY_LIBRARY_RESOLVE(resolve, functions, cos);
    LAZY_LIBRARY_RESOLVE(resolve, functions, sqrt);
}

void resolveMathAndMissing(LazyLibrary::Resolver &resolve, MathFunctions &functions)
{
    resolveMath(resolve, functions);
    // Both lookups fail into the same pointer, which is enough because the error reports names,
    // not members. Two of them show that resolving goes on after the first failure and that the
    // names are joined with a comma.
    resolve(functions.missing, "corvane_no_such_function");
    resolve(functions.missing, "corvane_no_such_function_either");
}

} // namespace

TEST(LazyLibrary, TablesAreWholeOrUnusableWithTheReason)
{
    struct Case
    {
        const char *name;
        const char *soname;
        LazyFunctions<MathFunctions>::Fill fill;
        QString error; // empty: the table is usable
    };
    const Case cases[] = {
        {"every function there", "libm.so.6", resolveMath, {}},
        {"no such library", "libcorvane-missing.so.0", resolveMath,
         QStringLiteral("cannot load libcorvane-missing.so.0: ")},
        {"functions missing", "libm.so.6", resolveMathAndMissing,
         QStringLiteral("libm.so.6 lacks corvane_no_such_function, corvane_no_such_function_either")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LazyFunctions<MathFunctions> library(c.soname, c.fill);
        const MathFunctions *const table = library.get();
        if (c.error.isEmpty()) {
            // Fatal, since the lines below call through the table.
            ASSERT_NE(table, nullptr) << library.errorString().toStdString();
            EXPECT_EQ(table->cos(0.0), 1.0);
            EXPECT_EQ(table->sqrt(16.0), 4.0);
            EXPECT_EQ(library.errorString(), QString());
        } else {
            EXPECT_EQ(table, nullptr);
            // Only the start is compared: after "cannot load ...: " comes the loader's own text.
            EXPECT_TRUE(library.errorString().startsWith(c.error)) << library.errorString().toStdString();
        }
        // Every later use gives the first answer.
        EXPECT_EQ(library.get(), table);
    }
    // The loader's own words say why a library did not load.
    LazyFunctions<MathFunctions> missing("libcorvane-missing.so.0", resolveMath);
    // Nothing has called get() on this object, so errorString() has to attempt the load itself.
    EXPECT_TRUE(missing.errorString().contains(QLatin1String("No such file"))) << missing.errorString().toStdString();
}

TEST(LazyLibrary, FirstUseFromManyThreadsOpensOnce)
{
    constexpr int threadCount = 16;
    for (const char *soname : {"libm.so.6", "libcorvane-missing.so.0"}) {
        SCOPED_TRACE(soname);
        fills = 0;
        LazyFunctions<MathFunctions> library(soname, resolveMath);
        // Holds every thread until the sixteenth arrives, so that the first get() calls fall close
        // together.
        std::latch start(threadCount);
        // Sized up front and written by each thread only at its own index, so neither vector needs
        // a lock.
        std::vector<const MathFunctions *> seen(threadCount, nullptr);
        std::vector<double> roots(threadCount, 0.0);
        {
            // The jthreads join when this block ends, so the checks below read finished results.
            std::vector<std::jthread> threads;
            for (int k = 0; k < threadCount; ++k) {
                threads.emplace_back([&, k] {
                    start.arrive_and_wait();
                    seen[std::size_t(k)] = library.get();
                    if (seen[std::size_t(k)])
                        roots[std::size_t(k)] = seen[std::size_t(k)]->sqrt(double(k * k));
                });
            }
        }
        const bool opens = QByteArray(soname) == "libm.so.6";
        // The fill runs only once a library is open, so the one that cannot load leaves the count
        // at 0.
        EXPECT_EQ(fills.load(), opens ? 1 : 0);
        for (int k = 0; k < threadCount; ++k) {
            EXPECT_EQ(seen[std::size_t(k)], seen[0]) << k;
            if (opens) {
                // Exact comparison works because the inputs are perfect squares: thread 15 takes
                // the root of 225 and gets 15.
                EXPECT_EQ(roots[std::size_t(k)], double(k)) << k;
            }
        }
        EXPECT_EQ(seen[0] != nullptr, opens);
    }
}

TEST(LazyLibrary, CryptoAndSqliteTablesResolveCompletely)
{
    const LibCrypto *const crypto = LibCrypto::get();
    ASSERT_NE(crypto, nullptr) << LibCrypto::errorString().toStdString();
    EXPECT_NE(crypto->EVP_sha256(), nullptr);
    const LibSqlite *const sqlite = LibSqlite::get();
    ASSERT_NE(sqlite, nullptr) << LibSqlite::errorString().toStdString();

    // The same tables from a library that has none of their functions are unusable, each
    // naming its first function.
    LazyFunctions<LibCrypto> notCrypto("libm.so.6", &LibCrypto::resolve);
    EXPECT_EQ(notCrypto.get(), nullptr);
    EXPECT_TRUE(notCrypto.errorString().startsWith(QLatin1String("libm.so.6 lacks EVP_MD_fetch, EVP_sha256, ")));
    LazyFunctions<LibSqlite> notSqlite("libm.so.6", &LibSqlite::resolve);
    EXPECT_EQ(notSqlite.get(), nullptr);
    EXPECT_TRUE(notSqlite.errorString().startsWith(QLatin1String("libm.so.6 lacks sqlite3_open_v2, ")));
}
