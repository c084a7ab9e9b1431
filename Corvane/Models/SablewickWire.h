#pragma once

// The messages exchanged with the privileged daemon Sablewick, in both directions (the
// daemon's stand-in in the tests uses the same declarations).
//
// JSON form: compact, members in the order the encoders below write them; a reader accepts
// any order, ignores members it does not know, treats a missing or null optional member as
// absent, and fails the whole message on a missing required member, a wrong JSON type or a
// text that is no UUID (8-4-4-4-12 hexadecimal, either case; written upper-case).
// Decoding failures are described the way the daemon describes them, e.g.
// `keyNotFound("version")`, `typeMismatch("identity.inode")`, `dataCorrupted(...)`.

#include "Foundation/Expected.h"
#include "Platform/PlatformError.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <cstdint>
#include <optional>

inline constexpr qint64 sablewickRequestVersion = 2;
inline constexpr qint64 sablewickProtocolVersion = 2;

using WireDecoded = QString; // the decoder's account of a failure

template <typename T>
using WireResult = Expected<T, WireDecoded>;

// The error of the privileged path; carries no text of its own and never crosses the wire.
struct UninstallPolicyError
{
    enum class Case {
        posix,
        deletionFailed,
        invalidTarget,
        targetChanged,
        invalidTrash,
        differentVolume,
        invalidAuthorization,
        notRoot,
    };

    Case kind = Case::invalidTarget;
    int32_t errorNumber = 0;              // posix
    QString reason;                       // deletionFailed
    std::optional<QString> recoveryPath;  // deletionFailed

    static UninstallPolicyError posix(int32_t errorNumber) { return {Case::posix, errorNumber, {}, {}}; }
    static UninstallPolicyError of(Case kind) { return {kind, 0, {}, {}}; }

    bool operator==(const UninstallPolicyError &) const = default;

    // Domain "Corvane.UninstallPolicyError", the case's position as code; `posix` wraps the
    // POSIX record of its errno, so permission checks see it.
    PlatformError toPlatformError() const;
};

// The identity of one entry as lstat reports it (a link describes itself).
struct UninstallIdentity
{
    int64_t device = 0;
    uint64_t inode = 0;
    int64_t changed = 0;
    int64_t changedNanos = 0;

    bool operator==(const UninstallIdentity &) const = default;

    // lstat of `path`; fails with `posix` and errno.
    static Expected<UninstallIdentity, UninstallPolicyError> capture(const QString &path);
    // As capture; an entry that is no directory (a link to one included) fails with
    // `invalidTarget`.
    static Expected<UninstallIdentity, UninstallPolicyError> captureDirectory(const QString &path);
};

struct UninstallRequest
{
    qint64 version = sablewickRequestVersion;
    QUuid id;
    QString path;
    QString bundleID;
    UninstallIdentity identity;

    // The name the daemon gives the moved bundle in the Trash: the bundle's name without its
    // last extension, cut to 40 Unicode scalars, "-", the upper-case id, ".app".
    QString expectedTrashName() const;

    QByteArray encoded() const;
    static WireResult<UninstallRequest> decode(const QByteArray &json);
};

struct UninstallReply
{
    std::optional<QUuid> id;
    std::optional<QString> destination;
    std::optional<QString> error;

    bool operator==(const UninstallReply &) const = default;

    QByteArray encoded() const;
    static WireResult<UninstallReply> decode(const QByteArray &json);
    // A JSON array of replies.
    static QByteArray encodeList(const QList<UninstallReply> &replies);
    static WireResult<QList<UninstallReply>> decodeList(const QByteArray &json);
};

struct TrashDeleteRequest
{
    QUuid id;
    QString name;
    UninstallIdentity identity;
};

struct TrashDeleteBatch
{
    qint64 version = sablewickRequestVersion;
    QList<TrashDeleteRequest> items;

    QByteArray encoded() const;
    static WireResult<TrashDeleteBatch> decode(const QByteArray &json);
};

struct SablewickCapabilities
{
    qint64 protocolVersion = sablewickProtocolVersion;
    QStringList operations;
    std::optional<double> idleExitSeconds;

    QByteArray encoded() const;
    static WireResult<SablewickCapabilities> decode(const QByteArray &json);

    // {"corvaneCapabilityProbe":1}, 28 bytes, made once.
    static const QByteArray &probeRequest();
};

namespace SablewickWire {
// Compact JSON of one identity (used inside the records; exposed for the tests).
QByteArray encodeIdentity(const UninstallIdentity &identity);
} // namespace SablewickWire
