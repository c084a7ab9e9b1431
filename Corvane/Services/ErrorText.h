#pragma once

#include "Platform/PlatformError.h"

#include <QList>
#include <QString>

#include <optional>

// Decisions and texts over platform errors. Each looks at the whole chain of underlying errors.
// Pure; callable from any thread.

// The given error first, then each underlying error in turn; at most 8 records, never empty.
QList<PlatformError> errorChain(const PlatformError &error);

// Cocoa 257/513, POSIX 13/1 or OSStatus -5000 (this one record only).
bool isPermissionError(const PlatformError &error);

// True when any record of the chain is a permission error.
bool isPermissionDenied(const PlatformError &error);

// A cancelled task, or Cocoa 3072 / OSStatus -128 / OSStatus -60006 anywhere in the chain.
bool isUserCancellation(const PlatformError &error);

// The hint shown for failures caused by missing rights (looked up).
QString permissionHintText();

// Headline, line feed, "Domain(code) → Domain(code)…", and the outermost error's debug
// description on a last line when it has one. The headline is `message` when given, else the
// permission hint for permission failures, else the error's own description.
QString diagnosticErrorText(const PlatformError &error, const std::optional<QString> &message = std::nullopt);
