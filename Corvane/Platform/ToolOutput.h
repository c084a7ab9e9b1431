#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <string_view>

// A system tool's answer read through the one process runner (argv only, its own process
// group, time-out). Blocks its thread: call it off the UI thread.
namespace ToolOutput {

// The standard output of `tool` run with `arguments` in the UTF-8 C locale (LC_ALL=C.UTF-8),
// when it ends with status 0 within
// `timeoutSeconds` and writes valid UTF-8 (at most `maximumBytes`); nothing otherwise, or
// when `tool` is empty.
std::optional<QString> text(const QString &tool, const QStringList &arguments, double timeoutSeconds,
                            std::size_t maximumBytes);

// `bytes` as text when they are valid UTF-8; nothing otherwise.
std::optional<QString> strictUtf8(std::string_view bytes);

} // namespace ToolOutput
