#pragma once

#include <QString>
#include <QStringList>

// Expands a path pattern into absolute paths.
//
// "~" is the home folder and "~/" starts below it; any other pattern is read from "/" (even
// without a leading "/"). The path is cut at "/" with empty components dropped; "." and ".."
// stay as written. A component holding "*" matches whole entry names of the folder above it,
// each "*" standing for any run of characters (case-sensitive, hidden entries included); the
// matches of one folder come in file-manager order, depth first across folders. Literal
// components never touch the disk, so a result may name a place that does not exist.
//
// Never fails: a folder that cannot be listed contributes nothing. Pure apart from the
// listings; safe from any thread.
QStringList expandPathPattern(const QString &pattern, const QString &home);

// Whether `name` matches one wildcard component as a whole ("*" is any run, the empty one
// included; every other character stands for itself).
bool pathPatternComponentMatches(const QString &component, const QString &name);
