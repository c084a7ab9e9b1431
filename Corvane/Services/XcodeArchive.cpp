/*
 * Works out an archive's application name, version, build and identifier from its property list,
 * falling back to the folder name when the list gives no name. Each value is accepted only if it
 * has the expected type, so a malformed entry counts as absent rather than failing the whole read.
 */
#include "Services/XcodeArchive.h"

#include "Platform/Paths.h"
#include "Platform/PropertyList.h"

#include <QRegularExpression>
#include <QVariantMap>

namespace XcodeArchive {

namespace {

QString withoutExtension(const QString &name)
{
    // A leading dot or a trailing one does not start an extension: ".foo" and "Foo." come back
    // whole. Only the last dot counts, so the dots of a time such as "10.30.45" survive.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == name.size() - 1)
        return name;
    return name.left(dot);
}

QString trimSpacesAndTabs(const QString &text)
{
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

std::optional<QString> text(const QVariantMap &map, const char *key)
{
    const auto it = map.constFind(QLatin1String(key));
    // The type is checked because toString() would also convert other values, such as a number,
    // into text.
    if (it == map.constEnd() || it->typeId() != QMetaType::QString)
        return std::nullopt;
    return it->toString();
}

std::optional<Details> fallback(const QString &archivePath)
{
    const std::optional<QString> name = nameFromArchiveURL(archivePath);
    if (!name)
        return std::nullopt;
    return Details{*name, std::nullopt, std::nullopt, std::nullopt};
}

} // namespace

QString Details::title() const
{
    if (version && !version->isEmpty())
        return appName + QLatin1Char(' ') + *version;
    return appName;
}

std::optional<QString> nameFromArchiveURL(const QString &archivePath)
{
    static const QRegularExpression datePattern(QStringLiteral("\\s+\\d{4}-\\d{1,2}-\\d{1,2}"),
                                                QRegularExpression::UseUnicodePropertiesOption);
    QString name = withoutExtension(Paths::lastComponent(archivePath));
    // For "Foo 2024-01-15 10.30.45" the match starts at index 3, leaving "Foo". A name that begins
    // with the date has no white space before it, so it is not cut there.
    const QRegularExpressionMatch match = datePattern.match(name);
    if (match.hasMatch())
        name = trimSpacesAndTabs(name.left(match.capturedStart()));
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

std::optional<Details> read(const QString &archivePath)
{
    const std::optional<QVariantMap> top =
        PropertyList::loadDictionary(Paths::join(archivePath, QStringLiteral("Info.plist")));
    if (!top)
        return fallback(archivePath);

    // Anything but a dictionary becomes an empty map, so every lookup below finds nothing and the
    // folder name is used.
    const QVariant propertiesValue = top->value(QStringLiteral("ApplicationProperties"));
    const QVariantMap properties =
        propertiesValue.typeId() == QMetaType::QVariantMap ? propertiesValue.toMap() : QVariantMap();

    // "Applications/Foo.app" gives "Foo"; a missing path, or one ending in just ".app", leaves the
    // name empty for the fallback below.
    QString name = Paths::lastComponent(text(properties, "ApplicationPath").value_or(QString()));
    if (name.endsWith(QLatin1String(".app")))
        name.chop(4);
    if (name.isEmpty())
        name = nameFromArchiveURL(archivePath).value_or(QString());
    if (name.isEmpty())
        return std::nullopt;
    return Details{name, text(properties, "CFBundleShortVersionString"), text(properties, "CFBundleVersion"),
                   text(properties, "CFBundleIdentifier")};
}

} // namespace XcodeArchive
