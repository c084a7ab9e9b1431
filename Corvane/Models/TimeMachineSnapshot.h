#pragma once

// One local snapshot as the snapshots page lists it, and the error of reading or deleting
// snapshots with its user messages.

#include "Foundation/EnumText.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>

struct TimeMachineSnapshot
{
    QUuid id;
    QString name; // as read
    QDateTime date;
    std::optional<quint64> transactionID; // absent when unknown or 0
    std::optional<qint64> privateBytes;   // absent when not asked for or not readable
    std::optional<qint32> sizeErrorCode;  // errno of a failed size read

    // Where snapper keeps it (empty and absent for other sources): the configuration, the
    // volume it snapshots (its mount point), the snapshot's number, and its description as
    // snapper stores it.
    QString config;
    QString volume;
    std::optional<quint64> number;
    QString description;

    bool operator==(const TimeMachineSnapshot &) const = default;
};

struct TimeMachineSnapshotError
{
    enum class Kind { read, invalidData, changed, cancelled, timedOut, deletion };
    // What stopped a read: the message names what this system lacks, or what snapper said.
    // noSnapshotFileSystem: no snapper, and the startup volume's file system (`fileSystem`)
    // keeps no snapshots of its own, so installing snapper would not help.
    enum class ReadCause {
        failed,
        snapperMissing,
        noConfiguration,
        serviceUnavailable,
        notPermitted,
        noSnapshotFileSystem
    };

    Kind kind = Kind::read;
    QString diagnostics;
    ReadCause cause = ReadCause::failed;
    QString fileSystem = {};

    // The user message of the kind (looked up).
    QString errorDescription() const;

    bool operator==(const TimeMachineSnapshotError &) const = default;
};

template <>
struct EnumTraits<TimeMachineSnapshotError::Kind>
{
    using K = TimeMachineSnapshotError::Kind;
    static constexpr std::array<std::pair<K, const char *>, 6> cases{{
        {K::read, "read"},
        {K::invalidData, "invalidData"},
        {K::changed, "changed"},
        {K::cancelled, "cancelled"},
        {K::timedOut, "timedOut"},
        {K::deletion, "deletion"},
    }};
};
