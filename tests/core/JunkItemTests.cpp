/*
 * Checks the texts and JSON forms of the junk enums, the equality of JunkItem and the conditions
 * under which a duplicate may be removed. The enum and equality tests need no files. The removal
 * tests share a fixture whose SetUp makes a temporary folder, derives a home path from it and only
 * then overrides the home folder, so that the items copyAt builds and isRemovableDuplicate refer
 * to the same home. They start from what copyAt fills in and vary the folder, the disk, the kind
 * or the related path.
 */
#include "Models/JunkItem.h"

#include "Platform/HomeFolder.h"
#include "support/ModelsFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

TEST(JunkCategory, StoredTextsAreExactAndCaseSensitive)
{
    EXPECT_EQ(fromRawValue<JunkCategory>(u"bigFile"), JunkCategory::bigFile);
    for (const char *text : {"BigFile", "bigfile", "BIGFILE", "", " bigFile"}) {
        EXPECT_EQ(fromRawValue<JunkCategory>(QString::fromUtf8(text)), std::nullopt) << text;
        EXPECT_EQ(enumFromJson<JunkCategory>(QJsonValue(QString::fromUtf8(text))), std::nullopt) << text;
    }
    // A JSON value that is not a string gives nullopt just as an unknown text does, so a reader
    // has one kind of failure to handle.
    EXPECT_EQ(enumFromJson<JunkCategory>(QJsonValue(5)), std::nullopt);
    EXPECT_EQ(enumFromJson<JunkCategory>(QJsonValue(QJsonValue::Null)), std::nullopt);
    EXPECT_EQ(enumFromJson<JunkCategory>(QJsonValue("log")), JunkCategory::log);
    EXPECT_EQ(enumToJson(JunkCategory::commandLine), QJsonValue("commandLine"));
    EXPECT_EQ(enumToJson(Risk::caution), QJsonValue("caution"));
    EXPECT_EQ(fromRawValue<ItemKind>(u"package"), ItemKind::package);
    EXPECT_EQ(fromRawValue<ItemKind>(u"Directory"), std::nullopt);
}

TEST(JunkCategory, CasesSymbolsAndTitles)
{
    const auto categories = allCases<JunkCategory>();
    // An assertion, so that a wrong count ends the test before front and back are read. Those two
    // pin only the ends of the order.
    ASSERT_EQ(categories.size(), 11u);
    EXPECT_EQ(categories.front(), JunkCategory::developer);
    EXPECT_EQ(categories.back(), JunkCategory::commandLine);
    const auto risks = allCases<Risk>();
    EXPECT_EQ((std::vector<Risk>(risks.begin(), risks.end())),
              (std::vector<Risk>{Risk::safe, Risk::caution, Risk::danger}));

    EXPECT_EQ(symbolName(JunkCategory::bigFile), "doc.zipper");
    EXPECT_EQ(symbolName(JunkCategory::log), "doc.text.magnifyingglass");
    EXPECT_EQ(symbolName(JunkCategory::trash), "trash");
    // The tests run without a table for the user's language or English entries.
    EXPECT_EQ(title(JunkCategory::cache), "应用缓存");
    EXPECT_EQ(title(Risk::danger), "谨慎");
}

TEST(JunkItem, EqualityCoversEveryFieldIncludingTheIdentifier)
{
    const JunkItem base = ModelsFixtures::item("/Users/u/Library/Caches/x", JunkCategory::cache, 10);
    const JunkItem copy = base;
    EXPECT_EQ(copy, base);
    EXPECT_EQ(qHash(copy), qHash(base));

    JunkItem other = base;
    other.id = QUuid::createUuid();
    EXPECT_NE(other, base);

    const std::function<void(JunkItem &)> edits[] = {
        [](JunkItem &i) { i.lastModified = QDateTime::fromSecsSinceEpoch(0, Qt::UTC); },
        [](JunkItem &i) { i.consequence = QString(); },
        [](JunkItem &i) { i.relatedPath = QString(); },
        [](JunkItem &i) { i.displayName = QString(); },
        [](JunkItem &i) { i.groupTitle = QString(); },
        [](JunkItem &i) { i.relatedCount = 1; },
    };
    for (size_t i = 0; i < std::size(edits); ++i) {
        // Each edit works on a fresh copy. If edits piled up on one item, a field left out of the
        // comparison would be hidden by an earlier change.
        JunkItem changed = base;
        edits[i](changed);
        EXPECT_NE(changed, base) << "edit " << i;
    }
}

// A fixture home with personal folders; the home override points the real home at it.
class RemovableDuplicate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The canonical path has the links in the temporary folder's own path resolved, so home
        // and item paths agree even where the system reaches its temporary folder through a link.
        m_home = QDir(m_dir.path()).canonicalPath() + "/home";
        m_override.emplace(m_home);
    }

    JunkItem copyAt(const QString &relative, bool create = true)
    {
        const QString path = m_home + "/" + relative;
        if (create)
            ModelsFixtures::writeFile(path, "x");
        JunkItem item = ModelsFixtures::item(path, JunkCategory::duplicate, 1);
        // The original is named but not written, so the cases that expect true also show that its
        // existence is not asked for.
        item.relatedPath = m_home + "/Downloads/original";
        item.relatedCount = 1;
        return item;
    }

    QTemporaryDir m_dir;
    QString m_home;
    std::optional<HomeFolder::ScopedOverride> m_override;
};

TEST_F(RemovableDuplicate, OnlyExistingFilesInPersonalFolders)
{
    // The personal folder has to be the first name below the home, in exact case:
    // Documents/sub/a.txt passes, Projects/Documents/a.txt and documents/a.txt do not. copyAt
    // writes each file, so a refusal comes from the place alone.
    const struct
    {
        const char *relative;
        bool removable;
    } cases[] = {
        {"Documents/sub/a.txt", true},
        {"Documents/a.txt", true},
        {"Desktop/a.txt", true},
        {"Movies/a.mov", true},
        {"Music/a.mp3", true},
        {"Pictures/deep/er/a.jpg", true},
        {"a.txt", false},
        {"Library/a.txt", false},
        {"Downloads/a.txt", false},
        {"documents/a.txt", false},
        {"Projects/Documents/a.txt", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(copyAt(QString::fromUtf8(c.relative)).isRemovableDuplicate(), c.removable) << c.relative;
}

TEST_F(RemovableDuplicate, PathIsStandardisedFirst)
{
    copyAt("Documents/a.txt");
    // No step of this test has created Library yet, so looking up the raw path would fail on
    // Linux. The answer is true only if the ".." is taken out of the text first.
    JunkItem item = copyAt("Library/../Documents/a.txt", false);
    EXPECT_TRUE(item.isRemovableDuplicate());
    item = copyAt("Documents/../Library/a.txt");
    EXPECT_FALSE(item.isRemovableDuplicate());
}

TEST_F(RemovableDuplicate, LinksMissingFilesAndOtherKindsAreNot)
{
    JunkItem missing = copyAt("Documents/gone.txt", false);
    EXPECT_FALSE(missing.isRemovableDuplicate());

    const JunkItem target = copyAt("Documents/target.txt");
    ASSERT_TRUE(QFile::link(target.url, m_home + "/Documents/link.txt"));
    EXPECT_FALSE(copyAt("Documents/link.txt", false).isRemovableDuplicate());

    JunkItem unrelated = copyAt("Documents/b.txt");
    unrelated.relatedPath.reset();
    EXPECT_FALSE(unrelated.isRemovableDuplicate());

    for (const ItemKind kind : {ItemKind::directory, ItemKind::package}) {
        // The disk holds a regular file here; only the kind field says otherwise, and that is
        // enough for a refusal.
        JunkItem folder = copyAt("Documents/c.txt");
        folder.kind = kind;
        EXPECT_FALSE(folder.isRemovableDuplicate()) << rawValue(kind).toStdString();
    }

    // The same layout under another home does not count.
    QTemporaryDir other;
    const QString outside = ModelsFixtures::writeFile(other.path() + "/Documents/a.txt", "x");
    JunkItem foreign = copyAt("Documents/a.txt");
    foreign.url = outside;
    EXPECT_FALSE(foreign.isRemovableDuplicate());
}
