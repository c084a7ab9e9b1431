/*
 * Pins the results of the path text functions with fixed inputs, none of which has to exist on
 * disk.
 */
#include "Platform/Paths.h"

#include <gtest/gtest.h>

// `..` removes the component before it. At the root there is nothing to remove, so `/..` gives
// `/`, while a relative path keeps what is left over: `a/../..` gives `..`.
TEST(Paths, StandardizeIsLexical)
{
    const struct
    {
        const char *in;
        const char *out;
    } cases[] = {
        {"/", "/"},
        {"/a/b/", "/a/b"},
        {"/a//b", "/a/b"},
        {"/a/./b", "/a/b"},
        {"/a/b/..", "/a"},
        {"/a/b/../c", "/a/c"},
        {"/..", "/"},
        {"/../a", "/a"},
        {"/a/Caches/Foo/../Bar", "/a/Caches/Bar"},
        {"a/../..", ".."},
        {"a/./b/", "a/b"},
        {".", "."},
        {"", ""},
        {"/does/not/exist/../x", "/does/not/x"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Paths::standardize(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(Paths, Containment)
{
    EXPECT_TRUE(Paths::isSameOrInside("/a/b", "/a/b"));
    EXPECT_TRUE(Paths::isSameOrInside("/a/b/c", "/a/b"));
    // `/a/bc` begins with the characters of `/a/b` but is its sibling; a plain prefix comparison
    // would accept it.
    EXPECT_FALSE(Paths::isSameOrInside("/a/bc", "/a/b"));
    EXPECT_FALSE(Paths::isStrictlyInside("/a/b", "/a/b"));
    EXPECT_TRUE(Paths::isStrictlyInside("/a", "/"));
    EXPECT_FALSE(Paths::isStrictlyInside("/", "/"));
}

TEST(Paths, Components)
{
    EXPECT_EQ(Paths::lastComponent("/a/b.mov"), "b.mov");
    EXPECT_EQ(Paths::lastComponent("/"), "");
    EXPECT_EQ(Paths::parent("/a/b.mov"), "/a");
    EXPECT_EQ(Paths::parent("/a"), "/");
    EXPECT_EQ(Paths::join("/a/", "/b"), "/a/b");
    EXPECT_EQ(Paths::join("/a", "b/c"), "/a/b/c");
}
