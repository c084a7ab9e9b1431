/*
 * Checks what is read from an Xcode archive folder: application name, version, build and bundle
 * identifier. Each test writes an archive into a temporary folder, with or without a property
 * list, reads it back and compares the details. The name comes from the application path in the
 * property list where that gives one, and otherwise from the archive folder's own name up to the
 * date.
 */
#include "Services/XcodeArchive.h"

#include "support/EngineFixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using EngineFixtures::writeXcodeArchive;
using EngineFixtures::xcodeInfoPlist;

TEST(XcodeArchiveTests, ReadsNameVersionBuildAndIdentifierFromApplicationProperties)
{
    QTemporaryDir dir;
    // The name is the last element of the application path without its ending, so
    // "Applications/Foo.app" gives "Foo".
    const QString archive =
        writeXcodeArchive(dir.filePath(QStringLiteral("Foo 2024-03-05 09.12.33.xcarchive")),
                          xcodeInfoPlist(QStringLiteral("Applications/Foo.app"), QStringLiteral("1.2"),
                                         QStringLiteral("45"), QStringLiteral("com.example.foo")));
    const auto details = XcodeArchive::read(archive);
    ASSERT_TRUE(details);
    EXPECT_EQ(*details, (XcodeArchive::Details{QStringLiteral("Foo"), QStringLiteral("1.2"), QStringLiteral("45"),
                                               QStringLiteral("com.example.foo")}));
    EXPECT_EQ(details->title(), QStringLiteral("Foo 1.2"));

    // The folder is called "Other" but the application path says "Bar". The result "Bar" shows
    // that the path goes before the folder name.
    const QString noVersion = writeXcodeArchive(dir.filePath(QStringLiteral("Other.xcarchive")),
                                                xcodeInfoPlist(QStringLiteral("Applications/Bar.app"), std::nullopt,
                                                               QStringLiteral("7"), std::nullopt));
    const auto bar = XcodeArchive::read(noVersion);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->appName, QStringLiteral("Bar"));
    EXPECT_EQ(bar->version, std::nullopt);
    // The build number, 7 here, is not used in the title, so without a version the title is the
    // name alone.
    EXPECT_EQ(bar->title(), QStringLiteral("Bar"));
    // An empty version counts like a missing one, so no space is left hanging after the name.
    EXPECT_EQ((XcodeArchive::Details{QStringLiteral("Baz"), QString(), std::nullopt, std::nullopt}).title(),
              QStringLiteral("Baz"));
}

TEST(XcodeArchiveTests, FallsBackToTheArchiveFolderName)
{
    QTemporaryDir dir;
    struct Case
    {
        const char *folder;
        std::optional<QByteArray> plist;
        // No value means that read() is expected to return nothing at all, not details with an
        // empty name.
        std::optional<QString> expectedName;
    };
    const QByteArray arrayPlist =
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>x</string></array></plist>";
    const Case cases[] = {
        // No property list: the name before the date.
        {"Foo 2024-03-05 09.12.33.xcarchive", std::nullopt, QStringLiteral("Foo")},
        {"Foo\t 2024-3-5 rest.xcarchive", std::nullopt, QStringLiteral("Foo")},
        // No white space before the date: the whole name.
        {"2024-03-05.xcarchive", std::nullopt, QStringLiteral("2024-03-05")},
        // Nothing before the date: no details at all.
        {" 2024-03-05 later.xcarchive", std::nullopt, std::nullopt},
        // A top-level array counts as a missing file; so does a malformed one.
        {"Arr 2024-01-01.xcarchive", arrayPlist, QStringLiteral("Arr")},
        {"Bad 2024-01-01.xcarchive", QByteArray("not a plist"), QStringLiteral("Bad")},
        // An application path of ".app" alone gives an empty name.
        {"Dot 2024-01-01.xcarchive",
         xcodeInfoPlist(QStringLiteral("Applications/.app"), QStringLiteral("3"), std::nullopt, std::nullopt),
         QStringLiteral("Dot")},
        // No application path at all.
        {"NoPath 2024-01-01.xcarchive", xcodeInfoPlist(std::nullopt, QStringLiteral("3"), std::nullopt, std::nullopt),
         QStringLiteral("NoPath")},
    };
    for (const Case &c : cases) {
        // All rows write into the same temporary folder, so each needs a folder name of its own.
        const QString archive = writeXcodeArchive(dir.filePath(QString::fromUtf8(c.folder)), c.plist);
        const auto details = XcodeArchive::read(archive);
        // Has to come before the checks below, which dereference both the details and the expected
        // name.
        if (!c.expectedName) {
            EXPECT_FALSE(details) << c.folder;
            continue;
        }
        ASSERT_TRUE(details) << c.folder;
        EXPECT_EQ(details->appName, *c.expectedName) << c.folder;
        // These are the rows without a usable dictionary, where the folder name is the only source
        // and the other fields must stay unset. The rows for "Dot" and "NoPath" are left out
        // because their property lists do supply a version.
        if (!c.plist || c.plist == arrayPlist || *c.plist == "not a plist") {
            EXPECT_EQ(details->version, std::nullopt) << c.folder;
            EXPECT_EQ(details->build, std::nullopt) << c.folder;
            EXPECT_EQ(details->bundleIdentifier, std::nullopt) << c.folder;
        }
    }

    // With a usable property list the version is kept even when the name comes from the folder.
    const auto dot = XcodeArchive::read(dir.filePath(QStringLiteral("Dot 2024-01-01.xcarchive")));
    // Reads the archive that the loop above wrote for the "Dot" row, so that row's folder name and
    // this one must stay the same.
    ASSERT_TRUE(dot);
    EXPECT_EQ(dot->title(), QStringLiteral("Dot 3"));
}

TEST(XcodeArchiveTests, ValuesOfTheWrongTypeCountAsAbsent)
{
    QTemporaryDir dir;
    // The version appears twice: as a string at the top level, where it does not belong, and as an
    // integer inside ApplicationProperties, where a string is needed. Neither may be taken.
    const QByteArray plist = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                             "<key>CFBundleShortVersionString</key><string>9.9</string>"
                             "<key>ApplicationProperties</key><dict>"
                             "<key>ApplicationPath</key><string>Applications/Typed.app</string>"
                             "<key>CFBundleShortVersionString</key><integer>2</integer>"
                             "<key>CFBundleVersion</key><string>12</string>"
                             "</dict></dict></plist>";
    const auto details = XcodeArchive::read(writeXcodeArchive(dir.filePath(QStringLiteral("T.xcarchive")), plist));
    ASSERT_TRUE(details);
    // The folder is called "T", so "Typed" can only come from the application path. A version of
    // the wrong type does not spoil the other values.
    EXPECT_EQ(details->appName, QStringLiteral("Typed"));
    EXPECT_EQ(details->version, std::nullopt); // an integer, and the top-level key is never read
    EXPECT_EQ(details->build, QStringLiteral("12"));
}
