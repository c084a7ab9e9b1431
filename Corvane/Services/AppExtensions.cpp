/*
 * Runs an external tool to list app extensions and to switch one on or off, and turns the tool's
 * text into records. Listing and switching both go through one runner, which folds a process
 * result into output, missing or failed. Listed text is parsed line by line; each kept line leads
 * to a read of that bundle's property list for its purpose, and the result is sorted. Filtering
 * and grouping work on a finished list and start no process. Nothing is remembered between calls,
 * so a list taken before a switch still shows the old state.
 */
#include "Services/AppExtensions.h"

#include "Common/ProcessRunner.h"
#include "Foundation/TextCompare.h"
#include "Platform/HomeFolder.h"
#include "Platform/Paths.h"
#include "Platform/PropertyList.h"
#include "Platform/ToolOutput.h"
#include "Platform/NativePath.h"

#include <algorithm>
#include <cerrno>

namespace AppExtensions {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Cuts at both ends only, so a "-" inside an identifier survives. With `marks`, "+
// com.a.ext(2.1)" becomes "com.a.ext(2.1)"; text made up of dropped characters alone ends with
// first == last and gives an empty string.
QString trimmed(QStringView text, bool marks = false)
{
    const auto drop = [marks](QChar c) { return isBlank(c) || (marks && (c == u'+' || c == u'-')); };
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && drop(text.at(first)))
        ++first;
    while (last > first && drop(text.at(last - 1)))
        --last;
    return text.mid(first, last - first).toString();
}

QString homeFolder(const Setup &setup)
{
    QString home = setup.home.isEmpty() ? HomeFolder::real() : setup.home;
    // isListedPath appends "/Applications/" to this, so "/Users/a/" would give a double slash and
    // match no path. A lone "/" is kept.
    while (home.size() > 1 && home.endsWith(u'/'))
        home.chop(1);
    return home;
}

// "." and ".." would let a path that reads as inside a folder lead anywhere.
bool hasDotComponents(const QString &path)
{
    // Whole components are compared, so a name such as "a..b" passes.
    const QStringList pieces = path.split(u'/');
    return std::any_of(pieces.cbegin(), pieces.cend(),
                       [](const QString &piece) { return piece == u'.' || piece == QLatin1String(".."); });
}

// Works on the text of the path alone, case-sensitively. The closing slash of each prefix keeps
// "/Applications2/E.appex" out.
bool isListedPath(const QString &path, const QString &home)
{
    if (!path.contains(QLatin1String(".appex")) || path.startsWith(QLatin1String("/System/")) || hasDotComponents(path))
        return false;
    return path.startsWith(QLatin1String("/Applications/")) || path.startsWith(home + QLatin1String("/Applications/"));
}

QString hostName(const QString &path)
{
    // The outermost .app wins: in "/Applications/A.app/Contents/B.app/E.appex" the host is "A". An
    // ".appex" piece does not end in ".app", so it is never taken for the host.
    for (const QString &piece : path.split(u'/', Qt::SkipEmptyParts)) {
        if (piece.endsWith(QLatin1String(".app")))
            return piece.chopped(4);
    }
    return QStringLiteral("—");
}

} // namespace

ToolRun run(const Setup &setup, const QStringList &arguments)
{
    std::vector<std::string> argv;
    argv.reserve(size_t(arguments.size()));
    for (const QString &argument : arguments)
        argv.push_back(argument.toStdString());
    ProcessRunOptions options;
    options.rawOutput = true;
    // Clamped before the cast, since a negative limit would turn into a huge size_t.
    options.maximumOutputBytes = size_t(std::max<qint64>(0, setup.maximumOutputBytes));
    const ProcessRun outcome =
        runProcess(NativePath::encode(setup.tool).toStdString(), argv, setup.timeoutSeconds, options);
    if (const auto *error = std::get_if<ProcessRunError>(&outcome)) {
        // ENOENT and ENOTDIR both mean that nothing is at the tool's path; another launch error,
        // such as a denied permission, counts as failed.
        const bool missing = error->kind == ProcessRunError::Kind::launch
                             && (error->errorNumber == ENOENT || error->errorNumber == ENOTDIR);
        return {missing ? ToolRun::Outcome::missing : ToolRun::Outcome::failed, {}};
    }
    const auto &result = std::get<ProcessRunResult>(outcome);
    // An empty ToolRun carries its default outcome, `failed`.
    if (result.timedOut || result.status != 0)
        return {};
    const auto out = ToolOutput::strictUtf8(result.stdoutText);
    const auto err = ToolOutput::strictUtf8(result.stderrText);
    // One stream with invalid UTF-8 discards both, so no partly decoded text reaches the parser.
    if (!out || !err)
        return {};
    QString text = *out;
    if (!err->isEmpty()) {
        // Keeps the last line of stdout and the first of stderr from fusing into one line, which
        // parseListing would split into the wrong fields.
        if (!text.isEmpty() && !text.endsWith(u'\n'))
            text.append(u'\n');
        text.append(*err);
    }
    return {ToolRun::Outcome::output, text};
}

Listing list(const Setup &setup)
{
    const ToolRun ran = run(setup, {QStringLiteral("-m"), QStringLiteral("-A"), QStringLiteral("-v")});
    Listing listing;
    listing.toolMissing = ran.outcome == ToolRun::Outcome::missing;
    if (listing.toolMissing)
        listing.missing << setup.tool;
    // A failed run leaves toolMissing false and the list empty.
    if (ran.outcome != ToolRun::Outcome::output)
        return listing;
    listing.items = parseListing(ran.text, homeFolder(setup));
    sort(listing.items);
    return listing;
}

// True tells that the tool ended with status 0 and readable output; the new state is not read
// back. The identifier is an argument of its own, so it needs no quoting.
bool setEnabled(const Setup &setup, const QString &identifier, bool enabled)
{
    const QStringList arguments{QStringLiteral("-e"), enabled ? QStringLiteral("use") : QStringLiteral("ignore"),
                                QStringLiteral("-i"), identifier};
    return run(setup, arguments).outcome == ToolRun::Outcome::output;
}

QList<AppExtension> parseListing(const QString &output, const QString &home)
{
    QList<AppExtension> items;
    // A line "-    com.a.ext(2.1)", a UUID, a date and
    // "/Applications/A.app/Contents/PlugIns/E.appex", joined by tabs, gives id "com.a.ext",
    // version "2.1", host "A", name "E" and enabled false.
    for (const QString &line : output.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u'\t');
        if (fields.size() < 4)
            continue;
        // Read before the marks are stripped from the head; a line with "+" or with no mark counts
        // as enabled.
        const bool enabled = !trimmed(fields.first()).startsWith(u'-');
        const QString head = trimmed(fields.first(), true);
        // The last parenthesis opens the version, so an earlier one stays part of the identifier.
        const qsizetype paren = head.lastIndexOf(u'(');
        if (paren < 0)
            continue;
        const QString path = trimmed(fields.last());
        // Comes before purposeOfBundle, so only bundles in the accepted folders are read from
        // disk.
        if (!isListedPath(path, home))
            continue;
        AppExtension item;
        item.id = trimmed(QStringView(head).left(paren));
        item.version = trimmed(QString(head.mid(paren + 1)).remove(u')'));
        item.path = path;
        item.enabled = enabled;
        item.hostApp = hostName(path);
        item.name = Paths::lastComponent(path);
        if (item.name.endsWith(QLatin1String(".appex")))
            item.name.chop(6);
        item.purpose = purposeOfBundle(path);
        items.append(item);
    }
    return items;
}

ExtensionPurpose purposeOfBundle(const QString &path)
{
    const auto info = PropertyList::loadDictionary(Paths::join(path, QStringLiteral("Contents/Info.plist")));
    if (!info)
        return ExtensionPurpose::other;
    const QVariant extension = info->value(QStringLiteral("NSExtension"));
    // toMap() on another type would give an empty map and end in the nullopt case below instead of
    // `other`.
    if (extension.typeId() != QMetaType::QVariantMap)
        return ExtensionPurpose::other;
    const QVariant point = extension.toMap().value(QStringLiteral("NSExtensionPointIdentifier"));
    if (point.typeId() != QMetaType::QString)
        return ExtensionPurposes::fromExtensionPoint(std::nullopt);
    return ExtensionPurposes::fromExtensionPoint(point.toString());
}

void sort(QList<AppExtension> &items)
{
    // One key, compared as a whole: host first, then name.
    std::stable_sort(items.begin(), items.end(), [](const AppExtension &a, const AppExtension &b) {
        const int host = localizedCaseInsensitiveCompare(a.hostApp, b.hostApp);
        if (host != 0)
            return host < 0;
        return localizedCaseInsensitiveCompare(a.name, b.name) < 0;
    });
}

QList<AppExtension> filtered(const QList<AppExtension> &items, const QString &query)
{
    const QString needle = query.trimmed();
    if (needle.isEmpty())
        return items;
    QList<AppExtension> out;
    for (const AppExtension &item : items) {
        // Each field is searched on its own, so a query that spans two fields matches nothing.
        const QString fields[] = {item.name,    item.hostApp, item.id,
                                  item.version, item.path,    ExtensionPurposes::title(item.purpose)};
        if (std::any_of(std::begin(fields), std::end(fields),
                        [&](const QString &field) { return field.contains(needle, Qt::CaseInsensitive); }))
            out.append(item);
    }
    return out;
}

QList<ExtensionGroup> groups(const QList<AppExtension> &items)
{
    QList<ExtensionGroup> out;
    // One pass over the items per purpose gives the groups the enum's order while items keep
    // theirs.
    for (const ExtensionPurpose purpose : allCases<ExtensionPurpose>()) {
        ExtensionGroup group{purpose, {}};
        for (const AppExtension &item : items) {
            if (item.purpose == purpose)
                group.items.append(item);
        }
        if (!group.items.isEmpty())
            out.append(group);
    }
    return out;
}

} // namespace AppExtensions
