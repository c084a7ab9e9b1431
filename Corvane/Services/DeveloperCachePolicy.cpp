#include "Services/DeveloperCachePolicy.h"

#include "Platform/Paths.h"
#include "Foundation/Localization.h"
#include "Services/RunningApplications.h"
#include "Foundation/TextFormat.h"

#include <algorithm>

namespace DeveloperCachePolicy {

QStringList cacheUnits(const QString &applicationName)
{
    QStringList out;
    for (const char *leaf : {"Cache", "CachedData", "Code Cache", "GPUCache"})
        out << QStringLiteral("Library/Application Support/") + applicationName + QLatin1Char('/')
                + QLatin1String(leaf);
    return out;
}

const QList<Tool> &tools()
{
    static const QList<Tool> table = [] {
        QList<Tool> out;
        out << Tool{QStringLiteral("dev.python.pip-cache"),
                    {QStringLiteral("Library/Caches/pip")},
                    {QStringLiteral("Library/Caches/pip/http"), QStringLiteral("Library/Caches/pip/http-v2"),
                     QStringLiteral("Library/Caches/pip/wheels")},
                    {},
                    {QStringLiteral("python"), QStringLiteral("pip")}};
        out << Tool{QStringLiteral("dev.yarn.cache"),
                    {QStringLiteral("Library/Caches/Yarn"), QStringLiteral(".yarn/berry/cache")},
                    {QStringLiteral("Library/Caches/Yarn"), QStringLiteral(".yarn/berry/cache")},
                    {},
                    {QStringLiteral("node"), QStringLiteral("yarn")}};
        out << Tool{QStringLiteral("dev.swiftpm.cache"),
                    {QStringLiteral("Library/Caches/org.swift.swiftpm")},
                    {QStringLiteral("Library/Caches/org.swift.swiftpm/repositories"),
                     QStringLiteral("Library/Caches/org.swift.swiftpm/artifacts"),
                     QStringLiteral("Library/Caches/org.swift.swiftpm/manifests")},
                    {QStringLiteral("com.apple.dt.Xcode")},
                    {QStringLiteral("swift"), QStringLiteral("xcodebuild")}};
        out << Tool{QStringLiteral("dev.vscode.cache"),
                    {QStringLiteral("Library/Application Support/Code"),
                     QStringLiteral("Library/Application Support/Code - Insiders")},
                    cacheUnits(QStringLiteral("Code")) + cacheUnits(QStringLiteral("Code - Insiders")),
                    {QStringLiteral("com.microsoft.VSCode"), QStringLiteral("com.microsoft.VSCodeInsiders")},
                    {QStringLiteral("code helper"), QStringLiteral("code - insiders helper")}};
        out << Tool{QStringLiteral("dev.cursor.cache"),
                    {QStringLiteral("Library/Application Support/Cursor")},
                    cacheUnits(QStringLiteral("Cursor")),
                    {QStringLiteral("com.todesktop.230313mzl4w4u92")},
                    {QStringLiteral("cursor")}};
        return out;
    }();
    return table;
}

std::optional<Tool> toolForRuleID(const QString &ruleID)
{
    for (const Tool &tool : tools()) {
        if (tool.ruleID == ruleID)
            return tool;
    }
    return std::nullopt;
}

namespace {
bool isInsideFolder(const QString &target, const QString &folder, const QString &home)
{
    return Paths::isSameOrInside(target, Paths::standardize(Paths::join(home, folder)));
}
} // namespace

std::optional<Tool> toolContaining(const QString &path, const QString &home)
{
    const QString target = Paths::standardize(path);
    for (const Tool &tool : tools()) {
        for (const QString &root : tool.roots) {
            if (isInsideFolder(target, root, home))
                return tool;
        }
    }
    return std::nullopt;
}

bool isInside(const QString &path, const QStringList &folders, const QString &home)
{
    const QString target = Paths::standardize(path);
    return std::any_of(folders.begin(), folders.end(),
                       [&](const QString &folder) { return isInsideFolder(target, folder, home); });
}

std::optional<QSet<QString>> processNames(const std::optional<QList<ProcessInfo>> &processes)
{
    if (!processes)
        return std::nullopt;
    QSet<QString> out;
    for (const ProcessInfo &process : *processes) {
        const QString name = process.executablePath.isEmpty() ? process.name
                                                              : Paths::lastComponent(process.executablePath);
        out.insert(name.toLower());
    }
    return out;
}

std::optional<QSet<QString>> runningProcessNames(const ProcessTable::Options &options)
{
    ProcessTable::Options withoutArguments = options;
    withoutArguments.wantsArguments = [](const ProcessInfo &) { return false; };
    return processNames(ProcessTable::currentUserProcesses(withoutArguments));
}

Activity currentActivity()
{
    return Activity{runningApplicationBundleIDs(true), runningProcessNames()};
}

namespace {
QStringList sorted(const QSet<QString> &set)
{
    QStringList out(set.begin(), set.end());
    std::stable_sort(out.begin(), out.end());
    return out;
}
} // namespace

std::optional<QString> blockedReason(const QSet<QString> &bundles, const QStringList &processPrefixes,
                                     const QSet<QString> &runningBundleIDs,
                                     const std::optional<QSet<QString>> &processNames)
{
    for (const QString &running : sorted(runningBundleIDs)) {
        for (const QString &bundle : bundles) {
            if (running == bundle || running.startsWith(bundle + QStringLiteral(".helper")))
                return formatText(localizedText(QStringLiteral("App 正在运行（%@），跳过")), {running});
        }
    }
    if (!processNames)
        return localizedText(QStringLiteral("无法确认开发工具运行状态，已跳过；请稍后重新扫描。"));
    for (const QString &name : sorted(*processNames)) {
        const QString lower = name.toLower();
        for (const QString &prefix : processPrefixes) {
            if (lower.startsWith(prefix))
                return formatText(localizedText(QStringLiteral("相关进程正在运行（%@），请退出后重新扫描或清理。")),
                                  {name});
        }
    }
    return std::nullopt;
}

} // namespace DeveloperCachePolicy
