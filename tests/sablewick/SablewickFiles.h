/*
 * Writes, reads and looks up files by path, and captures identities for tests to compare.
 */
#pragma once

// Small file helpers shared by the daemon's tests.

#include "Sablewick/UserTrash.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

inline void writeAll(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string readAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline bool exists(const std::string &path)
{
    struct stat info
    { };
    // lstat does not follow links, so a dangling link counts as existing.
    return ::lstat(path.c_str(), &info) == 0;
}

inline UninstallIdentity identityOf(const std::string &path)
{
    const auto identity = UninstallIdentity::capture(path);
    EXPECT_TRUE(identity);
    // A failed EXPECT_TRUE lets the test run on, so a default identity is returned.
    return identity ? *identity : UninstallIdentity{};
}
