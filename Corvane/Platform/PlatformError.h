#pragma once

#include <QString>

#include <memory>
#include <optional>

// Error domains as the rest of the program compares them (exact texts).
namespace ErrorDomain {
inline constexpr char cocoa[] = "NSCocoaErrorDomain";
inline constexpr char posix[] = "NSPOSIXErrorDomain";
inline constexpr char osStatus[] = "NSOSStatusErrorDomain";
// The error of a background task that was cancelled.
inline constexpr char taskCancellation[] = "CorvaneTaskCancellation";
} // namespace ErrorDomain

// File-manager error codes of the Cocoa domain that this layer produces or tests for.
namespace CocoaError {
enum : int {
    fileNoSuchFile = 4,
    fileReadUnknown = 256,
    fileReadNoPermission = 257,
    fileReadNoSuchFile = 260,
    fileWriteUnknown = 512,
    fileWriteNoPermission = 513,
    fileWriteFileExists = 516,
    fileWriteOutOfSpace = 640,
    fileWriteVolumeReadOnly = 642,
    userCancelled = 3072,
    featureUnsupported = 3328,
};
} // namespace CocoaError

// One platform error record: domain, code, the user message, optional diagnostics and the error
// it wraps. Copies share the underlying chain.
struct PlatformError
{
    // What a failed file call was doing; chooses between the read and write families of codes.
    enum class FileOperation { read, write, move, remove };

    QString domain;
    qint64 code = 0;
    QString localizedDescription;
    std::optional<QString> debugDescription;
    std::optional<QString> filePath;
    std::shared_ptr<const PlatformError> underlying;

    PlatformError() = default;
    PlatformError(QString domain, qint64 code, QString localizedDescription);

    // The error a cancelled background task reports.
    static PlatformError taskCancellation();
    bool isTaskCancellation() const;

    // A bare POSIX record; its description is the system's text for the code.
    static PlatformError posix(int errorNumber);

    // The Cocoa file error for a failed call on `path`, wrapping the POSIX record of
    // `errorNumber`: EACCES/EPERM → 257 (read) or 513; ENOENT/ENOTDIR → 260 (read) or 4;
    // EEXIST → 516; ENOSPC/EDQUOT → 640; EROFS → 642; anything else → 256 (read) or 512.
    static PlatformError fromErrno(int errorNumber, FileOperation operation, const QString &path);

    PlatformError wrapping(PlatformError inner) const;
    PlatformError withDebugDescription(QString text) const;
};
