/*
 * Follows a symbol's drawing from the scene graph to disk and back. Recording is switched on, a
 * window is rendered, and taking the drawings both returns them and switches recording off; the
 * list then goes through a JSON file and must come back equal. The record belongs to the
 * SkinSymbol class and not to a window, so starting it, rendering and taking it must happen in
 * that order. Further tests stop drawing ahead through a callback and feed the reader damaged
 * files.
 */
#include "Skin/StartupSymbols.h"
#include "support/PlatformFixtures.h"
#include "support/StartupFileCases.h"

#include <QDir>
#include <QFile>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Drawing = SkinSymbol::Drawing;

// Makes the window's content item the symbol's parent, so no test deletes it. The width of 16 and
// height of 14 are the sizes the recorded drawing is checked against.
SkinSymbol *placeSymbol(QQuickWindow &window, const char *name, const QColor &color, QPointF at)
{
    auto *symbol = new SkinSymbol(window.contentItem());
    symbol->setName(QString::fromLatin1(name));
    symbol->setColor(color);
    symbol->setPosition(at);
    symbol->setSize(14);
    symbol->setWidth(16);
    symbol->setHeight(14);
    return symbol;
}

} // namespace

// What a frame's symbols asked for is recorded once each, in order, and reads back from the file
// equal, so the next start draws ahead exactly what its frame will ask for.
TEST(StartupSymbols, AFramesDrawingsAreRecordedAndReadBackEqual)
{
    QQuickWindow window;
    // Wide enough for four symbols side by side: the last starts at 60 and ends at 76.
    window.resize(80, 20);
    // Has to come before the grab, since drawings are noted while a frame is rendered.
    SkinSymbol::recordDrawings();
    // The first two symbols differ only in position, which does not make a new drawing. With the
    // transparent one adding nothing, four symbols leave two entries.
    placeSymbol(window, "trash", QColor(10, 20, 30), {0, 0});
    placeSymbol(window, "trash", QColor(10, 20, 30), {20, 0});
    placeSymbol(window, "gearshape", QColor(200, 40, 40, 160), {40, 0});
    placeSymbol(window, "trash", QColor(0, 0, 0, 0), {60, 0}); // draws nothing
    // Renders a frame and returns when it is done, even for a window that was never shown, so the
    // record can be taken right after.
    window.grabWindow();
    // In the order the scene graph asked, which is not the items' order.
    const QList<Drawing> drawn = SkinSymbol::takeDrawings();
    ASSERT_EQ(drawn.size(), 2);
    // Picks the entries by name because their order is open. The size check above must stop the
    // test first, since both indexes are used here.
    const Drawing &trash = drawn[0].name == QStringLiteral("trash") ? drawn[0] : drawn[1];
    const Drawing &gear = drawn[0].name == QStringLiteral("trash") ? drawn[1] : drawn[0];
    EXPECT_EQ(trash.name, QStringLiteral("trash"));
    EXPECT_EQ(trash.color, QColor(10, 20, 30).rgba());
    EXPECT_EQ(trash.itemSize, QSizeF(16, 14));
    EXPECT_EQ(trash.deviceSize, QSize(16, 14));
    EXPECT_EQ(gear.name, QStringLiteral("gearshape"));
    // The colour is kept as one 32-bit value, and comparing it whole shows that the alpha of 160
    // survives.
    EXPECT_EQ(gear.color, QColor(200, 40, 40, 160).rgba());
    // Taking the drawings ends the record.
    placeSymbol(window, "folder", QColor(10, 20, 30), {0, 0});
    // A new symbol in a new frame would leave one entry if recording were still on.
    window.grabWindow();
    EXPECT_TRUE(SkinSymbol::takeDrawings().isEmpty());

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString path = home.filePath(QStringLiteral("cache/Corvane/startup-symbols.json"));
    QString error;
    EXPECT_TRUE(StartupSymbols::read(path, &error).isEmpty());
    EXPECT_TRUE(error.isEmpty()) << "a missing file is no error";
    ASSERT_TRUE(StartupSymbols::write(path, drawn, &error)) << error.toStdString();
    EXPECT_EQ(StartupSymbols::read(path, &error), drawn);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();

    // Past the limit the drawings are cut.
    const QList<Drawing> many(SkinSymbol::maximumRecorded + 4, drawn[0]);
    // The entries are all the same drawing, yet the full limit comes back. Duplicates are dropped
    // while recording, not by the file's writer or reader.
    ASSERT_TRUE(StartupSymbols::write(path, many));
    EXPECT_EQ(StartupSymbols::read(path, &error).size(), SkinSymbol::maximumRecorded);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();

    // Where the folder cannot be made the write fails and says so.
    ASSERT_TRUE(platformWriteFile(home.filePath(QStringLiteral("plain")), "x"));
    EXPECT_FALSE(StartupSymbols::write(home.filePath(QStringLiteral("plain/startup-symbols.json")), drawn, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(StartupSymbols, DrawingAheadStopsWhenTold)
{
    // The values match the JSON entry used for the damaged files: 7 is its hints, and 1, 1, 0, 0
    // its transform.
    const Drawing drawing{QStringLiteral("trash"), QColor(1, 2, 3).rgba(), {16, 14}, {16, 14}, 7, 1, 1, 0, 0};
    for (const int allowed : {0, 1, 3}) {
        SCOPED_TRACE(allowed);
        int asked = 0;
        // Three equal drawings still bring up to three questions, so repeats are not merged
        // beforehand. For allowed 1 the answers are true and then false, and asked ends at 2; for
        // 3 the list runs out after the third.
        SkinSymbol::drawAhead(QList<Drawing>(3, drawing), [&] { return asked++ < allowed; });
        EXPECT_EQ(asked, std::min(allowed + 1, 3));
    }
}

TEST(StartupSymbols, DamagedFilesReadAsNothing)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString path = home.filePath(QStringLiteral("startup-symbols.json"));
    // The colour is 0xFF000000, opaque black. It is above the largest signed 32-bit number, so a
    // reader that went through a plain int would lose it.
    const QByteArray good = R"({"name":"trash","color":4278190080,"item":[16,14],"device":[16,14],"hints":7,)"
                            R"("transform":[1,1,0,0]})";
    const auto file = [](const QByteArray &drawings) { return R"({"version":1,"drawings":[)" + drawings + "]}"; };
    // Item and device both hold [16,14], and replace changes every match, so the patterns below
    // name the key along with the numbers to spoil just one of them.
    const auto with = [&](const char *from, const char *to) { return file(QByteArray(good).replace(from, to)); };
    const QByteArray tooMany = startupFileEntries(good, SkinSymbol::maximumRecorded + 1);
    ASSERT_TRUE(platformWriteFile(path, file(good)));
    // Shows that the unedited entry is accepted, so each refusal below comes from its edit.
    ASSERT_EQ(StartupSymbols::read(path).size(), 1);
    // An item may have a fractional size; the image it paints into may not.
    ASSERT_TRUE(platformWriteFile(path, with("\"item\":[16,14]", "\"item\":[16.5,14]")));
    EXPECT_EQ(StartupSymbols::read(path).size(), 1);
    // One faulty field makes the whole file read as nothing, with an error. The colour 4294967296
    // is 2 to the power 32, the first value that no longer fits. Cutting at 40 bytes keeps 25 up
    // to the opening bracket and 15 of the entry, so the text stops right after the name "trash",
    // before the colour.
    expectDamagedStartupFilesReadAsNothing(
        path,
        {
            {"empty", ""},
            {"not JSON", file(good).chopped(2)},
            {"another version", QByteArray(file(good)).replace("\"version\":1", "\"version\":2")},
            {"no name", with(R"("name":"trash")", R"("name":"")")},
            {"cut off inside a drawing", file(good).left(40)},
            {"drawings that are no list", R"({"version":1,"drawings":{"name":"trash"}})"},
            {"a drawing that is no object", file("7")},
            {"a name that is no text", with(R"("name":"trash")", R"("name":7)")},
            {"a colour that is no number", with("4278190080", "\"black\"")},
            {"a negative colour", with("4278190080", "-1")},
            {"a fractional colour", with("4278190080", "4278190080.5")},
            {"a colour past 32 bits", with("4278190080", "4294967296")},
            {"a missing size", with("\"item\":[16,14]", "\"item\":[16]")},
            {"a size that is no number", with("\"item\":[16,14]", "\"item\":[16,\"14\"]")},
            {"an empty device", with("\"device\":[16,14]", "\"device\":[0,14]")},
            {"a huge device", with("\"device\":[16,14]", "\"device\":[16,100000]")},
            {"a fractional device", with("\"device\":[16,14]", "\"device\":[16.5,14]")},
            {"no hints", with("\"hints\":7,", "")},
            {"fractional hints", with("\"hints\":7,", "\"hints\":7.5,")},
            {"hints past the painter's", with("\"hints\":7,", "\"hints\":256,")},
            {"a short transform", with("[1,1,0,0]", "[1,1,0]")},
            {"a transform that is no number", with("[1,1,0,0]", "[1,1,0,null]")},
            {"too many drawings", file(tooMany)},
            {"too large", QByteArray(StartupSymbols::maximumFileBytes + 1, ' ')},
        },
        [](const QString &at, QString *error) { return StartupSymbols::read(at, error); });
}
