#pragma once

#include "Foundation/EnumText.h"
#include "Foundation/UuidText.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// Personal folders offered for the large-file search.
enum class LargeFileRoot { downloads, desktop, movies, pictures, documents };

template <>
struct EnumTraits<LargeFileRoot>
{
    static constexpr std::array<std::pair<LargeFileRoot, const char *>, 5> cases{{
        {LargeFileRoot::downloads, "downloads"},
        {LargeFileRoot::desktop, "desktop"},
        {LargeFileRoot::movies, "movies"},
        {LargeFileRoot::pictures, "pictures"},
        {LargeFileRoot::documents, "documents"},
    }};
};

// Translated on every read.
QString title(LargeFileRoot root);
// The folder below the account's real home folder ("Downloads", "Desktop", …).
QString folder(LargeFileRoot root);
QString folder(LargeFileRoot root, const QString &home);
// The root's folders below a home: the macOS name, then the XDG personal folder of the same
// kind (Download, Desktop, Videos, Pictures, Documents) as the home's user-dirs.dirs names
// it, else its English name; without duplicates.
QStringList folders(LargeFileRoot root, const QString &home, const QMap<QString, QString> &userDirs);
// {downloads, desktop, movies}.
const QSet<LargeFileRoot> &defaultLargeFileRoots();

// One folder rule of the user's.
struct CustomScanRule
{
    QUuid id;
    QString path;
    qint64 minAgeDays = 0;
    bool enabled = true;

    bool operator==(const CustomScanRule &other) const = default;

    QJsonObject toJson() const;
    // Fails on a missing key, a wrong type or a bad "id"; extra keys are ignored.
    static std::optional<CustomScanRule> fromJson(const QJsonValue &value);
    static QJsonArray listToJson(const QList<CustomScanRule> &rules);
    // All or nothing: one bad element fails the whole list.
    static std::optional<QList<CustomScanRule>> listFromJson(const QJsonValue &value);
};

size_t qHash(const CustomScanRule &rule, size_t seed = 0) noexcept;

// One path the user excludes from every scan.
struct ScanExclusion
{
    QUuid id;
    QString path;
    bool includesSubdirectories = true;

    bool operator==(const ScanExclusion &other) const = default;

    QJsonObject toJson() const;
    static std::optional<ScanExclusion> fromJson(const QJsonValue &value);
    static QJsonArray listToJson(const QList<ScanExclusion> &exclusions);
    static std::optional<QList<ScanExclusion>> listFromJson(const QJsonValue &value);
};

size_t qHash(const ScanExclusion &exclusion, size_t seed = 0) noexcept;

// What a scan reports as its reach: only the user's folders inside an app sandbox.
enum class ScanScope { user, disk };

template <>
struct EnumTraits<ScanScope>
{
    static constexpr std::array<std::pair<ScanScope, const char *>, 2> cases{{
        {ScanScope::user, "user"},
        {ScanScope::disk, "disk"},
    }};
};

// Whether the real home folder lies inside an app container ("/Library/Containers/" in its
// path). Computed afresh on every call.
bool isSandboxed();
bool isSandboxed(const QString &home);
// `user` when sandboxed, `disk` otherwise.
ScanScope currentScanScope();

// What one scan is told to do.
struct ScanSettings
{
    qint64 largeFileThresholdBytes = 0;
    qint64 largeFileMinAgeDays = 0;
    QStringList largeFileRoots;
    QStringList duplicateRoots;
    bool scanAppLeftovers = false;
    bool includeContainers = false;
    QList<CustomScanRule> customScanRules;
    QList<ScanExclusion> exclusions;
    QSet<QString> disabledRuleIDs; // default-on rules switched off
    QSet<QString> enabledRuleIDs;  // default-off rules switched on

    bool operator==(const ScanSettings &other) const = default;

    // Whether a rule of the table runs: a default-on one unless switched off, a default-off
    // one only when switched on.
    bool runsRule(const QString &id, bool defaultEnabled) const
    {
        return defaultEnabled ? !disabledRuleIDs.contains(id) : enabledRuleIDs.contains(id);
    }

    // Stages that run besides the rules (0 to 4).
    int extraStageCount() const;
    // Whether `path` falls under one of the exclusions (both sides standardised, exact text).
    bool isExcluded(const QString &path) const;
};
