#pragma once

#include "Foundation/EnumText.h"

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

// Tells whether the application may read places that only Full Disk Access opens, by trying a
// few of them. The two file tests are fixed at construction; tests pass their own.
class FullDiskAccessProbe
{
public:
    using FileTest = std::function<bool(const QString &path)>;

    // With the default tests.
    FullDiskAccessProbe();
    FullDiskAccessProbe(FileTest isReadable, FileTest exists);

    // Recomputed on every call; a few file-system calls on the caller's thread.
    FullDiskAccessState state() const;

    // The protected places below the account's real home folder, in the order they are tried.
    static QStringList probePaths();

    // Opens the file or folder for reading and closes it again.
    static bool defaultIsReadable(const QString &path);
    // Whether something exists at the path (a final symbolic link is followed).
    static bool defaultExists(const QString &path);

private:
    FileTest m_isReadable;
    FileTest m_exists;
};
