#pragma once

// The records the index-size read and the index helper pass around: the size read, the
// error with its kinds and texts, the daemon's reply codes, and the indexing state.

#include "Foundation/EnumText.h"
#include "Foundation/Expected.h"

#include <QString>

#include <cstdint>
#include <optional>

// One measured size of the index folder. Named plainly (not nested in the index service,
// which lives a layer above); the service refers to it under this name.
struct IndexSizeRead
{
    qint64 bytes = 0;
    // How the size was obtained: the daemon's or the local reader's account.
    QString diagnostics;

    bool operator==(const IndexSizeRead &) const = default;
};

struct SpotlightIndexError
{
    // The order gives the case number; the page model keeps the kind of the last failure.
    enum class Kind {
        operationFailed,
        notPermitted,
        permissionDenied,
        missingIndex,
        timedOut,
        busy,
        helperUnavailable,
        approvalRequired,
        unsupportedSignature,
        helperConnection,
        versionMismatch,
    };

    // Already localized.
    std::optional<QString> message;
    std::optional<QString> diagnostics;
    Kind kind = Kind::operationFailed;

    // The message, else the generic failure text.
    QString errorDescription() const;

    // The error for a daemon reply code 0 to 8, with the diagnostics unchanged. Code 0 only
    // arrives here with a negative size. Any larger code is treated like 1.
    static SpotlightIndexError forStatusCode(uint8_t code, const QString &diagnostics);

    // An error whose message is the localized text of `key`.
    static SpotlightIndexError make(Kind kind, const char *key, std::optional<QString> diagnostics);

    bool operator==(const SpotlightIndexError &) const = default;
};

template <>
struct EnumTraits<SpotlightIndexError::Kind>
{
    using K = SpotlightIndexError::Kind;
    static constexpr std::array<std::pair<K, const char *>, 11> cases{{
        {K::operationFailed, "operationFailed"},
        {K::notPermitted, "notPermitted"},
        {K::permissionDenied, "permissionDenied"},
        {K::missingIndex, "missingIndex"},
        {K::timedOut, "timedOut"},
        {K::busy, "busy"},
        {K::helperUnavailable, "helperUnavailable"},
        {K::approvalRequired, "approvalRequired"},
        {K::unsupportedSignature, "unsupportedSignature"},
        {K::helperConnection, "helperConnection"},
        {K::versionMismatch, "versionMismatch"},
    }};
};

// The result of one size read: every failure is a value, nothing throws.
using SpotlightIndexReadResult = Expected<IndexSizeRead, SpotlightIndexError>;

// Whether the system indexes the startup volume. Raw values are the case names.
enum class SpotlightIndexHealthState { enabled, disabled, error, unknown };

template <>
struct EnumTraits<SpotlightIndexHealthState>
{
    static constexpr std::array<std::pair<SpotlightIndexHealthState, const char *>, 4> cases{{
        {SpotlightIndexHealthState::enabled, "enabled"},
        {SpotlightIndexHealthState::disabled, "disabled"},
        {SpotlightIndexHealthState::error, "error"},
        {SpotlightIndexHealthState::unknown, "unknown"},
    }};
};
