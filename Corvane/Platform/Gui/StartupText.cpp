/*
 * Records which characters a Qt Quick tree shows in each font, stores them as JSON and replays
 * them through text layout and painting to fill Qt's caches. A font is known throughout by its
 * QFont::toString() text, which serves for grouping, for merging with the kept list and for making
 * the font again. collect() and merged() build what write() stores; read() supplies what warm()
 * draws. The character limit counts UTF-16 units, and read() refuses a file that exceeds it, so
 * the writing side has to stay within it.
 */
#include "Platform/Gui/StartupText.h"
#include "Platform/Gui/StartupFile.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QQuickItem>
#include <QRawFont>
#include <QSet>
#include <QTextLayout>

#include <algorithm>

namespace {

constexpr int formatVersion = 1;

bool isTextItem(const QQuickItem *item)
{
    // Matched by class name, as these classes are private to Qt Quick; types derived from them
    // match too.
    return item->inherits("QQuickText") || item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

// Appends to `characters` those of `text` it does not hold yet; false once it is full.
bool addCharacters(QString &characters, QSet<char32_t> &seen, const QString &text)
{
    for (const char32_t code : text.toUcs4()) {
        // Line and paragraph breaks lay out as nothing.
        if (code < 0x20 || code == 0x2028 || code == 0x2029 || seen.contains(code))
            continue;
        const QString character = QString::fromUcs4(&code, 1);
        // A character above U+FFFF takes two units: with 2047 held it no longer fits, though one
        // below would. What was added before stays in `characters`.
        if (characters.size() + character.size() > StartupText::maximumCharacters)
            return false;
        seen.insert(code);
        characters += character;
    }
    return true;
}

} // namespace

QList<StartupText::Run> StartupText::collect(const QQuickItem *root)
{
    QList<Run> runs;
    // `runs` and `seen` grow together, so the index found here serves both.
    QHash<QString, qsizetype> runOfFont;
    QList<QSet<char32_t>> seen;
    QList<const QQuickItem *> pending;
    if (root)
        pending.append(root);
    while (!pending.isEmpty()) {
        // Taken from the front while children join at the back, which gives the level-by-level
        // order.
        const QQuickItem *item = pending.takeFirst();
        if (isTextItem(item)) {
            const QString text = item->property("text").toString();
            const QVariant font = item->property("font");
            if (!text.isEmpty() && font.canConvert<QFont>()) {
                const QString name = font.value<QFont>().toString();
                auto found = runOfFont.constFind(name);
                // Once maximumRuns is reached a new font is passed over, while the fonts already
                // listed go on gaining characters.
                if (found == runOfFont.constEnd() && runs.size() < maximumRuns) {
                    found = runOfFont.insert(name, runs.size());
                    runs.append(Run{name, QString()});
                    seen.append(QSet<char32_t>());
                }
                if (found != runOfFont.constEnd())
                    addCharacters(runs[*found].characters, seen[*found], text);
            }
        }
        const QList<QQuickItem *> children = item->childItems();
        for (const QQuickItem *child : children)
            pending.append(child);
    }
    // A text of nothing but line breaks leaves its font without characters. Such runs go only now,
    // because removing one earlier would shift the indexes in runOfFont.
    runs.removeIf([](const Run &run) { return run.characters.isEmpty(); });
    return runs;
}

QList<StartupText::Run> StartupText::merged(const QList<Run> &shown, const QList<Run> &kept)
{
    QHash<QString, QString> keptOfFont;
    for (const Run &run : kept)
        keptOfFont.insert(run.font, run.characters);
    QList<Run> runs;
    for (const Run &run : shown) {
        // Starts from the kept characters, empty for a new font: kept "0123" and shown "152" give
        // "01235". Fonts that are only in `kept` are not carried over.
        QString characters = keptOfFont.value(run.font);
        QSet<char32_t> seen;
        for (const char32_t code : characters.toUcs4())
            seen.insert(code);
        // False means that the old and new characters do not fit together, so the old ones are
        // dropped. `seen` is emptied with them, or shown characters that were also kept would be
        // skipped.
        if (!addCharacters(characters, seen, run.characters)) {
            characters.clear();
            seen.clear();
            addCharacters(characters, seen, run.characters);
        }
        runs.append({run.font, characters});
    }
    return runs;
}

QList<StartupText::Run> StartupText::read(const QString &path, QString *error)
{
    const std::optional<QJsonObject> top = StartupFile::read(path, maximumFileBytes, formatVersion, error);
    if (!top)
        return {};
    const auto damaged = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, why);
        return QList<Run>{};
    };
    const QJsonValue list = top->value(QLatin1String("runs"));
    if (!list.isArray())
        return damaged(QStringLiteral("no list of fonts"));
    const QJsonArray array = list.toArray();
    if (array.size() > maximumRuns)
        return damaged(QStringLiteral("more than %1 fonts").arg(maximumRuns));
    QList<Run> runs;
    for (const QJsonValue &value : array) {
        const QJsonObject object = value.toObject();
        const QJsonValue font = object.value(QLatin1String("font"));
        const QJsonValue characters = object.value(QLatin1String("characters"));
        if (!font.isString() || !characters.isString() || font.toString().isEmpty())
            return damaged(QStringLiteral("a font without its characters"));
        if (characters.toString().size() > maximumCharacters)
            return damaged(QStringLiteral("more than %1 characters in a font").arg(maximumCharacters));
        runs.append({font.toString(), characters.toString()});
    }
    return runs;
}

bool StartupText::write(const QString &path, const QList<Run> &runs, QString *error)
{
    QJsonArray array;
    for (const Run &run : runs) {
        // A longer list would make read() refuse the whole file.
        if (array.size() == maximumRuns)
            break;
        array.append(QJsonObject{{QStringLiteral("font"), run.font},
                                 {QStringLiteral("characters"), run.characters.left(maximumCharacters)}});
    }
    return StartupFile::write(path, QJsonObject{{QStringLiteral("runs"), array}}, formatVersion, error);
}

void StartupText::warm(const QList<Run> &runs, const std::function<void()> &between)
{
    // A few characters at a time, so that `between` comes often.
    constexpr qsizetype charactersAtOnce = 12;
    // In the format the scene graph's text draws to; the glyphs are made whole whatever the
    // canvas shows of them.
    QImage canvas(256, 64, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    for (const Run &run : runs) {
        QFont font;
        if (run.characters.isEmpty() || !font.fromString(run.font))
            continue;
        for (qsizetype at = 0; at < run.characters.size(); at += charactersAtOnce) {
            if (between)
                between();
            qsizetype count = std::min(charactersAtOnce, run.characters.size() - at);
            // Never split a surrogate pair.
            if (at + count < run.characters.size() && run.characters.at(at + count - 1).isHighSurrogate())
                ++count;
            // No width is set, so the single line takes the whole piece.
            QTextLayout layout(run.characters.mid(at, count), font);
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            // Drawn once too: the window's text then finds its glyphs' boxes and images made.
            for (const QGlyphRun &glyphs : layout.glyphRuns())
                painter.drawGlyphRun(QPointF(0, glyphs.rawFont().ascent()), glyphs);
            // The loop adds 12, so a piece of 13 needs one more: starting at 0 with a pair at 11
            // and 12, the next piece starts at 13.
            if (count > charactersAtOnce)
                ++at;
        }
    }
}

QString StartupText::defaultPath()
{
    return StartupFile::defaultPath(QStringLiteral("startup-text.json"));
}
