/*
 * Lists GNOME Shell extensions from their metadata files and switches them on or off through the
 * command-line tools. list() first needs both tools, then the shell's state from gsettings, and
 * only then scans the folders, applying that state to each extension. The state comes from text in
 * GVariant notation, which parseStringArray and parseBoolean turn into lists and a flag.
 * setEnabled runs the other tool and reads the state again, so its answer rests on what the
 * shell's settings say afterwards. The tools run synchronously, each run limited by the
 * environment's time-out.
 */
#include "Services/GnomeShellExtensions.h"

#include "Platform/ToolOutput.h"

#include "Common/ProcessRunner.h"
#include "Platform/AppLocations.h"
#include "Platform/FileIO.h"
#include "Platform/FileStat.h"
#include "Platform/HomeFolder.h"
#include "Platform/Paths.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <algorithm>
#include <limits>

namespace GnomeShellExtensions {

namespace {

// A metadata.json is a few hundred bytes; anything far larger is not one.
constexpr qint64 maximumMetadataBytes = 256 * 1024;
const QString schema = QStringLiteral("org.gnome.shell");

// Makes a text from metadata fit for one line. A text of nothing but control characters comes back
// empty, which readExtension relies on for its fallbacks.
QString shown(QString text)
{
    for (QChar &c : text) {
        // The line and paragraph separators have Unicode categories of their own, so the control
        // test alone would let them through.
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return text.trimmed();
}

// Stdout of a run that ended with status 0 in time, as valid UTF-8.
std::optional<QString> runTool(const QString &tool, const QStringList &arguments, double timeoutSeconds)
{
    return ToolOutput::text(tool, arguments, timeoutSeconds, 1024 * 1024);
}

std::optional<QString> readKey(const Environment &environment, const QString &key)
{
    return runTool(environment.gsettingsPath, {QStringLiteral("get"), schema, key}, environment.timeoutSeconds);
}

// One quoted GVariant string from `at` (on its quote), with GLib's escapes (\a \b \f \n \r \t
// \v, \\ \' \", \uXXXX, \UXXXXXXXX); moves `at` past its closing quote. `closed` false: the text
// ends inside it. `value` none: it holds an escape GLib never prints (the string is passed over).
struct Quoted
{
    // `closed` and `value` are separate so that the caller can tell a broken array, which it
    // refuses, from one unusable entry, which it skips.
    bool closed = false;
    std::optional<QString> value;
};

// `at` must be a valid index on the opening quote. It advances even when the string turns out to
// be unclosed, so it is of no use to the caller then.
Quoted quoted(const QString &text, qsizetype &at)
{
    const QChar quote = text.at(at++);
    QString out;
    bool bad = false;
    while (at < text.size()) {
        const QChar c = text.at(at++);
        // Only the kind of quote that opened the string closes it: in "it's" the apostrophe is
        // plain text. A bad string is still read up to here, which leaves `at` in the right place
        // for the next entry.
        if (c == quote)
            return {true, bad ? std::nullopt : std::optional<QString>(out)};
        if (c != u'\\') {
            out.append(c);
            continue;
        }
        // A backslash as the very last character has nothing to escape; the string counts as
        // unclosed.
        if (at >= text.size())
            break;
        const QChar e = text.at(at++);
        const auto hex = [&](qsizetype digits) -> std::optional<char32_t> {
            const QStringView part = QStringView(text).mid(at, digits);
            if (part.size() != digits)
                return std::nullopt;
            // toUInt is more lenient than the notation and would take a sign or a "0x" prefix, so
            // each character is checked to be a hex digit first.
            for (const QChar d : part) {
                const char16_t u = d.unicode();
                if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
                    return std::nullopt;
            }
            bool ok = false;
            const uint code = part.toUInt(&ok, 16);
            if (!ok)
                return std::nullopt;
            // Moves on only after success. When the digits are wrong, they are read as ordinary
            // characters up to the closing quote, and the string is dropped as bad.
            at += digits;
            return char32_t(code);
        };
        switch (e.unicode()) {
        case u'\\':
        case u'\'':
        case u'"':
            out.append(e);
            break;
        case u'a':
            out.append(u'\a');
            break;
        case u'b':
            out.append(u'\b');
            break;
        case u'f':
            out.append(u'\f');
            break;
        case u'n':
            out.append(u'\n');
            break;
        case u'r':
            out.append(u'\r');
            break;
        case u't':
            out.append(u'\t');
            break;
        case u'v':
            out.append(u'\v');
            break;
        case u'u':
        case u'U': {
            const auto code = hex(e == u'u' ? 4 : 8);
            if (!code || *code > 0x10ffff || (*code >= 0xd800 && *code <= 0xdfff))
                bad = true;
            else // QString::fromUcs4 would drop a U+FEFF as a byte-order mark
                out.append(QStringView(QChar::fromUcs4(*code)));
            break;
        }
        default:
            bad = true;
        }
    }
    return {};
}

} // namespace

Environment Environment::installed(const QString &home)
{
    Environment environment;
    // findExecutable gives an empty string when the tool is not found; list() reads that as
    // missing.
    environment.gsettingsPath = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    environment.gnomeExtensionsPath = QStandardPaths::findExecutable(QStringLiteral("gnome-extensions"));
    // The order matters: scanFolders lets the first folder with a readable copy win.
    for (const QString &data : AppLocations::xdgDataFolders(home.isEmpty() ? HomeFolder::real() : home))
        environment.folders << Paths::join(data, QStringLiteral("gnome-shell/extensions"));
    return environment;
}

bool ShellState::isOn(const QString &uuid) const
{
    // Being disabled outweighs being enabled: a uuid in both lists is off.
    return !userExtensionsDisabled && enabled.contains(uuid) && !disabled.contains(uuid);
}

bool validUuid(const QString &uuid)
{
    // The uuid becomes a path component and a command argument. A slash or ".." could lead out of
    // the extension folder, and a leading "-" could be taken for an option. The ".." test covers
    // the whole text, so "a..b" is refused as well.
    if (uuid.isEmpty() || uuid.size() > 255 || uuid == u'.' || uuid.startsWith(u'-')
        || uuid.contains(QLatin1String("..")) || uuid.contains(u'/'))
        return false;
    return std::none_of(uuid.cbegin(), uuid.cend(),
                        [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; });
}

std::optional<QStringList> parseStringArray(const QString &input)
{
    QString text = input.trimmed();
    // An empty array carries its type, because its elements cannot show it: "@as []" is cut to
    // "[]" here.
    if (text.startsWith(QLatin1String("@as")))
        text = text.mid(3).trimmed();
    if (!text.startsWith(u'[') || !text.endsWith(u']'))
        return std::nullopt;
    QStringList out;
    qsizetype at = 1;
    // Index of the closing bracket, where a well-formed list has to end.
    const qsizetype end = text.size() - 1;
    const auto skipBlanks = [&] {
        while (at < end && text.at(at).isSpace())
            ++at;
    };
    skipBlanks();
    if (at == end)
        return out;
    while (true) {
        skipBlanks();
        // A trailing comma, as in "['a',]", is refused here because `at` has reached the bracket.
        // So is a lone "[", which passes the bracket test above with `end` 0 and `at` 1.
        if (at >= end || (text.at(at) != u'\'' && text.at(at) != u'"'))
            return std::nullopt;
        const Quoted value = quoted(text, at);
        // An unclosed string such as "['a]" runs over the bracket to the end of the text and makes
        // the whole array unreadable.
        if (!value.closed || at > end)
            return std::nullopt;
        // An entry with an escape GLib never prints is passed over; the others stay.
        if (value.value)
            out << *value.value;
        skipBlanks();
        if (at == end)
            return out;
        if (text.at(at) != u',')
            return std::nullopt;
        ++at;
    }
}

std::optional<bool> parseBoolean(const QString &text)
{
    const QString value = text.trimmed();
    if (value == QLatin1String("true"))
        return true;
    if (value == QLatin1String("false"))
        return false;
    return std::nullopt;
}

std::optional<AppExtension> readExtension(const QString &folder, const QString &name)
{
    // Checked before the name is joined to a path.
    if (!validUuid(name))
        return std::nullopt;
    const QString path = Paths::join(folder, name);
    const auto bytes = FileIO::readAll(Paths::join(path, QStringLiteral("metadata.json")), maximumMetadataBytes);
    if (!bytes)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(bytes.value());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject metadata = document.object();
    // A missing or non-text "uuid" reads as an empty string, which cannot equal a name that passed
    // validUuid.
    if (metadata.value(QStringLiteral("uuid")).toString() != name)
        return std::nullopt;

    AppExtension item;
    item.id = name;
    item.path = path;
    item.hostApp = QStringLiteral("GNOME Shell");
    item.purpose = ExtensionPurpose::gnomeShell;
    const QString title = shown(metadata.value(QStringLiteral("name")).toString());
    item.name = title.isEmpty() ? name : title;
    item.description = shown(metadata.value(QStringLiteral("description")).toString());
    const QJsonValue versionName = metadata.value(QStringLiteral("version-name"));
    const QJsonValue version = metadata.value(QStringLiteral("version"));
    // A version name that is blank once cleaned does not count. A number is cut to its whole part,
    // so 12 gives "12" and 3.7 gives "3"; the bound keeps the conversion to qint64 in range, and a
    // negative number ends at the dash.
    if (versionName.isString() && !shown(versionName.toString()).isEmpty())
        item.version = shown(versionName.toString());
    else if (version.isDouble() && version.toDouble() >= 0 && version.toDouble() < 1e15)
        item.version = QString::number(qint64(version.toDouble()));
    else
        item.version = QStringLiteral("—");
    return item;
}

QList<AppExtension> scanFolders(const QStringList &folders, const ShellState &state)
{
    QList<AppExtension> items;
    QStringList seen;
    for (const QString &folder : folders) {
        for (const QString &name : FileIO::entryNames(folder, std::numeric_limits<int>::max())) {
            if (!FileStat::leadsToFolder(Paths::join(folder, name)))
                continue;
            if (seen.contains(name))
                continue;
            auto item = readExtension(folder, name);
            if (!item)
                continue;
            // Noted only after a successful read, so a folder with broken metadata does not hide a
            // good copy of the same uuid in a later folder.
            seen << name;
            item->enabled = state.isOn(name);
            items << *item;
        }
    }
    return items;
}

std::optional<ShellState> readState(const Environment &environment)
{
    const auto enabled = readKey(environment, QStringLiteral("enabled-extensions"));
    const auto disabled = readKey(environment, QStringLiteral("disabled-extensions"));
    const auto userOff = readKey(environment, QStringLiteral("disable-user-extensions"));
    // All three keys are needed, since isOn depends on each of them. They are read in separate
    // runs, so with the default time-out of 10 seconds this can take about 30.
    if (!enabled || !disabled || !userOff)
        return std::nullopt;
    const auto enabledList = parseStringArray(*enabled);
    const auto disabledList = parseStringArray(*disabled);
    const auto off = parseBoolean(*userOff);
    if (!enabledList || !disabledList || !off)
        return std::nullopt;
    return ShellState{*enabledList, *disabledList, *off};
}

Listing list(const Environment &environment)
{
    Listing listing;
    if (environment.gnomeExtensionsPath.isEmpty())
        listing.missing << QStringLiteral("gnome-extensions");
    if (environment.gsettingsPath.isEmpty())
        listing.missing << QStringLiteral("gsettings");
    // Both tools are checked before returning, so the caller learns of both at once if neither is
    // there.
    if (!listing.missing.isEmpty())
        return listing;
    const auto state = readState(environment);
    if (!state) {
        // gsettings answers, but the shell's settings are not there (no GNOME Shell schema).
        listing.missing << schema;
        return listing;
    }
    listing.userExtensionsDisabled = state->userExtensionsDisabled;
    listing.items = scanFolders(environment.folders, *state);
    AppExtensions::sort(listing.items);
    return listing;
}

bool setEnabled(const Environment &environment, const QString &uuid, bool enabled)
{
    if (!validUuid(uuid))
        return false;
    const QStringList arguments{enabled ? QStringLiteral("enable") : QStringLiteral("disable"), uuid};
    if (!runTool(environment.gnomeExtensionsPath, arguments, environment.timeoutSeconds))
        return false;
    const auto state = readState(environment);
    // A status of 0 is not enough. While user extensions are off as a whole, isOn is false for
    // each uuid, so enabling one returns false here and disabling one returns true.
    return state && state->isOn(uuid) == enabled;
}

} // namespace GnomeShellExtensions
