/*
 * Checks how expandPathPattern turns a pattern with "~" and "*" into a list of absolute paths, and
 * how pathPatternComponentMatches tests one component of a pattern against one name. The first
 * tests are tables over plain text and need no disk. The later ones build a temporary home, run
 * the expansion over it and compare the whole result, with its order where that matters. Raw file
 * names pass through NativePath::encode and decode, so the tests on odd names compare bytes
 * instead of displayed text.
 */
#include "Services/PathPattern.h"

#include "support/ByteNames.h"
#include "support/EngineFixtures.h"

#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using EngineFixtures::makeFolder;
using EngineFixtures::writeFile;

namespace {

// Used for failure messages: the whole list on one line, as a std::string that a gtest message can
// stream.
std::string joined(const QStringList &list)
{
    return list.join(QStringLiteral(" | ")).toStdString();
}

} // namespace

// A pattern without a wildcard yields exactly one path, worked out from the text: the home used
// here does not exist, and a result is still expected.
TEST(PathPatternTests, LiteralPatternsFollowTheGrammarWithoutTouchingTheDisk)
{
    const QString home = QStringLiteral("/nonexistent/home/user");
    struct Case
    {
        const char *pattern;
        QString expected;
    };
    // "~" stands for the home folder only when it is the whole first component, so "~foo" becomes
    // "/~foo" and the "~" in "/a/~/b" stays. Empty components vanish: "//a//b/" gives "/a/b", and
    // "" leaves just "/". The components "." and ".." are kept as written, so a caller must not
    // take the result for a normalised path.
    const Case cases[] = {
        {"~", home},
        {"~/Library/Caches", home + QStringLiteral("/Library/Caches")},
        {"Library/Caches", QStringLiteral("/Library/Caches")},
        {"~foo", QStringLiteral("/~foo")},
        {"", QStringLiteral("/")},
        {"/", QStringLiteral("/")},
        {"//a//b/", QStringLiteral("/a/b")},
        {"/a/~/b", QStringLiteral("/a/~/b")},
        {"~/a/../b/./c", home + QStringLiteral("/a/../b/./c")},
        {"~/", home},
    };
    for (const Case &c : cases)
        EXPECT_EQ(expandPathPattern(QString::fromUtf8(c.pattern), home), QStringList{c.expected}) << c.pattern;

    // A home given with a trailing or doubled slash is cut into components like the rest.
    EXPECT_EQ(expandPathPattern(QStringLiteral("~/x"), QStringLiteral("/h//u/")),
              QStringList{QStringLiteral("/h/u/x")});
}

TEST(PathPatternTests, WildcardComponentsMatchWholeNamesCaseSensitively)
{
    struct Case
    {
        const char *component;
        const char *name;
        bool matches;
    };
    // "*" covers any run of characters, the empty one included, which is why "*.log" matches
    // ".log". The pattern must use up the whole name: "a.log.1" fails on its tail. In "a*b*c"
    // against "aXXbYYc" the stars take "XX" and "YY", while "acb" has no "c" left after its "b".
    // Characters with a meaning in regular expressions or globs, such as "+", "(" and "[x]", match
    // only themselves.
    const Case cases[] = {
        {"com.example.*", "com.example.app", true},
        {"com.example.*", "com.example.", true},
        {"com.example.*", "com_example.app", false},
        {"com.example.*", "Com.example.app", false},
        {"com.example.*", "xcom.example.app", false},
        {"*.log", ".log", true},
        {"*.log", "a.log", true},
        {"*.log", "a.log.1", false},
        {"*", "anything at all", true},
        {"*", ".hidden", true},
        {"a*b*c", "abc", true},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "acb", false},
        {"http*", "http-v2", true},
        {"a+b(*", "a+b(c", true},
        {"a+b(*", "aab(c", false},
        {"[x]*", "[x]y", true},
        {"[x]*", "xy", false},
        {"缓存*", "缓存文件", true},
        // Line breaks are characters of a name like any other.
        {"*.log", "a.log\n", false},
        {"*.log", "a\n.log", true},
        {"*", "\n", true},
        {"*", "a\nb", true},
        {"a*", "a\r\n", true},
        {"app", "app\n", false},
        {"com.*.app", "com.x\ny.app", true},
        {"com.*.app", "com.x.app\n", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(pathPatternComponentMatches(QString::fromUtf8(c.component), QString::fromUtf8(c.name)), c.matches)
            << c.component << " vs " << c.name;
    }
}

// A name that is not UTF-8 is matched by its bytes: a byte is never the "\xNN" it is shown as.
TEST(PathPatternTests, WildcardsMatchTheBytesOfANameThatIsNotUtf8)
{
    struct Case
    {
        const char *component;
        QByteArray name;
        bool matches;
    };
    // Names are byte arrays because several of them are not valid UTF-8. The component in "*\\xe9"
    // ends in four characters, a backslash and "xe9", whereas the name ends in the single byte
    // 0xE9, so they differ. In "a*z" the star simply spans the two 0x80 bytes.
    const Case cases[] = {
        {"*b", "\xbb", false}, // shown "\xbb"
        {"*cache*",
         "\xca"
         "che.dat",
         false},                      // shown "\xcache.dat"
        {"*\\xe9", "caf\xe9", false}, // the escape written out is no byte
        {"caf*", "caf\xe9", true},
        {"*\xc3\xa9", "caf\xe9", false}, // "é" in UTF-8 is two other bytes
        {"*.png", "caf\xe9.png", true},
        {"*", "\xff\xfe", true},
        {"a*z", "a\x80\x80z", true},
        {"a*z", "a\x80\x80", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(pathPatternComponentMatches(QString::fromUtf8(c.component), NativePath::decode(c.name)), c.matches)
            << c.component << " vs " << c.name.toHex().constData();
    }

    QTemporaryDir dir;
    const QByteArray caches = NativePath::encode(dir.path()) + "/.cache";
    makeFolder(NativePath::decode(caches));
    // Declared after dir, so it is destroyed first, while the temporary folder still exists.
    const ByteNames::RemovedAtEnd removed{NativePath::decode(caches)};
    // The first literal is split because a hex escape takes every hex digit that follows it:
    // written in one piece, the "c" of "che" would become part of the escape.
    for (const QByteArray &name : {QByteArray("\xca"
                                              "che.dat"),
                                   QByteArray("old-cache"), QByteArray("\xbb")}) {
        // The raw system call puts exactly these bytes on the disk. O_EXCL makes the call fail if
        // the name is already there, so two names that fell together would show up here.
        const int fd = ::open((caches + '/' + name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0) << name.toHex().constData();
        ::close(fd);
    }
    // Only "old-cache" holds the bytes of "cache". The first file holds just "che", although its
    // displayed form reads "\xcache.dat".
    EXPECT_EQ(expandPathPattern(QStringLiteral("~/.cache/*cache*"), dir.path()),
              QStringList{NativePath::decode(caches + "/old-cache")});
    // The displayed form "\xbb" ends in "b", but none of the three names ends in that byte.
    EXPECT_TRUE(expandPathPattern(QStringLiteral("~/.cache/*b"), dir.path()).isEmpty());
}

TEST(PathPatternTests, WildcardListsEveryEntrySortedLikeTheFileManager)
{
    QTemporaryDir dir;
    const QString home = dir.path();
    const QString caches = home + QStringLiteral("/Library/Caches");
    for (const char *name : {"Cache10", "Cache2", "Banana", "apple", ".hidden"})
        makeFolder(caches + QLatin1Char('/') + QLatin1String(name));
    writeFile(caches + QStringLiteral("/plain.file"));

    const QStringList all = expandPathPattern(QStringLiteral("~/Library/Caches/*"), home);
    // Five folders and one plain file: the star leaves out neither hidden entries nor files.
    ASSERT_EQ(all.size(), 6) << joined(all);
    EXPECT_TRUE(all.contains(caches + QStringLiteral("/.hidden")));
    EXPECT_TRUE(all.contains(caches + QStringLiteral("/plain.file")));
    // Digits compare as numbers, so 2 comes before 10, and letters compare without regard to case,
    // so "apple" precedes "Banana". A plain byte comparison would reverse both pairs.
    EXPECT_LT(all.indexOf(caches + QStringLiteral("/Cache2")), all.indexOf(caches + QStringLiteral("/Cache10")));
    EXPECT_LT(all.indexOf(caches + QStringLiteral("/apple")), all.indexOf(caches + QStringLiteral("/Banana")));
    EXPECT_LT(all.indexOf(caches + QStringLiteral("/Banana")), all.indexOf(caches + QStringLiteral("/Cache2")));

    EXPECT_EQ(expandPathPattern(QStringLiteral("~/Library/Caches/Cache*"), home),
              (QStringList{caches + QStringLiteral("/Cache2"), caches + QStringLiteral("/Cache10")}));

    // A missing folder, or a file in the place of a folder, yields nothing and no error.
    EXPECT_TRUE(expandPathPattern(QStringLiteral("~/Library/Missing/*"), home).isEmpty());
    EXPECT_TRUE(expandPathPattern(QStringLiteral("~/Library/Caches/plain.file/*"), home).isEmpty());
    // The first star matches all six entries, but none of them has a "deeper" folder to list for
    // the second.
    EXPECT_TRUE(expandPathPattern(QStringLiteral("~/Library/Caches/*/deeper/*"), home).isEmpty());
}

// Only the part up to the last wildcard is looked up on the disk. The components after it are
// appended unchecked, so a caller has to expect paths that do not exist.
TEST(PathPatternTests, ResultsAreDepthFirstAndLiteralTailsNeedNotExist)
{
    QTemporaryDir dir;
    const QString home = dir.path();
    const QString containers = home + QStringLiteral("/Library/Containers");
    // Created in the order b, a, c, so that the expected order can only come from sorting. Just
    // com.b.app has the full tail, yet all three appear in the result.
    makeFolder(containers + QStringLiteral("/com.b.app/Data/Library/Caches"));
    makeFolder(containers + QStringLiteral("/com.a.app/Data"));
    makeFolder(containers + QStringLiteral("/com.c.app"));

    EXPECT_EQ(expandPathPattern(QStringLiteral("~/Library/Containers/*/Data/Library/Caches"), home),
              (QStringList{containers + QStringLiteral("/com.a.app/Data/Library/Caches"),
                           containers + QStringLiteral("/com.b.app/Data/Library/Caches"),
                           containers + QStringLiteral("/com.c.app/Data/Library/Caches")}));

    // Two wildcard levels: every match below the first base before those below the second.
    makeFolder(home + QStringLiteral("/b/x2"));
    makeFolder(home + QStringLiteral("/b/x1"));
    makeFolder(home + QStringLiteral("/a/x3"));
    makeFolder(home + QStringLiteral("/a/y"));
    // Folders "a" and "b" both exist, so a bracket read as a character set would find them. Taken
    // literally, it matches nothing.
    EXPECT_EQ(expandPathPattern(QStringLiteral("~/[ab]*"), home), QStringList());
    // The pattern starts at "/" and has no "~", so the home argument plays no part. The first star
    // also matches "Library", which adds nothing because it holds no name starting with "x"; "a/y"
    // drops out in the same way.
    const QStringList nested = expandPathPattern(home + QStringLiteral("/*/x*"), QStringLiteral("/unused"));
    EXPECT_EQ(nested, (QStringList{home + QStringLiteral("/a/x3"), home + QStringLiteral("/b/x1"),
                                   home + QStringLiteral("/b/x2")}));
}

// Each name that holds U+FEFF's bytes comes back as its own item: none turns into the folder
// itself ("\xef\xbb\xbf" read as "") or into the plain name beside it.
TEST(PathPatternTests, WildcardKeepsNamesThatHoldAByteOrderMark)
{
    QTemporaryDir dir;
    const QString home = dir.path() + QStringLiteral("/home");
    const QByteArray app = NativePath::encode(home) + "/.cache/app";
    makeFolder(NativePath::decode(app));
    QSet<QByteArray> expected;
    for (const QByteArray &name : ByteNames::byteOrderMarkNames()) {
        const int fd = ::open((app + '/' + name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0) << name.toHex().constData();
        ::close(fd);
        expected << app + '/' + name;
    }

    const QStringList found = expandPathPattern(QStringLiteral("~/.cache/app/*"), home);
    QSet<QByteArray> bytes;
    for (const QString &path : found)
        bytes << NativePath::encode(path);
    // The list is counted before its set is compared, since a set would hide a path that was
    // returned twice.
    EXPECT_EQ(found.size(), expected.size()) << joined(found);
    EXPECT_EQ(ByteNames::hexList(bytes), ByteNames::hexList(expected));
    // A name made up of the mark alone, if decoded to an empty string, would come back as the
    // folder itself.
    EXPECT_FALSE(bytes.contains(app));
    EXPECT_EQ(expandPathPattern(QStringLiteral("~/.cache/app/*keep.txt"), home).size(), 3);
    ByteNames::removeTree(home);
}
