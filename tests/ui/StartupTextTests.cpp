/*
 * Exercises the text a start remembers: runs that pair a font, in its string form, with the
 * characters shown in it. Runs are collected from an item tree, merged with those kept from
 * before, written, read back, and finally warmed in small steps. The tests take these stages one
 * by one, with tables of cases for merging, damaged files and warming. Limits are treated in two
 * ways: the writer cuts what is too long, while the reader refuses a file that exceeds them.
 */
#include "Platform/Gui/StartupText.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

namespace {

using TextRun = StartupText::Run;

// Runs are compared by font string, so the expected string is made by QFont itself and not typed
// out by hand.
QString fontText(const QString &family, int pixelSize, int weight)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    return font.toString();
}

// Returns void because the ASSERT macros need it; a failure leaves only this helper, and the
// calling test goes on. Truncating keeps the end of a longer earlier case out of a shorter one,
// and the content is on disk once the file object closes on return.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(content), content.size());
}

} // namespace

// Every text item counts, shown or not; each font comes once, in the order first met a level at a
// time, with each of its characters once; breaks and empty texts add nothing.
TEST(StartupText, CollectsEachFontOnceWithItsCharacters)
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // Traced by level: the top one gives "清理 " at 13 pixels, where the second 清理 adds nothing,
    // then x1 at 11. The empty text at 40 leaves no run. The next level adds 扫描AB to the first run
    // without the line break, then opens the 28 pixel run with 总览, to which the text in the
    // Rectangle adds 清a. So x1 comes second although it stands later in the source.
    component.setData(R"(
import QtQuick
Item {
    Text { text: "清理 清理"; font.pixelSize: 13; font.weight: 500 }
    Item {
        visible: false
        Text { text: "扫描\nAB"; font.pixelSize: 13; font.weight: 500 }
        Text { text: "总览"; font.pixelSize: 28; font.weight: 600 }
    }
    Text { text: ""; font.pixelSize: 40 }
    TextInput { text: "x1"; font.pixelSize: 11 }
    Rectangle { Text { text: "清a"; font.pixelSize: 28; font.weight: 600 } }
}
)",
                      QUrl(QStringLiteral("file:///startup-text/Texts.qml")));
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString() << component.status();
    auto *root = qobject_cast<QQuickItem *>(object.get());
    ASSERT_TRUE(root);

    // The scene names no family, so the platform's default is taken from the first Text. Both this
    // and the index 3 below, which is the TextInput, depend on the order of the children in the
    // QML.
    const QString family = root->childItems().at(0)->property("font").value<QFont>().family();
    const QList<TextRun> runs = StartupText::collect(root);
    const QList<TextRun> expected = {
        {fontText(family, 13, 500), QStringLiteral("清理 扫描AB")},
        {root->childItems().at(3)->property("font").value<QFont>().toString(), QStringLiteral("x1")},
        {fontText(family, 28, 600), QStringLiteral("总览清a")},
    };
    // Must stop the test on a mismatch, because the loop indexes both lists by the same number.
    ASSERT_EQ(runs.size(), expected.size());
    for (qsizetype i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(runs[i].font, expected[i].font);
        EXPECT_EQ(runs[i].characters, expected[i].characters);
    }
    EXPECT_TRUE(StartupText::collect(nullptr).isEmpty());
}

// The shown runs decide which fonts stay and in what order; the kept runs decide the order of
// characters within a font. For 34.6GB kept and 35.1GB shown, only 5 and 1 are new, so they are
// appended as "51" and the old 6 stays.
TEST(StartupText, MergedKeepsWhatWasKeptAndAddsWhatIsNew)
{
    const QString a = fontText(QStringLiteral("Sans"), 12, 400);
    const QString b = fontText(QStringLiteral("Sans"), 13, 500);
    QString full;
    // Fills one run to exactly the limit with distinct characters, so a new one has no room. The
    // merged run then holds only what is shown now and not a cut mixture.
    for (char16_t code = 0x4e00; full.size() < StartupText::maximumCharacters; ++code)
        full += QChar(code);
    struct Case
    {
        const char *name;
        QList<TextRun> shown;
        QList<TextRun> kept;
        QList<TextRun> expected;
    };
    const Case cases[] = {
        {"nothing kept", {{a, "可用 34.6GB"}}, {}, {{a, "可用 34.6GB"}}},
        {"new characters go last", {{a, "可用 35.1GB"}}, {{a, "可用 34.6GB"}}, {{a, "可用 34.6GB51"}}},
        {"the same text changes nothing",
         {{a, "可用"}, {b, "总览"}},
         {{b, "总览"}, {a, "可用"}},
         {{a, "可用"}, {b, "总览"}}},
        {"fonts no longer shown go", {{a, "可用"}}, {{b, "总览"}, {a, "可用"}}, {{a, "可用"}}},
        {"past the limit it starts again", {{a, "可用"}}, {{a, full}}, {{a, "可用"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // What is shown goes first and what was kept second; swapped, fonts that have left the
        // screen would stay.
        const QList<TextRun> merged = StartupText::merged(c.shown, c.kept);
        EXPECT_EQ(merged, c.expected);
        // A second start that shows the same keeps the file as it is.
        EXPECT_EQ(StartupText::merged(c.shown, merged), merged);
    }
}

TEST(StartupText, WrittenRunsReadBack)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString path = home.filePath(QStringLiteral("cache/Corvane/startup-text.json"));
    QString error;
    EXPECT_TRUE(StartupText::read(path, &error).isEmpty());
    EXPECT_TRUE(error.isEmpty()) << "a missing file is no error";

    // The characters are chosen to strain the file format: the emoji takes two UTF-16 code units,
    // and the quote and backslash have to be escaped in JSON.
    const QList<TextRun> runs = {{fontText(QStringLiteral("Noto Sans CJK SC"), 13, 500),
                                  QStringLiteral("总览清理😀 a\"\\")},
                                 {fontText(QStringLiteral("Noto Sans CJK SC"), 28, 600), QStringLiteral("总览")}};
    ASSERT_TRUE(StartupText::write(path, runs, &error)) << error.toStdString();
    EXPECT_EQ(StartupText::read(path, &error), runs);
    EXPECT_TRUE(error.isEmpty());

    // Past the limits the runs are cut.
    QList<TextRun> many;
    // The size 8 + i makes each font different, while each run repeats a single character. The
    // full limit of characters is expected back, so writing and reading cut by length and do not
    // remove repeats.
    for (int i = 0; i < StartupText::maximumRuns + 3; ++i)
        many.append({fontText(QStringLiteral("Sans"), 8 + i, 400), QString(StartupText::maximumCharacters + 5, u'字')});
    ASSERT_TRUE(StartupText::write(path, many));
    const QList<TextRun> cut = StartupText::read(path, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // Guards the call to front, which needs a list that is not empty.
    ASSERT_EQ(cut.size(), StartupText::maximumRuns);
    EXPECT_EQ(cut.front().characters.size(), StartupText::maximumCharacters);

    // Where the folder cannot be made the write fails and says so.
    writeFile(home.filePath(QStringLiteral("plain")), "x");
    EXPECT_FALSE(StartupText::write(home.filePath(QStringLiteral("plain/startup-text.json")), runs, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(StartupText, DamagedFilesReadAsNothing)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString path = home.filePath(QStringLiteral("startup-text.json"));
    // Counting up to and including the limit gives one run too many. The entries are identical, so
    // it is their number in the file that counts, not the number of different fonts.
    const QByteArray tooManyRuns = [] {
        QByteArray runs;
        for (int i = 0; i <= StartupText::maximumRuns; ++i)
            runs += QByteArray(i ? "," : "") + R"({"font":"Sans,-1,12,5,400,0,0,0,0,0,0,0,0,0,0,1","characters":"a"})";
        return R"({"version":1,"runs":[)" + runs + "]}";
    }();
    struct Case
    {
        const char *name;
        QByteArray content;
    };
    // Each content is written out in full, and some cases pair a fault with an empty list of runs
    // to show that the version alone is enough for a refusal.
    const Case cases[] = {
        {"empty", ""},
        {"not JSON", "{\"version\":1,\"runs\":["},
        {"another version", R"({"version":2,"runs":[]})"},
        {"no version", R"({"runs":[]})"},
        {"a fractional version", R"({"version":1.5,"runs":[]})"},
        {"no list of fonts", R"({"version":1,"runs":{"font":"Sans","characters":"a"}})"},
        {"a run that is no object", R"({"version":1,"runs":["Sans"]})"},
        {"cut off inside a run", R"({"version":1,"runs":[{"font":"Sans","charac)"},
        {"a font without characters", R"({"version":1,"runs":[{"font":"Sans"}]})"},
        {"characters that are no text", R"({"version":1,"runs":[{"font":"Sans","characters":7}]})"},
        {"an empty font", R"({"version":1,"runs":[{"font":"","characters":"a"}]})"},
        {"too many fonts", tooManyRuns},
        {"too many characters", R"({"version":1,"runs":[{"font":"Sans","characters":")"
                                    + QByteArray(StartupText::maximumCharacters + 1, 'a') + "\"}]}"},
        {"too large", QByteArray(StartupText::maximumFileBytes + 1, ' ')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path, c.content);
        QString error;
        EXPECT_TRUE(StartupText::read(path, &error).isEmpty());
        // The error tells a refusal from an honest empty result: a file with no runs reads as an
        // empty list too, so for cases such as the other version only this check can notice a
        // wrong acceptance.
        EXPECT_FALSE(error.isEmpty());
    }
    // A folder under the name is no file either.
    ASSERT_TRUE(QFile::remove(path));
    // Creates a folder at the file's own path, which works only because the file from the last
    // case was removed first.
    ASSERT_TRUE(QDir().mkpath(path));
    QString error;
    EXPECT_TRUE(StartupText::read(path, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

// Warming goes a few characters at a time, calling back before each step, never splitting a
// character made of two code units, and skips runs whose font does not read.
TEST(StartupText, WarmGoesInStepsAndSkipsWhatDoesNotRead)
{
    const QString font = fontText(QStringLiteral("Sans"), 12, 400);
    struct Case
    {
        const char *name;
        QList<TextRun> runs;
        int steps;
    };
    // Steps count characters, not code units. Thirty characters in 3 steps fit a step of twelve:
    // 12, 12 and 6. The pair case has 11 + 2 + 12 = 25 code units but 24 characters; the first
    // step takes the emoji whole and so covers 13 units, and the remaining 12 make the second.
    // Cutting at 12 units would split the emoji and need a third step.
    const Case cases[] = {
        {"nothing", {}, 0},
        {"one short run", {{font, QStringLiteral("总览")}}, 1},
        {"thirty characters", {{font, QString(30, u'字')}}, 3},
        {"a pair at the end of a step", {{font, QString(11, u'字') + QStringLiteral("😀") + QString(12, u'字')}}, 2},
        {"an unreadable font", {{QStringLiteral("no,such,font,text"), QStringLiteral("字")}}, 0},
        {"no characters", {{font, QString()}}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int steps = 0;
        // The callback only counts, so a run that is skipped shows up as no call at all.
        StartupText::warm(c.runs, [&steps] { ++steps; });
        EXPECT_EQ(steps, c.steps);
    }
    // Without a callback too.
    StartupText::warm({{font, QStringLiteral("总览清理")}});
}
