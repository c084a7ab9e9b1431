#pragma once

// AppImages: single executable files that integrators (AppImageLauncher, Gear Lever,
// appimaged) keep in a few folders and announce with a desktop entry of the user.
//
//   files    executable regular "*.AppImage" files (links are not followed) directly in
//            ~/Applications, ~/AppImages, ~/.local/bin and /Applications
//   entry    the desktop entry in ~/.local/share/applications whose Exec (or TryExec)
//            program is the file; its X-AppImage-Name / X-AppImage-Version, else Name, name
//            the application
//   name     else the file name up to its version ("Krita-5.2.2-x86_64.AppImage" → "Krita")
//
// Reads are blocking: call them off the UI thread.

#include "Platform/FileStat.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace AppImages {

struct Folders
{
    QStringList roots;      // searched in order, one level deep
    QString desktopEntries; // the user's applications folder

    // ~/Applications, ~/AppImages, ~/.local/bin, /Applications; ~/.local/share/applications.
    static Folders defaults(const QString &home);
};

struct DesktopEntry
{
    QString path;
    QString id; // the file name without ".desktop"
    QHash<QString, QString> fields;
};

struct AppImage
{
    QString path;
    QString name;
    QString version; // empty when no entry tells it
    std::optional<DesktopEntry> entry;
    FileStat::Identity identity;
    qint64 bytes = 0; // allocated size of the file
};

// A file name that ends in ".AppImage" (any case) after at least one character.
bool isAppImageFileName(QStringView fileName);

// The file name without ".AppImage", cut before the first "-", "_" or "." that a digit
// follows (the version), and before a trailing architecture ("-x86_64", "-aarch64").
QString nameFromFileName(const QString &fileName);

// The application desktop entries directly in `folder` (regular files, links not followed),
// by file name; at most `limit`.
QList<DesktopEntry> desktopEntries(const QString &folder, int limit = 5000);

// The entry whose Exec program (Workspace::execProgramPath) or TryExec path is `path`
// (compared as written, and with "." and ".." resolved); nothing when none is.
std::optional<DesktopEntry> entryFor(const QList<DesktopEntry> &entries, const QString &path);

// Every AppImage in the folders, in folder order, then by file name; a file reached through two
// folders (one a link to the other) once, by device and inode. `isCancelled` (may be
// empty) ends the listing early with what was found.
QList<AppImage> list(const Folders &folders, const std::function<bool()> &isCancelled = {});

// The AppImage at `path` as list() sees it (regular executable file, not a link), with the
// entry that names it among `entries`.
std::optional<AppImage> read(const QString &path, const QList<DesktopEntry> &entries);

// The names under which an application's data folders are looked for, case-folded: the
// application's name, the file's name up to its version, the entry's StartupWMClass; each a
// usable file name (not empty, no "/", not "." or "..", not starting with ".").
QSet<QString> ownNames(const AppImage &app);

// Names that other applications claim, case-folded: for every entry that is not `own`, its
// id, the id's last dotted element, its Name, its StartupWMClass, its Icon (a name) and the
// file name of its Exec program.
QSet<QString> claimedNames(const QList<DesktopEntry> &entries, const QString &own);

} // namespace AppImages
