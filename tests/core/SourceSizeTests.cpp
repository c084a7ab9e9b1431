// Reads the C++ sources of the application, the shared layer and the daemons and checks that
// each stays of a readable size: a file that grows past the limit is split along its seams.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>

namespace {

const QString sourceRoot = QStringLiteral(CORVANE_SOURCE_DIR);
constexpr qsizetype lineLimit = 900;

// Lines as an editor numbers them: a last line without a newline counts too.
qsizetype lineCount(const QByteArray &text)
{
    const qsizetype newlines = text.count('\n');
    return text.isEmpty() || text.endsWith('\n') ? newlines : newlines + 1;
}

} // namespace

TEST(SourceSize, LineCount)
{
    const struct
    {
        const char *text;
        qsizetype lines;
    } cases[] = {
        {"", 0}, {"\n", 1}, {"a", 1}, {"a\n", 1}, {"a\nb", 2}, {"a\n\nb\n", 3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(lineCount(QByteArray(c.text)), c.lines) << c.text;
}

TEST(SourceSize, NoSourceFileIsAboveTheLimit)
{
    QStringList offenders;
    int files = 0;
    for (const char *folder : {"Corvane", "Common", "Indrova", "Sablewick"}) {
        const QString path = sourceRoot + QLatin1Char('/') + QLatin1String(folder);
        if (!QDir(path).exists())
            continue;
        QDirIterator it(path, {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            QFile source(file);
            ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << file.toStdString();
            ++files;
            const qsizetype lines = lineCount(source.readAll());
            if (lines > lineLimit)
                offenders << file.mid(sourceRoot.size() + 1) + QLatin1String(": ") + QString::number(lines)
                                 + QLatin1String(" lines");
        }
    }
    EXPECT_GT(files, 100);
    EXPECT_TRUE(offenders.isEmpty()) << "above " << lineLimit << " lines; split along their seams:\n"
                                     << offenders.join(QLatin1Char('\n')).toStdString();
}
