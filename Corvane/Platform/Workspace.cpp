/*
 * Finds installed applications, either by bundle identifier or by a loose folder name, and parses
 * desktop entries and their Exec values. An identifier is looked up in an index of ".app" bundles
 * first, then as a desktop entry file read directly; a loose name goes through a second index with
 * one table per kind of match. Each index is built on first use, held in a mutable member under
 * its own mutex, and rebuilt when isCurrent() finds other roots, a changed folder date or too
 * great an age. The parsers are static and keep no state, and desktopEntryFields() is the gate
 * that every desktop entry passes before its name or icon is used.
 */
#include "Platform/Workspace.h"

#include "Foundation/Localization.h"
#include "Platform/FileIO.h"
#include "Platform/FileStat.h"
#include "Platform/AppLocations.h"
#include "Platform/HomeFolder.h"
#include "Platform/Paths.h"
#include "Platform/NativePath.h"

#include <QFileInfo>

#include <sys/stat.h>

#include <atomic>
#include <limits>
#include <utility>

namespace {

// Changes inside existing bundles do not touch the folders' dates; a short lifetime bounds them.
constexpr qint64 indexLifetimeMs = 30'000;
// Desktop entries are small; anything larger is not one.
constexpr qint64 desktopEntryLimit = 1 << 20;

// Not owned: whoever installs a workspace keeps it alive for as long as a reference from shared()
// may be in use.
std::atomic<const Workspace *> sharedOverride{nullptr};

// Returns -1 when the folder cannot be read. A missing folder therefore keeps an equal stamp from
// check to check, and its creation later shows up as a change.
qint64 modificationStamp(const QString &path)
{
    struct stat info
    { };
    if (stat(NativePath::encode(path).constData(), &info) != 0)
        return -1;
    // Widened before the multiplication, which would overflow a 32-bit time_t. Nanoseconds since
    // 1970 fit 64 bits until the year 2262, and they tell apart two changes within one second.
    return qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

// Desktop-entry value escapes: \s \n \t \r \\.
QString unescapeDesktopValue(QStringView value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash that ends the value has nothing to escape and is kept as it is; the test
        // also keeps the read of the next character inside the string.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        // Steps past the escaped character, so that two backslashes followed by "n" give one
        // backslash and an "n", not a line feed.
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's':
            out += QLatin1Char(' ');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case '\\':
            out += QLatin1Char('\\');
            break;
        // An unknown escape keeps its backslash. Quoting such as \" in an Exec value thus reaches
        // execArguments() intact.
        default:
            out += c;
            out += next;
            break;
        }
    }
    return out;
}

} // namespace

std::optional<QHash<QString, QString>> Workspace::desktopEntryFields(const QString &path)
{
    const auto data = FileIO::readAll(path, desktopEntryLimit);
    if (!data)
        return std::nullopt;
    const QString text = QString::fromUtf8(data.value());
    bool inMainGroup = false;
    QHash<QString, QString> fields;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        // Trimming also drops the carriage return of a file with CRLF line ends, which would
        // otherwise spoil the group and value comparisons below.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // The group after the main one ends the reading, so the Name or Exec of a "[Desktop
            // Action …]" group cannot replace those of the application.
            if (inMainGroup)
                break;
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Skips a line without "=" and one with nothing before it.
        if (equals <= 0)
            continue;
        // A locale suffix stays part of the key: "Name[de]" is stored under exactly that, which is
        // how localizedName() asks for it.
        const QStringView key = line.left(equals).trimmed();
        const QStringView value = line.mid(equals + 1).trimmed();
        if (key == QLatin1String("Hidden") && value == QLatin1String("true"))
            return std::nullopt;
        // Only a Type that says something else rejects the entry; one without a Type line passes.
        if (key == QLatin1String("Type") && value != QLatin1String("Application"))
            return std::nullopt;
        // A repeated key keeps its last value.
        fields.insert(key.toString(), unescapeDesktopValue(value));
    }
    return fields;
}

QString Workspace::localizedName(const QHash<QString, QString> &fields, const QString &language)
{
    // Our UI languages as desktop-entry locales, most specific first: "zh-Hans" reads
    // Name[zh_CN], then Name[zh]; "pt-BR" Name[pt_BR], then Name[pt].
    const QStringList parts = language.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    QStringList locales;
    if (!parts.isEmpty()) {
        const QString base = parts.first().toLower();
        QString country;
        // A later part overrides an earlier one: "zh-Hant-HK" first sets TW, then HK, and so reads
        // Name[zh_HK], then Name[zh]. Script names are compared with their case, two-letter
        // countries are raised to capitals.
        for (const QString &part : parts.mid(1)) {
            if (part == QLatin1String("Hans"))
                country = QStringLiteral("CN");
            else if (part == QLatin1String("Hant"))
                country = QStringLiteral("TW");
            else if (part.size() == 2)
                country = part.toUpper();
        }
        if (!country.isEmpty())
            locales << base + QLatin1Char('_') + country;
        locales << base;
    }
    // An empty translation counts as missing, and the search goes on to the next locale.
    for (const QString &locale : locales) {
        const QString name = fields.value(QStringLiteral("Name[%1]").arg(locale));
        if (!name.isEmpty())
            return name;
    }
    // Empty when the entry has no Name either; the callers here check the plain Name beforehand,
    // so they always have a name to show.
    return fields.value(QStringLiteral("Name"));
}

namespace {

// The Name of an application desktop entry that is not hidden.
std::optional<QString> desktopEntryName(const QString &path)
{
    const auto fields = Workspace::desktopEntryFields(path);
    // The plain Name is required even where a translation exists, since it is what localizedName()
    // falls back to.
    if (!fields || fields->value(QStringLiteral("Name")).isEmpty())
        return std::nullopt;
    return Workspace::localizedName(*fields, LocalizationBundle::main().preferredLanguage());
}

} // namespace

std::optional<QString> Workspace::desktopEntryIcon(const QString &entryPath)
{
    // A hidden entry or one of another type gives no icon, even if it has an Icon key.
    const auto fields = desktopEntryFields(entryPath);
    if (!fields)
        return std::nullopt;
    const QString icon = fields->value(QStringLiteral("Icon"));
    if (icon.isEmpty())
        return std::nullopt;
    return icon;
}

std::optional<QString> Workspace::bundleIconFile(const QString &bundlePath, const QVariantMap &info)
{
    QString name = info.value(QStringLiteral("CFBundleIconFile")).toString();
    // The name must be a single component: a slash or a leading dot, as in "../x", could lead out
    // of the Resources folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
        return std::nullopt;
    // "AppIcon" becomes "AppIcon.icns", while "AppIcon.png" stays as it is.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".icns");
    const QString path = Paths::join(bundlePath, QStringLiteral("Contents/Resources/") + name);
    const auto file = FileStat::targetInfo(path);
    if (!file || !file->isRegularFile())
        return std::nullopt;
    return path;
}

Workspace::Workspace() = default;

Workspace::Workspace(Roots roots) : m_roots(std::move(roots)) { }

Workspace::Roots Workspace::defaultRoots()
{
    Roots roots;
    roots.applicationFolders << QStringLiteral("/Applications")
                             << Paths::join(HomeFolder::real(), QStringLiteral("Applications"));
    for (const QString &folder : AppLocations::desktopDataFolders(HomeFolder::real()))
        roots.desktopEntryFolders << Paths::join(folder, QStringLiteral("applications"));
    return roots;
}

const Workspace &Workspace::shared()
{
    // An installed workspace takes precedence. Otherwise the default one is made on the first call
    // that needs it, and C++ guarantees that concurrent first calls construct it once.
    if (const Workspace *installed = sharedOverride.load())
        return *installed;
    static const Workspace workspace;
    return workspace;
}

void Workspace::setShared(const Workspace *workspace)
{
    // Affects later calls of shared() only; references handed out before still point to the
    // previous workspace.
    sharedOverride.store(workspace);
}

Workspace::Roots Workspace::roots() const
{
    // Folders computed afresh may differ from those of the last lookup. isCurrent() compares them
    // with the index's roots, so an index made for the old ones is not used.
    return m_roots ? *m_roots : defaultRoots();
}

std::optional<Workspace::Application> Workspace::application(const QString &bundleIdentifier) const
{
    // The identifier becomes part of a file name below: a slash would let it point into another
    // folder, and a NUL would cut the path short in a C call.
    if (bundleIdentifier.isEmpty() || bundleIdentifier.contains(QLatin1Char('/'))
        || bundleIdentifier.contains(QChar(u'\0')))
        return std::nullopt;
    const Roots folders = roots();
    // A bundle wins over a desktop entry of the same identifier. Only the last extension is
    // removed for display: "Foo.Bar.app" is shown as "Foo.Bar".
    if (const auto bundle = bundlePath(folders.applicationFolders, bundleIdentifier))
        return Application{*bundle, QFileInfo(*bundle).completeBaseName()};
    // These files are read on each call without an index, so a new entry is found at once. The
    // identifier is used as spelled, with no case folding as in the bundle lookup.
    for (const QString &folder : folders.desktopEntryFolders) {
        const QString entry = folder + QLatin1Char('/') + bundleIdentifier + QStringLiteral(".desktop");
        if (const auto name = desktopEntryName(entry))
            return Application{entry, *name};
    }
    return std::nullopt;
}

std::optional<QString> Workspace::applicationPath(const QString &bundleIdentifier) const
{
    if (const auto found = application(bundleIdentifier))
        return found->path;
    return std::nullopt;
}

std::optional<QString> Workspace::bundlePath(const QStringList &folders, const QString &identifier) const
{
    // Held while the index is built too, so callers that arrive meanwhile wait for the result and
    // do not scan the folders a second time.
    QMutexLocker locker(&m_lock);
    if (!m_index || !isCurrent(*m_index, folders))
        m_index = buildIndex(folders);
    const auto found = m_index->pathByIdentifier.constFind(identifier.toCaseFolded());
    if (found == m_index->pathByIdentifier.cend())
        return std::nullopt;
    // Returned as a copy, because another thread may replace the index once the lock is released.
    return *found;
}

// Works on either index type through the members both have: roots, age and stamps. Call it with
// that index's mutex held. The cheap comparisons come first; after them each lookup costs one stat
// per recorded folder.
template <typename Index>
bool Workspace::isCurrent(const Index &index, const QStringList &folders)
{
    if (index.roots != folders || index.age.elapsed() > indexLifetimeMs)
        return false;
    // Compared for inequality, not for a newer date, so a folder whose date moved backwards also
    // makes the index stale.
    for (const FolderStamp &stamp : index.stamps)
        if (modificationStamp(stamp.path) != stamp.modified)
            return false;
    return true;
}

std::optional<QStringList> Workspace::execArguments(const QString &line)
{
    QStringList words;
    QString word;
    // Kept apart from the text because a quoted empty string is a word too: a "" b gives three
    // words, the middle one empty.
    bool inWord = false;
    const qsizetype size = line.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = line.at(i);
        switch (c.unicode()) {
        case u' ':
        case u'\t':
        case u'\n':
            // Stores the finished word and empties the buffer; in a run of blanks only the first
            // one ends a word.
            if (inWord)
                words << std::exchange(word, QString());
            inWord = false;
            break;
        case u'\\':
            if (++i >= size)
                return std::nullopt;
            if (line.at(i) != u'\n') {
                word += line.at(i);
                inWord = true;
            }
            break;
        case u'\'': {
            const qsizetype close = line.indexOf(u'\'', i + 1);
            if (close < 0)
                return std::nullopt;
            // Quoted text is appended to the word already begun: a'b c'd is one word, "ab cd".
            word += QStringView(line).mid(i + 1, close - i - 1);
            inWord = true;
            i = close;
            break;
        }
        case u'"':
            inWord = true;
            // Ends on the closing quote, which the outer loop then steps over. Running out of text
            // first means the quote was never closed.
            for (++i;; ++i) {
                if (i >= size)
                    return std::nullopt;
                if (line.at(i) == u'"')
                    break;
                // Drops the backslash and lands on the character after it, so an escaped quote is
                // added to the word and not seen as the end. Before other characters the backslash
                // remains.
                if (line.at(i) == u'\\' && i + 1 < size && QStringView(u"\"\\`$\n").contains(line.at(i + 1)))
                    ++i;
                word += line.at(i);
            }
            break;
        case u'#':
            if (i == 0 || line.at(i - 1) == u' ' || line.at(i - 1) == u'\n') {
                // GLib takes a comment that the text ends right after as never closed.
                if (i + 1 == size)
                    return std::nullopt;
                // The line feed that ends the comment goes with it, as in GLib.
                const qsizetype end = line.indexOf(u'\n', i);
                i = end < 0 ? size : end;
                break;
            }
            [[fallthrough]];
        default:
            word += c;
            inWord = true;
        }
    }
    // The last word usually has no blank after it to store it.
    if (inWord)
        words << word;
    if (words.isEmpty())
        return std::nullopt;
    return words;
}

namespace {

// Where the program of an Exec value's words is: past "env", its options and assignments.
qsizetype programIndex(const QStringList &words)
{
    // The words of "/usr/bin/env -u LANG A=1 app" give 4, the index of "app". The result can lie
    // at or past the end of the list, as for "env -u" alone, so callers must compare it with the
    // size before using it.
    qsizetype at = 0;
    if (at < words.size() && Paths::lastComponent(words.at(at)) == QLatin1String("env")) {
        ++at;
        while (at < words.size()
               && (words.at(at).startsWith(QLatin1Char('-')) || words.at(at).contains(QLatin1Char('=')))) {
            // "-u NAME" unsets NAME.
            if (words.at(at) == QLatin1String("-u") || words.at(at) == QLatin1String("--unset"))
                ++at;
            ++at;
        }
    }
    return at;
}

} // namespace

std::optional<QString> Workspace::execProgramPath(const QString &exec)
{
    const std::optional<QStringList> words = execArguments(exec);
    if (!words)
        return std::nullopt;
    const qsizetype at = programIndex(*words);
    // The word can be present but empty, when the program is written as "".
    if (at >= words->size() || words->at(at).isEmpty())
        return std::nullopt;
    return words->at(at);
}

std::optional<QString> Workspace::execProgram(const QString &exec)
{
    const std::optional<QStringList> parsed = execArguments(exec);
    if (!parsed)
        return std::nullopt;
    const QStringList &words = *parsed;
    const qsizetype at = programIndex(words);
    if (at >= words.size())
        return std::nullopt;
    // A D-Bus activated GApplication: the application id it launches.
    if (Paths::lastComponent(words.at(at)) == QLatin1String("gapplication")) {
        // Needs both "launch" and an ID after the program; gapplication's other commands start no
        // application.
        if (at + 2 >= words.size() || words.at(at + 1) != QLatin1String("launch"))
            return std::nullopt;
        const QString id = words.at(at + 2);
        // An ID that starts with "%" is a field code such as %u, not an application.
        if (id.isEmpty() || id.contains(QLatin1Char('/')) || id.startsWith(QLatin1Char('%')))
            return std::nullopt;
        return id;
    }
    const QString program = Paths::lastComponent(words.at(at));
    // Launchers and interpreters name no application.
    static const QStringList launchers{
        QStringLiteral("flatpak"),  QStringLiteral("snap"),       QStringLiteral("sh"),         QStringLiteral("bash"),
        QStringLiteral("dash"),     QStringLiteral("python"),     QStringLiteral("python3"),    QStringLiteral("perl"),
        QStringLiteral("java"),     QStringLiteral("sudo"),       QStringLiteral("pkexec"),     QStringLiteral("gio"),
        QStringLiteral("xdg-open"), QStringLiteral("gtk-launch"), QStringLiteral("kioclient5"),
    };
    // An entry that runs "flatpak run …" therefore has no key in the program table, but can still
    // be found by its id, window class, icon or name.
    if (program.isEmpty() || program.startsWith(QLatin1Char('%')) || launchers.contains(program))
        return std::nullopt;
    return program;
}

std::optional<Workspace::Application> Workspace::desktopApplication(const QString &name) const
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return std::nullopt;
    const QStringList folders = roots().desktopEntryFolders;
    // A mutex of its own, so that a name lookup need not wait for a scan of the bundle folders.
    QMutexLocker locker(&m_desktopLock);
    if (!m_desktopIndex || !isCurrent(*m_desktopIndex, folders))
        m_desktopIndex = buildDesktopIndex(folders);
    const QString key = name.toCaseFolded();
    // The order of the tables is the order of preference. A match by id wins over one by Name even
    // if the entry with the Name lies in an earlier folder.
    for (const QHash<QString, Application> *table :
         {&m_desktopIndex->byId, &m_desktopIndex->byWindowClass, &m_desktopIndex->byProgram,
          &m_desktopIndex->byIdElement, &m_desktopIndex->byIdName, &m_desktopIndex->byIcon, &m_desktopIndex->byName}) {
        const auto found = table->constFind(key);
        if (found != table->cend())
            return *found;
    }
    return std::nullopt;
}

namespace {

// "TextEditor" → "text-editor": a hyphen before each capital that follows a small letter or
// a digit, every letter small.
QString hyphenatedWords(const QString &word)
{
    // A run of capitals stays together, since only a small letter or digit before a capital makes
    // a hyphen: "GTKDemo" becomes "gtkdemo". The 4 extra characters are room for hyphens, not a
    // limit.
    QString out;
    out.reserve(word.size() + 4);
    for (qsizetype i = 0; i < word.size(); ++i) {
        const QChar c = word.at(i);
        if (c.isUpper() && i > 0 && (word.at(i - 1).isLower() || word.at(i - 1).isDigit()))
            out += QLatin1Char('-');
        out += c.toLower();
    }
    return out;
}

} // namespace

Workspace::DesktopIndex Workspace::buildDesktopIndex(const QStringList &folders)
{
    DesktopIndex index;
    index.roots = folders;
    index.age.start();
    // Each table decides separately who came first, so an entry that loses its id to an earlier
    // one can still be found by its program or icon.
    const auto keep = [](QHash<QString, Application> &table, const QString &name, const Application &application) {
        if (!name.isEmpty() && !table.contains(name.toCaseFolded()))
            table.insert(name.toCaseFolded(), application);
    };
    const QString language = LocalizationBundle::main().preferredLanguage();
    for (const QString &folder : folders) {
        // Stamped before the folder is read: a change during the scan then leaves an older stamp
        // in the index, and the next lookup rebuilds it.
        index.stamps.append({folder, modificationStamp(folder)});
        for (const QString &entry : FileIO::entryNames(folder, std::numeric_limits<int>::max())) {
            if (!entry.endsWith(QLatin1String(".desktop")))
                continue;
            const QString path = Paths::join(folder, entry);
            const auto file = FileStat::targetInfo(path);
            if (!file || !file->isRegularFile())
                continue;
            const auto fields = desktopEntryFields(path);
            if (!fields || fields->value(QStringLiteral("Name")).isEmpty())
                continue;
            const Application application{path, localizedName(*fields, language)};
            // Cuts the last dotted section only: "org.gnome.Maps.desktop" gives "org.gnome.Maps",
            // whose last element is then kept as "maps".
            const QString id = entry.section(QLatin1Char('.'), 0, -2);
            keep(index.byId, id, application);
            if (id.contains(QLatin1Char('.')))
                keep(index.byIdElement, id.section(QLatin1Char('.'), -1), application);
            // "org.gnome.TextEditor" is "gnome-text-editor" in the folders it keeps.
            if (id.count(QLatin1Char('.')) >= 2)
                keep(index.byIdName,
                     id.section(QLatin1Char('.'), -2, -2) + QLatin1Char('-')
                         + hyphenatedWords(id.section(QLatin1Char('.'), -1)),
                     application);
            // Matching uses the untranslated Name, so what a folder name finds does not depend on
            // the UI language; only the display name does.
            const QString name = fields->value(QStringLiteral("Name")).trimmed();
            keep(index.byName, name, application);
            keep(index.byName, QString(name).replace(QLatin1Char(' '), QLatin1Char('-')), application);
            keep(index.byWindowClass, fields->value(QStringLiteral("StartupWMClass")), application);
            if (const auto program = execProgram(fields->value(QStringLiteral("Exec"))))
                keep(index.byProgram, *program, application);
            // An icon given as a path is no name to match. An empty one is dropped by keep().
            const QString icon = fields->value(QStringLiteral("Icon"));
            if (!icon.contains(QLatin1Char('/')))
                keep(index.byIcon, icon, application);
        }
    }
    return index;
}

Workspace::BundleIndex Workspace::buildIndex(const QStringList &folders)
{
    BundleIndex index;
    index.roots = folders;
    index.age.start();

    // A lambda cannot refer to itself by name, so it receives itself as an argument. Every folder
    // scanned leaves a stamp, sub-folders included, so a bundle added to "Utilities" also makes
    // the index stale.
    const auto addBundles = [&index](const QString &folder, bool descend, const auto &self) -> void {
        index.stamps.append({folder, modificationStamp(folder)});
        for (const QString &name : FileIO::entryNames(folder, std::numeric_limits<int>::max())) {
            const QString path = Paths::join(folder, name);
            const auto target = FileStat::targetInfo(path);
            if (!target || !target->isDirectory())
                continue;
            if (name.endsWith(QLatin1String(".app"))) {
                // The first bundle found for an identifier keeps it.
                const auto identifier = AppLocations::bundleIdentifier(path + QStringLiteral("/Contents/Info.plist"));
                // A bundle without a readable identifier is left out and cannot be found by this
                // lookup.
                if (identifier && !index.pathByIdentifier.contains(identifier->toCaseFolded()))
                    index.pathByIdentifier.insert(identifier->toCaseFolded(), path);
            } else if (descend && !FileStat::isSymbolicLink(path)) {
                // With descend off the search stops one level down: "Utilities/X.app" is found,
                // "A/B/X.app" is not. Linked sub-folders are not entered, and neither is the
                // inside of a bundle.
                self(path, false, self);
            }
        }
    };
    for (const QString &folder : folders)
        addBundles(folder, true, addBundles);
    return index;
}
