/*
 * Checks a key-value store kept in a JSON file: which types survive a reload, when changes reach
 * the disk, and what happens when the file is damaged or shared. Setters change the values in
 * memory at once, while the file is written later: on the next turn of the event loop, on
 * synchronize(), or when the store is destroyed. Most tests therefore force one of these three and
 * then read the path through a second store or as plain JSON. Each file lives in its own temporary
 * folder, so the tests share no state.
 */
#include "Platform/UserDefaults.h"
#include "support/EventDrain.h"
#include "support/FileWriteCounter.h"

#include <QCoreApplication>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(UserDefaults, ValuesKeepTheirTypesAcrossReload)
{
    QTemporaryDir dir;
    // The prefs folder is not created here, so the store has to make it before its first write.
    const QString path = dir.filePath("prefs/defaults.json");
    {
        // The inner scope matters: the store is destroyed at its end, which writes the values
        // before the second store loads the file.
        UserDefaults store(path);
        store.setInteger("i", 500);
        store.setBool("b", true);
        store.setObject("s", QStringLiteral("500"));
        store.setObject("d", 2.5);
        store.setObject("a", QStringList{"movies", "desktop"});
        store.setData("data", QByteArray("[{\"x\":1}]"));
    }
    UserDefaults reread(path);
    // JSON has a single kind of number, yet 500 must come back as a whole number and 2.5 as a
    // double, while the text "500" stays text.
    EXPECT_EQ(reread.object("i").typeId(), QMetaType::LongLong);
    EXPECT_EQ(reread.object("i").toLongLong(), 500);
    EXPECT_EQ(reread.object("b").typeId(), QMetaType::Bool);
    EXPECT_EQ(reread.object("s").typeId(), QMetaType::QString);
    EXPECT_EQ(reread.object("d").typeId(), QMetaType::Double);
    // A string list does not keep its exact type: it is written as a JSON array and comes back as
    // a general list of two values.
    EXPECT_EQ(reread.object("a").typeId(), QMetaType::QVariantList);
    EXPECT_EQ(reread.object("a").toList().size(), 2);
    // JSON has no type for bytes, so the store has to mark them in some way. The sample is itself
    // valid JSON, which shows that it is neither parsed into an array nor returned as a string.
    EXPECT_EQ(reread.object("data").typeId(), QMetaType::QByteArray);
    EXPECT_EQ(reread.object("data").toByteArray(), QByteArray("[{\"x\":1}]"));
    EXPECT_FALSE(reread.object("missing").isValid());
}

TEST(UserDefaults, RemoveAndInvalidObjectDropTheKey)
{
    UserDefaults store;
    store.setInteger("k", 1);
    // Setting an invalid QVariant acts as a removal and does not store an empty value under the
    // key.
    store.setObject("k", QVariant());
    EXPECT_FALSE(store.contains("k"));
    // False is a value like any other, so the key is set again here and remove() has something to
    // drop.
    store.setBool("k", false);
    store.remove("k");
    EXPECT_FALSE(store.contains("k"));
}

TEST(UserDefaults, DamagedFileIsMovedAsideNotOverwritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.json");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{ not json");
    }
    // The damaged file is moved during loading, before there is any change to write. The store
    // then starts empty, and the old bytes stay readable under movedAsidePath().
    UserDefaults store(path);
    EXPECT_FALSE(store.contains("anything"));
    ASSERT_FALSE(store.movedAsidePath().isEmpty());
    QFile aside(store.movedAsidePath());
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), QByteArray("{ not json"));

    // With the damaged file out of the way, its path is free again, so this write succeeds and a
    // fresh store can read the result.
    store.setInteger("x", 3);
    store.synchronize();
    EXPECT_TRUE(store.lastWriteError().isEmpty());
    EXPECT_EQ(UserDefaults(path).object("x").toLongLong(), 3);
}

TEST(UserDefaults, InMemoryStoreWritesNothing)
{
    // Without a path the store has no file behind it, and filePath() is empty, but values can
    // still be set and read back.
    UserDefaults store;
    store.setInteger("x", 1);
    EXPECT_TRUE(store.filePath().isEmpty());
    EXPECT_EQ(store.object("x").toLongLong(), 1);
}

TEST(UserDefaults, NullValuesAreNeverWrittenBackAsText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.json");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Covers a null at the top level, inside a list and inside a map. Only the top-level one
        // counts as a missing key; the nested ones are part of a larger value and have to survive
        // the rewrite as nulls.
        f.write(R"({"gone": null, "list": [1, null], "map": {"inner": null}, "kept": "x"})");
    }
    UserDefaults store(path);
    EXPECT_FALSE(store.contains("gone"));
    EXPECT_FALSE(store.object("gone").isValid());
    // The new key is looked for in the file below, which proves that the file was rewritten and
    // that the old values did not merely stay untouched.
    store.setBool("written", true);
    store.synchronize();

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    // The file is read as plain JSON, because a second store would hide the difference between a
    // null and a missing key. QJsonObject::value() gives Undefined for a missing key, which is not
    // equal to Null.
    const struct
    {
        const char *key;
        QJsonValue expected;
    } cases[] = {
        {"gone", QJsonValue(QJsonValue::Undefined)},
        {"list", QJsonArray{1, QJsonValue(QJsonValue::Null)}},
        {"map", QJsonObject{{"inner", QJsonValue(QJsonValue::Null)}}},
        {"kept", QStringLiteral("x")},
        {"written", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(root.value(c.key), c.expected) << c.key;
    EXPECT_FALSE(root.contains("gone"));
}

// Two stores on one file, as two running copies of the program: each write keeps the keys the
// other one set, and a removal in one stays removed.
TEST(UserDefaults, TwoStoresOnOneFileKeepBothChanges)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("prefs/defaults.json");
    {
        UserDefaults seed(path);
        seed.setInteger("shared", 1);
        seed.setInteger("gone", 1);
    }
    UserDefaults first(path);
    // Both stores load before either one writes, so each starts with shared = 1 and gone = 1 and
    // knows nothing of the other's later changes.
    UserDefaults second(path);
    first.setInteger("first", 10);
    first.synchronize();
    second.setBool("second", true);
    second.remove("gone");
    second.synchronize();
    first.setInteger("shared", 2); // first's own change wins over the value it read
    first.synchronize();
    EXPECT_EQ(first.lastWriteError(), QString());
    EXPECT_EQ(first.object("second").toBool(), true); // taken in with the write

    UserDefaults reread(path);
    EXPECT_EQ(reread.object("first").toLongLong(), 10);
    EXPECT_EQ(reread.object("second").toBool(), true);
    EXPECT_EQ(reread.object("shared").toLongLong(), 2);
    EXPECT_FALSE(reread.contains("gone"));

    // A key set in the other store later is not set back by an unrelated write here.
    second.setInteger("shared", 3);
    second.synchronize();
    // The first store set shared to 2 earlier, but that change has already been written and is no
    // longer pending. Only "first" is merged into the file now, so the 3 stays; keeping old
    // changes pending would bring back the 2.
    first.setInteger("first", 11);
    first.synchronize();
    EXPECT_EQ(UserDefaults(path).object("shared").toLongLong(), 3);
}

// A file made unreadable after loading is not written over.
TEST(UserDefaults, FileDamagedAfterLoadingIsNotOverwritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.json");
    UserDefaults store(path);
    store.setInteger("k", 1);
    store.synchronize();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("{not json");
    // QFile buffers what is written, so the file must be closed before the store looks at it
    // again.
    file.close();
    // Damage found at write time is handled differently from damage found on loading: the write is
    // refused and reported through lastWriteError(), and the file stays where it is.
    store.setInteger("k", 2);
    store.synchronize();
    EXPECT_FALSE(store.lastWriteError().isEmpty());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("{not json"));
}

// Changes made in one turn of the event loop reach the file in one write, on the next turn;
// a later turn's change is a second write.
TEST(UserDefaults, ChangesOfOneTurnAreWrittenOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.json");
    // The counter is set up before the store exists, so that it is already watching when the first
    // write happens.
    FileWriteCounter writes(dir.path(), "defaults.json");
    ASSERT_TRUE(writes.isValid());
    UserDefaults store(path);
    store.setObject("vpn.received", 1.0);
    store.setObject("vpn.sent", 2.0);
    store.setObject("vpn.updatedAt", 3.0);
    store.setObject("vpn.startedAt", 4.0);
    // Removing a key that was never set must not lead to a write of its own.
    store.remove("missing");
    // Five calls have been made and nothing is on disk yet, since the loop has not turned.
    EXPECT_FALSE(QFile::exists(path));
    QCoreApplication::processEvents();
    EXPECT_EQ(writes.count(), 1);
    EXPECT_EQ(UserDefaults(path).object("vpn.startedAt").toDouble(), 4.0);

    store.setBool("later", true);
    drainEvents(); // and nothing left to write after it
    EXPECT_EQ(writes.count(), 2);
    EXPECT_TRUE(UserDefaults(path).boolValue("later"));
}

// A store that goes before the loop turns writes its changes as it goes.
TEST(UserDefaults, PendingChangesAreWrittenWhenTheStoreGoes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.json");
    {
        UserDefaults store(path);
        store.setInteger("k", 7);
    }
    QCoreApplication::processEvents(); // the cancelled write finds nothing
    EXPECT_EQ(UserDefaults(path).object("k").toLongLong(), 7);
}
