#pragma once

#include <QString>

// Lexical path helpers. None of them touches the disk.
namespace Paths {

// Resolves "." and "..", collapses repeated "/", drops a trailing "/" (except for "/" itself).
// Relative paths stay relative; ".." above the root of an absolute path is dropped.
QString standardize(const QString &path);

// True when `path` equals `folder` or lies below it (both standardised by the caller).
bool isSameOrInside(const QString &path, const QString &folder);

// True when `path` lies strictly below `folder` (both standardised by the caller).
bool isStrictlyInside(const QString &path, const QString &folder);

// Joins a folder and a relative path with exactly one "/" between them.
QString join(const QString &folder, const QString &relative);

// The last path component ("" for "/").
QString lastComponent(const QString &path);

// The path without its last component ("/" for a child of the root).
QString parent(const QString &path);

} // namespace Paths
