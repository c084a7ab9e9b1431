#pragma once

#include <QList>
#include <QString>

#include <functional>

class QQuickItem;

// The text of the main window's first frame, kept from one start for the next: each font its
// text items use and the characters they show in it. Laying those out once makes the font
// engines (a font configuration match each) and the glyph metrics that the window's own text
// then finds in Qt's caches of this thread. The application does it on the main thread while the
// loader thread compiles the window's QML, when the main thread would otherwise wait. Nothing
// depends on the file being right: a stale or missing one only leaves that work to the window.
class StartupText
{
public:
    struct Run
    {
        QString font;       // QFont::toString()
        QString characters; // each character once, in the order first met
        bool operator==(const Run &) const = default;
    };

    // More runs or characters than this are not kept: a first frame has a few dozen fonts and
    // some hundred characters.
    static constexpr qsizetype maximumRuns = 64;
    static constexpr qsizetype maximumCharacters = 2048;
    static constexpr qint64 maximumFileBytes = 1024 * 1024;

    // The fonts and characters of every text item under `root`, shown or not (a hidden item lays
    // its text out too), in the order first met going down the tree a level at a time.
    static QList<Run> collect(const QQuickItem *root);

    // What to keep after a start that showed `shown`, when `kept` was kept: the fonts shown, each
    // with the characters kept for it before and then those new to it, so that text which changes
    // from start to start (sizes, counts) settles into one file. A font whose characters would pass
    // the limit starts again from those shown.
    static QList<Run> merged(const QList<Run> &shown, const QList<Run> &kept);

    // The runs kept at `path`; none for a missing, unreadable or damaged file (`error` says which
    // of the last two), and none past the limits.
    static QList<Run> read(const QString &path, QString *error = nullptr);
    // Replaces the file at `path` (its folder is made) with `runs`, cut to the limits.
    static bool write(const QString &path, const QList<Run> &runs, QString *error = nullptr);

    // Lays out and draws each run once (the glyphs' metrics, boxes and images are then cached
    // for the window), a few characters at a time, calling `between` before each step. Runs
    // whose font does not read are skipped.
    static void warm(const QList<Run> &runs, const std::function<void()> &between = {});

    // "Corvane/startup-text.json" in the user's cache folder.
    static QString defaultPath();
};
