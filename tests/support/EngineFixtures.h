#pragma once

#include "Models/RuleCatalog.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Builders for fixture homes of the scan engine tests; each creates missing parent folders.
namespace EngineFixtures {

// Writes `size` bytes of data (real blocks, not sparse) and returns the path.
QString writeFile(const QString &path, qint64 size = 4096);
QString makeFolder(const QString &path);
bool makeLink(const QString &target, const QString &link);
// Sets modification and access time (seconds since the epoch, UTC), not following a final link.
bool setModified(const QString &path, qint64 secondsSinceEpoch);
// st_blocks × 512 of the entry itself.
qint64 allocatedSize(const QString &path);

// A rule with neutral texts: category cache, risk safe, no requirement.
ScanRule rule(const QString &id, const QStringList &includes, const QStringList &excludes = {},
              std::optional<qint64> minAgeDays = std::nullopt);

// An Xcode archive folder holding an Info.plist (XML) with "ApplicationProperties" made of the
// given keys (absent ones left out); no property list when `infoPlist` is absent.
QString writeXcodeArchive(const QString &archivePath, const std::optional<QByteArray> &infoPlist);
QByteArray xcodeInfoPlist(const std::optional<QString> &applicationPath, const std::optional<QString> &version,
                          const std::optional<QString> &build, const std::optional<QString> &identifier);

} // namespace EngineFixtures
