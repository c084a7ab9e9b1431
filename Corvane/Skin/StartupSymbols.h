#pragma once

#include "Skin/SkinSymbol.h"

#include <QList>
#include <QString>

// The symbols of the main window's first frame, kept from one start for the next and drawn
// while the window compiles, so that its first synchronisation finds them made.
// Nothing depends on the file being right: a stale or missing one only leaves the drawing to
// the frame. Why it is there: drawing the symbols' SVGs is a large part of that
// synchronisation, and the main thread would otherwise wait for the compiling window; with the
// file the first frame came about 10 to 40 ms sooner.
namespace StartupSymbols {

inline constexpr qint64 maximumFileBytes = 256 * 1024;
// Larger drawings are not symbols of a first frame.
inline constexpr int maximumSide = 1024;

// The drawings kept at `path`; none for a missing, unreadable or damaged file (`error` says
// which of the last two), and none past the limits.
QList<SkinSymbol::Drawing> read(const QString &path, QString *error = nullptr);
// Replaces the file at `path` (its folder is made) with `drawings`, cut to the limit.
bool write(const QString &path, const QList<SkinSymbol::Drawing> &drawings, QString *error = nullptr);

// Takes the drawings made so far (the first frame's) and keeps them at `path`, on the pool,
// when they differ from `kept`.
void keepDrawn(const QString &path, const QList<SkinSymbol::Drawing> &kept);

// "Corvane/startup-symbols.json" in the user's cache folder.
QString defaultPath();

} // namespace StartupSymbols
