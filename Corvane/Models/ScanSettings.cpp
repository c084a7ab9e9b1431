/*
 * Turns scan settings into and out of JSON, maps the large-file choices to folders, and answers
 * whether a path may be scanned or a duplicate removed. The rule and exclusion types each convert
 * one record, and their list functions pass through the shared templates, which call back into
 * those per-record conversions. Path questions first bring both sides to one standardised form and
 * then compare plain text, so the disk is touched only by the final check on duplicates. The
 * overloads without a home argument fetch the real home folder on each call and hand it to the
 * ones that take it.
 */
#include "Models/ScanSettings.h"

#include "Foundation/JsonValues.h"
#include "Models/JunkItem.h"
#include "Models/PersonalFolderNames.h"
#include "Platform/HomeFolder.h"
#include "Platform/Paths.h"
#include "Platform/UserDirs.h"
#include "Foundation/Localization.h"
#include "Platform/NativePath.h"

#include <QDir>
#include <QHash>

#include <sys/stat.h>

#include <algorithm>

namespace {

// A file URL's standardised path: relative paths are taken from the current folder.
QString standardizedFilePath(const QString &path)
{
    // A relative path resolves against the process's current folder at the moment of the call, so
    // the same stored text can give another result after that folder changes.
    if (path.startsWith(QLatin1Char('/')))
        return Paths::standardize(path);
    return Paths::standardize(Paths::join(QDir::currentPath(), path));
}

// T must offer a static fromJson returning an optional. An empty array yields an empty list, which
// callers can tell apart from nullopt, the answer for a value that is not an array or has a bad
// element.
template <typename T>
std::optional<QList<T>> decodeList(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    QList<T> out;
    out.reserve(array.size());
    for (const QJsonValue &element : array) {
        auto decoded = T::fromJson(element);
        if (!decoded)
            return std::nullopt;
        out.append(std::move(*decoded));
    }
    return out;
}

template <typename T>
QJsonArray encodeList(const QList<T> &list)
{
    QJsonArray array;
    for (const T &element : list)
        array.append(element.toJson());
    return array;
}

} // namespace

QString title(LargeFileRoot root)
{
    switch (root) {
    case LargeFileRoot::downloads:
        return localizedText(QStringLiteral("下载"));
    case LargeFileRoot::desktop:
        return localizedText(QStringLiteral("桌面"));
    case LargeFileRoot::movies:
        return localizedText(QStringLiteral("视频"));
    case LargeFileRoot::pictures:
        return localizedText(QStringLiteral("图片"));
    case LargeFileRoot::documents:
        return localizedText(QStringLiteral("文档"));
    }
    // Reached only by a value outside the enumerators; the text is then empty.
    return {};
}

QString folder(LargeFileRoot root, const QString &home)
{
    const char *name = "";
    switch (root) {
    case LargeFileRoot::downloads:
        name = "Downloads";
        break;
    case LargeFileRoot::desktop:
        name = "Desktop";
        break;
    case LargeFileRoot::movies:
        name = "Movies";
        break;
    case LargeFileRoot::pictures:
        name = "Pictures";
        break;
    case LargeFileRoot::documents:
        name = "Documents";
        break;
    }
    return Paths::join(home, QString::fromLatin1(name));
}

QStringList folders(LargeFileRoot root, const QString &home, const QMap<QString, QString> &userDirs)
{
    const QString keyText = QString::fromLatin1(userDirKey(root));
    QStringList out{folder(root, home)};
    // The map's value is joined below home. With "Videos" mapped for movies, the result is
    // home/Movies then home/Videos; with "Desktop" mapped for desktop, both paths are the same
    // text and just one is kept.
    const QString xdg = Paths::join(home, userDirs.value(keyText, UserDirs::defaultName(keyText)));
    if (!out.contains(xdg))
        out << xdg;
    return out;
}

QString folder(LargeFileRoot root)
{
    return folder(root, HomeFolder::real());
}

const QSet<LargeFileRoot> &defaultLargeFileRoots()
{
    // Built on the first call and shared by all later ones, so the returned reference stays valid
    // between calls.
    static const QSet<LargeFileRoot> roots{LargeFileRoot::downloads, LargeFileRoot::desktop, LargeFileRoot::movies};
    return roots;
}

QJsonObject CustomScanRule::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), uuidText(id)},
        {QStringLiteral("path"), path},
        {QStringLiteral("minAgeDays"), minAgeDays},
        {QStringLiteral("enabled"), enabled},
    };
}

std::optional<CustomScanRule> CustomScanRule::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QLatin1String("id"));
    const QJsonValue path = object.value(QLatin1String("path"));
    const QJsonValue enabled = object.value(QLatin1String("enabled"));
    const auto minAge = JsonValues::integer(object.value(QLatin1String("minAgeDays")));
    // A missing key reads as an undefined value, which fails these type tests just as a wrong type
    // does. The age is tested for presence and not for its value, so 0 days is accepted.
    if (!id.isString() || !path.isString() || !enabled.isBool() || !minAge)
        return std::nullopt;
    const auto uuid = uuidFromText(id.toString());
    if (!uuid)
        return std::nullopt;
    return CustomScanRule{*uuid, path.toString(), *minAge, enabled.toBool()};
}

QJsonArray CustomScanRule::listToJson(const QList<CustomScanRule> &rules)
{
    return encodeList(rules);
}

std::optional<QList<CustomScanRule>> CustomScanRule::listFromJson(const QJsonValue &value)
{
    return decodeList<CustomScanRule>(value);
}

// Mixes in the same fields that the defaulted equality compares, so equal rules hash alike. A
// field left out of the comparison must not be added here, or equal rules could land in different
// buckets.
size_t qHash(const CustomScanRule &rule, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, rule.id);
    seed = combine(seed, rule.path);
    seed = combine(seed, rule.minAgeDays);
    seed = combine(seed, rule.enabled);
    return seed;
}

QJsonObject ScanExclusion::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), uuidText(id)},
        {QStringLiteral("path"), path},
        {QStringLiteral("includesSubdirectories"), includesSubdirectories},
    };
}

std::optional<ScanExclusion> ScanExclusion::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QLatin1String("id"));
    const QJsonValue path = object.value(QLatin1String("path"));
    const QJsonValue subdirectories = object.value(QLatin1String("includesSubdirectories"));
    // The flag is required here: the member's default of true does not stand in for a missing key.
    if (!id.isString() || !path.isString() || !subdirectories.isBool())
        return std::nullopt;
    const auto uuid = uuidFromText(id.toString());
    if (!uuid)
        return std::nullopt;
    return ScanExclusion{*uuid, path.toString(), subdirectories.toBool()};
}

QJsonArray ScanExclusion::listToJson(const QList<ScanExclusion> &exclusions)
{
    return encodeList(exclusions);
}

std::optional<QList<ScanExclusion>> ScanExclusion::listFromJson(const QJsonValue &value)
{
    return decodeList<ScanExclusion>(value);
}

size_t qHash(const ScanExclusion &exclusion, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, exclusion.id);
    seed = combine(seed, exclusion.path);
    seed = combine(seed, exclusion.includesSubdirectories);
    return seed;
}

bool isSandboxed(const QString &home)
{
    // The slashes on both sides make this match whole folder names, with something below
    // Containers: "/Users/ana/Library/Containers/x/Data" matches,
    // "/Users/ana/Library/ContainersOld/x" does not. Case matters.
    return Paths::standardize(home).contains(QLatin1String("/Library/Containers/"));
}

bool isSandboxed()
{
    return isSandboxed(HomeFolder::real());
}

ScanScope currentScanScope()
{
    return isSandboxed() ? ScanScope::user : ScanScope::disk;
}

int ScanSettings::extraStageCount() const
{
    int count = 0;
    if (!largeFileRoots.isEmpty())
        ++count;
    if (!duplicateRoots.isEmpty())
        ++count;
    if (scanAppLeftovers)
        ++count;
    // Disabled rules alone add no stage, and several enabled ones add a single stage. Two
    // large-file roots, no duplicate roots, leftovers on and one disabled rule give 2.
    if (std::any_of(customScanRules.cbegin(), customScanRules.cend(),
                    [](const CustomScanRule &rule) { return rule.enabled; }))
        ++count;
    return count;
}

bool ScanSettings::isExcluded(const QString &path) const
{
    if (exclusions.isEmpty())
        return false;
    const QString tested = standardizedFilePath(path);
    for (const ScanExclusion &exclusion : exclusions) {
        const QString excluded = standardizedFilePath(exclusion.path);
        // The excluded path itself matches whatever includesSubdirectories says; the flag only
        // decides about what lies below it.
        if (tested == excluded)
            return true;
        // The added slash keeps siblings out: excluding "/data/old" covers "/data/old/a" but not
        // "/data/older".
        if (exclusion.includesSubdirectories && tested.startsWith(excluded + QLatin1Char('/')))
            return true;
    }
    return false;
}

// Answers true only when every test passes, with the cheap text tests ahead of the file system
// calls. It looks at the state on disk at the time of the call, so the answer can go stale and
// should not be stored.
bool JunkItem::isRemovableDuplicate() const
{
    if (kind != ItemKind::file || !relatedPath)
        return false;
    const QString itemPath = standardizedFilePath(url);
    const QString homePath = Paths::standardize(HomeFolder::real());
    const QString prefix = homePath + QLatin1Char('/');
    if (!itemPath.startsWith(prefix))
        return false;
    // The pieces are views into itemPath, which must outlive them. At least two are needed, a
    // personal folder and something in it: "Documents/a.txt" goes on, while "Documents" alone or a
    // file directly in home is refused.
    const auto pieces = QStringView(itemPath).mid(prefix.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return false;
    static const QStringList personal{QStringLiteral("Desktop"), QStringLiteral("Documents"), QStringLiteral("Movies"),
                                      QStringLiteral("Music"), QStringLiteral("Pictures")};
    if (!personal.contains(pieces.first().toString()))
        return false;

    const QByteArray native = NativePath::encode(itemPath);
    struct stat info
    { };
    // lstat has to come first because stat follows links: a link to an existing file would pass
    // the last test and be taken for the file itself.
    if (lstat(native.constData(), &info) == 0 && S_ISLNK(info.st_mode))
        return false;
    return stat(native.constData(), &info) == 0;
}
