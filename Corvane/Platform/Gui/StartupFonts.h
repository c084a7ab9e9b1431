#pragma once

#include <QFont>
#include <QList>
#include <QString>

#include <functional>

class QQuickItem;

// The fonts of the main window's first frame, kept from one start for the next and prepared
// while the window compiles, so that building the window finds their engines made.
// Nothing depends on the file being right: a stale or missing one only leaves the fonts to the
// window. Why it is there: each new font size or weight costs a font configuration match and,
// for a new file, opening the face (about 1.5 ms each, a dozen in the first frame), on the
// main thread while it builds the window; prepared during the compile wait, the first frame
// came 10 to 17 ms sooner offscreen and 23 to 30 ms sooner on X.
namespace StartupFonts {

inline constexpr qint64 maximumFileBytes = 16 * 1024;
inline constexpr int maximumFonts = 32;
inline constexpr int maximumSize = 512;

// The fonts kept at `path`; none for a missing, unreadable or damaged file (`error` says which
// of the last two).
QList<QFont> read(const QString &path, QString *error = nullptr);
// Replaces the file at `path` (its folder is made) with `fonts`, cut to the limit. Only the
// family, size, weight and slant are kept: they choose the font's engine.
bool write(const QString &path, const QList<QFont> &fonts, QString *error = nullptr);

// The fonts of the visible items under `root` (texts and controls), each once, in the items'
// order.
QList<QFont> collect(const QQuickItem *root);

// Makes each font's engine, in order, while `more` answers true (asked before each).
void prepare(const QList<QFont> &fonts, const std::function<bool()> &more);

// The fonts `root` shows now, kept at `path` on the pool when they differ from `kept`.
void keepShown(const QString &path, const QQuickItem *root, const QList<QFont> &kept);

// "Corvane/startup-fonts.json" in the user's cache folder.
QString defaultPath();

} // namespace StartupFonts
