/*
 * Drives the startup fonts through their whole cycle: fonts are collected from a live QML scene,
 * written to a JSON file, read back and prepared. The collected list of the first test is the
 * yardstick for what it does later with the file and with keepShown. The other two tests cover a
 * callback that ends preparation early and files that must be refused with an error. Tests that
 * touch the disk use their own temporary folder, but keepShown also involves the global thread
 * pool, which has to be drained before the disk is checked.
 */
#include "Platform/Gui/StartupFonts.h"
#include "support/PlatformFixtures.h"
#include "support/StartupFileCases.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds an expected font from family, pixel size, weight and slant alone. QFont equality also
// looks at things like letter spacing, so a collected font matches only if such extras were
// dropped.
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal, bool italic = false)
{
    QFont made(QStringLiteral("Noto Sans CJK SC"));
    made.setPixelSize(pixelSize);
    made.setWeight(weight);
    made.setItalic(italic);
    return made;
}

// Hands the created item to the caller, who must keep the engine alive for as long as the item. A
// failed creation or a root that is no Item gives null; gtest's ASSERT macros need a void
// function, so this only records the failure and the caller has to check the pointer.
std::unique_ptr<QQuickItem> scene(QQmlEngine &engine, const QByteArray &qml)
{
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("scene.qml")));
    auto *item = qobject_cast<QQuickItem *>(component.create());
    EXPECT_NE(item, nullptr) << component.errorString().toStdString();
    return std::unique_ptr<QQuickItem>(item);
}

} // namespace

// What the visible items show is collected once each, in the items' order, with only what
// chooses an engine; hidden items and their children are left out. It reads back equal from the
// file, so the next start prepares exactly what its frame will ask for.
TEST(StartupFonts, TheVisibleFontsAreCollectedAndReadBackEqual)
{
    QQmlEngine engine;
    // Seven items here carry a font and four fonts are expected. "a" and "b" differ only in letter
    // spacing and fall together as 12 pixels, while sizes 30 and 31 are not visible. "c" stays
    // apart by its weight, "d" by its point size and slant. The button is a bare template without
    // a text item of its own, so its 14 must come from the control's font.
    const std::unique_ptr<QQuickItem> root = scene(engine, R"(
import QtQuick
import QtQuick.Templates as T
Item {
    Text { text: "a"; font.family: "Noto Sans CJK SC"; font.pixelSize: 12 }
    Text { text: "b"; font.family: "Noto Sans CJK SC"; font.pixelSize: 12; font.letterSpacing: 2 }
    Text { text: "hidden"; visible: false; font.family: "Noto Sans CJK SC"; font.pixelSize: 30 }
    Item { visible: false; Text { text: "under a hidden item"; font.family: "Noto Sans CJK SC"; font.pixelSize: 31 } }
    Column {
        Text { text: "c"; font.family: "Noto Sans CJK SC"; font.pixelSize: 12; font.weight: Font.DemiBold }
        Text { text: "d"; font.family: "Noto Sans CJK SC"; font.pointSize: 9.5; font.italic: true }
    }
    T.Button { font.family: "Noto Sans CJK SC"; font.pixelSize: 14 }
}
)");
    ASSERT_TRUE(root);
    const QList<QFont> collected = StartupFonts::collect(root.get());
    // The helper cannot make this one: a QFont holds either a pixel size or a point size, and
    // setting one drops the other.
    QFont points(QStringLiteral("Noto Sans CJK SC"));
    points.setPointSizeF(9.5);
    points.setItalic(true);
    const QList<QFont> expected{font(12), font(12, QFont::DemiBold), points, font(14)};
    EXPECT_EQ(collected, expected);
    EXPECT_TRUE(StartupFonts::collect(nullptr).isEmpty());

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Neither folder above the file exists yet, so the first write has to create them.
    const QString path = home.filePath(QStringLiteral("cache/Corvane/startup-fonts.json"));
    QString error;
    EXPECT_TRUE(StartupFonts::read(path, &error).isEmpty());
    EXPECT_TRUE(error.isEmpty()) << "a missing file is no error";
    ASSERT_TRUE(StartupFonts::write(path, collected, &error)) << error.toStdString();
    EXPECT_EQ(StartupFonts::read(path, &error), collected);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();

    // Kept only when they changed: the same fonts write nothing.
    ASSERT_TRUE(QFile::remove(path));
    // The last argument is the list to compare the scene against. It equals what the scene shows,
    // and the file was removed just before, so any write would show up as the file coming back.
    StartupFonts::keepShown(path, root.get(), collected);
    // Lets work queued on the global pool finish. Without the wait the check below could pass only
    // because a write had not run yet.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_FALSE(QFileInfo::exists(path));
    // Now the lists differ, and the file must hold exactly the scene's fonts: 40 was only in the
    // old list and is not carried over.
    StartupFonts::keepShown(path, root.get(), {font(40)});
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(StartupFonts::read(path), collected);

    // Past the limit the fonts are cut.
    QList<QFont> many;
    // Each size is different, so the comparison also shows which end is cut: sizes 1 up to the
    // limit stay and the last four go. The cut happens while writing; a file that already holds
    // too many entries is refused on reading.
    for (int size = 1; size <= StartupFonts::maximumFonts + 4; ++size)
        many.append(font(size));
    ASSERT_TRUE(StartupFonts::write(path, many));
    EXPECT_EQ(StartupFonts::read(path, &error), many.first(StartupFonts::maximumFonts));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();

    // Where the folder cannot be made the write fails and says so.
    ASSERT_TRUE(platformWriteFile(home.filePath(QStringLiteral("plain")), "x"));
    // "plain" is an ordinary file, so no folder of that name can be made to hold the new one.
    EXPECT_FALSE(StartupFonts::write(home.filePath(QStringLiteral("plain/startup-fonts.json")), collected, &error));
    EXPECT_FALSE(error.isEmpty());
}

// The callback is asked once per font, and the first false ends the work. With allowed 0 the first
// answer is false, so asked ends at 1; with 1 the answers are true and false, giving 2; with 3 all
// three fonts pass and no fourth question follows, hence the min with 3.
TEST(StartupFonts, PreparingStopsWhenTold)
{
    for (const int allowed : {0, 1, 3}) {
        SCOPED_TRACE(allowed);
        int asked = 0;
        StartupFonts::prepare({font(11), font(12), font(13)}, [&] { return asked++ < allowed; });
        EXPECT_EQ(asked, std::min(allowed + 1, 3));
    }
}

TEST(StartupFonts, DamagedFilesReadAsNothing)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString path = home.filePath(QStringLiteral("startup-fonts.json"));
    const QByteArray good = R"({"family":"Noto Sans CJK SC","pixelSize":12,"weight":500,"italic":false})";
    const auto file = [](const QByteArray &fonts) { return R"({"version":1,"fonts":[)" + fonts + "]}"; };
    // Edits the bare entry before wrapping it, so a short pattern such as "12" cannot touch the
    // version field. replace changes every match, so a pattern has to occur once in the entry; one
    // that does not occur leaves a valid file, and its case fails.
    const auto with = [&](const char *from, const char *to) { return file(QByteArray(good).replace(from, to)); };
    const QByteArray tooMany = startupFileEntries(good, StartupFonts::maximumFonts + 1);
    ASSERT_TRUE(platformWriteFile(path, file(good)));
    // The unedited entry has to read first, or the refusals below would prove nothing. Weight 500
    // is QFont::Medium.
    ASSERT_EQ(StartupFonts::read(path), QList<QFont>{font(12, QFont::Medium)});
    // Points may be fractional.
    ASSERT_TRUE(platformWriteFile(path, with(R"("pixelSize":12)", R"("pointSize":9.5)")));
    // value(0) gives a default font for an empty list instead of indexing past its end.
    EXPECT_EQ(StartupFonts::read(path).value(0).pointSizeF(), 9.5);
    // Each case spoils one thing, and one bad entry is enough to lose the whole file. Cutting at
    // 40 bytes leaves the 22 bytes up to the opening bracket and 18 of the entry, which ends
    // inside the family name. Weight 1001 lies just past Qt's scale, which ends at 1000.
    expectDamagedStartupFilesReadAsNothing(
        path,
        {
            {"empty", ""},
            {"not JSON", file(good).chopped(2)},
            {"another version", QByteArray(file(good)).replace("\"version\":1", "\"version\":2")},
            {"cut off inside a font", file(good).left(40)},
            {"fonts that are no list", R"({"version":1,"fonts":{"family":"Noto Sans CJK SC"}})"},
            {"a font that is no object", file("7")},
            {"no family", with(R"("family":"Noto Sans CJK SC",)", "")},
            {"an empty family", with("Noto Sans CJK SC", "")},
            {"a family that is no text", with(R"("Noto Sans CJK SC")", "7")},
            {"a family past its limit", with("Noto Sans CJK SC", QByteArray(300, 'x').constData())},
            {"no size", with(R"("pixelSize":12,)", "")},
            {"both sizes", with(R"("pixelSize":12,)", R"("pixelSize":12,"pointSize":9,)")},
            {"a fractional pixel size", with("12", "12.5")},
            {"an empty pixel size", with("12", "0")},
            {"a huge pixel size", with("12", "100000")},
            {"a size that is no number", with("12", "\"12\"")},
            {"a negative point size", with(R"("pixelSize":12)", R"("pointSize":-9)")},
            {"a huge point size", with(R"("pixelSize":12)", R"("pointSize":1e9)")},
            {"no weight", with(R"("weight":500,)", "")},
            {"a fractional weight", with("500", "500.5")},
            {"a weight past the scale", with("500", "1001")},
            {"a slant that is no truth value", with("false", "0")},
            {"too many fonts", file(tooMany)},
            {"too large", QByteArray(StartupFonts::maximumFileBytes + 1, ' ')},
        },
        [](const QString &at, QString *error) { return StartupFonts::read(at, error); });
}
