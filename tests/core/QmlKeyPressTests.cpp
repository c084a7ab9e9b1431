// Reads the QML tests: a key is pressed only through KeysTestCase's pressOn, which waits for
// the focus to be on the control the key is for. A bare keyClick (keyPress, keyRelease,
// keySequence) would land wherever the focus happens to be, before a focus hand-over is done.

#include "support/SourceLines.h"
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace {

const QString testFolder = QStringLiteral(CORVANE_SOURCE_DIR "/tests/qml");

// The places where a file presses a key without waiting for the focus, as "file:line".
QStringList barePresses(const QString &name, const QString &text)
{
    static const QRegularExpression press(QStringLiteral(R"(\bkey(?:Click|Press|Release|Sequence)\s*\()"));
    QStringList found;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (press.match(codeOf(lines[i])).hasMatch())
            found.append(QStringLiteral("%1:%2").arg(name).arg(i + 1));
    }
    return found;
}

QString contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

TEST(QmlKeyPresses, SpotsABarePressAndPassesPressOn)
{
    EXPECT_EQ(barePresses("a", "keyClick(Qt.Key_Tab)\n  pressOn(list, Qt.Key_Down)\n    keySequence(\"Ctrl+A\")"),
              (QStringList{"a:1", "a:3"}));
    EXPECT_TRUE(barePresses("b", "// keyClick(Qt.Key_Tab) in a comment\nverify(x, \"keyClick(\")").isEmpty());
}

TEST(QmlKeyPresses, EveryTestPressesThroughPressOn)
{
    const QDir folder(testFolder);
    const QStringList tests = folder.entryList({QStringLiteral("tst_*.qml")}, QDir::Files, QDir::Name);
    ASSERT_GT(tests.size(), 10) << testFolder.toStdString();
    QStringList problems;
    int pressing = 0;
    for (const QString &name : tests) {
        const QString text = contentOf(folder.filePath(name));
        ASSERT_FALSE(text.isEmpty()) << name.toStdString();
        problems += barePresses(name, text);
        if (text.contains(QLatin1String("pressOn("))) {
            ++pressing;
            EXPECT_TRUE(text.contains(QLatin1String("KeysTestCase {")))
                << name.toStdString() << " presses keys outside a KeysTestCase";
        }
    }
    EXPECT_TRUE(problems.isEmpty()) << "keys pressed without waiting for the focus (use pressOn): "
                                    << problems.join(QLatin1String(", ")).toStdString();
    EXPECT_GT(pressing, 10);
}
