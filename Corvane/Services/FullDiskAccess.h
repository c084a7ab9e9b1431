#pragma once

#include "Foundation/EnumText.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>

enum class FullDiskAccessState { granted, denied, unknown };

template <>
struct EnumTraits<FullDiskAccessState>
{
    static constexpr std::array<std::pair<FullDiskAccessState, const char *>, 3> cases{{
        {FullDiskAccessState::granted, "granted"},
        {FullDiskAccessState::denied, "denied"},
        {FullDiskAccessState::unknown, "unknown"},
    }};
};

// Tells whether the application may read the user's protected places.
//
// Linux has no Full Disk Access gate: file permissions are the only gate, and the scan reports
// the folders it cannot read. The default probe therefore answers `granted`, unless the
// application runs in a sandbox that hides the home folder (a Flatpak without home access),
// where it answers `denied`. A probe built from two file tests instead tries the protected
// places one by one, as the gate's own system does; tests and previews use it to get any state
// without touching the disk. The tests are fixed at construction.
class FullDiskAccessProbe
{
public:
    using FileTest = std::function<bool(const QString &path)>;

    // The sandbox probe over "/.flatpak-info".
    FullDiskAccessProbe();
    // The sandbox probe over another Flatpak information file (tests).
    explicit FullDiskAccessProbe(QString flatpakInfoPath);
    // The walk over the protected places with these tests; a null test is the default one.
    FullDiskAccessProbe(FileTest isReadable, FileTest exists);

    // Recomputed on every call; a few file-system calls on the caller's thread. Never fails.
    FullDiskAccessState state() const;

    static QString standardFlatpakInfoPath() { return QStringLiteral("/.flatpak-info"); }
    // Whether a sandbox described by this Flatpak information file hides the home folder: the file
    // exists and the filesystems= key of its [Context] group grants neither "home" nor "host"
    // (with or without an access suffix such as ":ro"; a later "!home" or "!host" takes it
    // back). A file that exists but cannot be read hides it. No file: no sandbox.
    static bool sandboxHidesHome(const QString &flatpakInfoPath);
    // The same test over the file's content. Pure.
    static bool flatpakGrantsHome(QByteArrayView flatpakInfo);

    // The protected places below the account's real home folder, in the order they are tried.
    static QStringList probePaths();

    // Opens the file or folder for reading and closes it again.
    static bool defaultIsReadable(const QString &path);
    // Whether something exists at the path (a final symbolic link is followed).
    static bool defaultExists(const QString &path);

private:
    QString m_flatpakInfoPath; // empty: walk the protected places with the file tests
    FileTest m_isReadable;
    FileTest m_exists;
};
