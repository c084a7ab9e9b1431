/*
 * Turns a source text into its translation by merging a language's JSON files into one hash and
 * looking the text up there. localizedText picks the language, lookupLocalization collects the
 * files through tablePaths and gets their merged table from one shared cache, and a miss falls
 * through to English and then to the key. The cache keeps listings and tables of resource folders,
 * but relists folders on disk and checks their files on every lookup. Mutexes guard the cache and
 * the kept language choices; atomics hold the main-bundle override and the generation number that
 * makes kept choices stale.
 */
#include "Foundation/Localization.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <memory>

#include <sys/stat.h>

namespace {
const QString fallbackLanguage = QStringLiteral("en");

// Resource folders never change while the program runs; folders on disk (tests, a
// developer's override) are listed on every lookup and their tables reread when a file's
// modification time or size changes.
bool isResourceFolder(const QString &folder)
{
    return folder.startsWith(QLatin1Char(':')) || folder.startsWith(QLatin1String("qrc:"));
}

// One file as it stood when its table was built. For resource files the time and size stay 0, so
// only the path is compared there.
struct TableFile
{
    QString path;
    qint64 modifiedNs = 0;
    qint64 size = 0;

    bool operator==(const TableFile &) const = default;
};

struct Table
{
    QList<TableFile> files;
    QHash<QString, QString> entries;
};

class TableCache
{
public:
    QStringList jsonFiles(const QString &folder)
    {
        const bool resource = isResourceFolder(folder);
        if (resource) {
            QMutexLocker lock(&m_mutex);
            const auto found = m_listings.constFind(folder);
            if (found != m_listings.constEnd())
                return *found;
        }
        // The folder is listed without the lock, so two threads may both list a resource folder;
        // they store the same names. Sorting by name gives tablePaths its stable order of parts.
        const QStringList names = // text path: installed
            QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files | QDir::Readable, QDir::Name);
        if (resource) {
            QMutexLocker lock(&m_mutex);
            m_listings.insert(folder, names);
        }
        return names;
    }

    // Returns the cached table when its file list still matches, else builds a new one. Callers
    // share ownership, so a table replaced by another thread stays alive and unchanged for whoever
    // still reads it.
    std::shared_ptr<const Table> table(const QString &folder, const QString &language, const QStringList &paths)
    {
        // The NUL keeps folder and language apart, so two different pairs cannot run together into
        // the same key.
        const QString cacheKey = folder + QChar(u'\0') + language;
        QList<TableFile> signature;
        if (!isResourceFolder(folder)) {
            for (const QString &path : paths) {
                TableFile file{path};
                struct stat st;
                // The files are measured before they are read. If one changes in between, the
                // stored signature is the older one and the next lookup rereads it; measuring
                // afterwards could keep old text under a new signature. A failed stat leaves time
                // and size at 0.
                if (::stat(QFile::encodeName(path).constData(), &st) == 0) { // text path: installed
                    file.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
                    file.size = qint64(st.st_size);
                }
                signature << file;
            }
        } else {
            for (const QString &path : paths)
                signature << TableFile{path};
        }
        {
            QMutexLocker lock(&m_mutex);
            const auto found = m_tables.constFind(cacheKey);
            if (found != m_tables.constEnd() && (*found)->files == signature)
                return *found;
        }
        // Reading happens outside the lock so that other lookups need not wait for it. Threads
        // that miss together each build a table, and the last insert stays in the cache.
        auto table = std::make_shared<Table>();
        table->files = signature;
        for (const QString &path : paths)
            merge(*table, path);
        QMutexLocker lock(&m_mutex);
        m_tables.insert(cacheKey, table);
        return table;
    }

private:
    // The first non-empty text for a key wins; other values count as missing.
    static void merge(Table &table, const QString &path)
    {
        QFile file(path); // text path: installed
        if (!file.open(QIODevice::ReadOnly))
            return;
        // Text that is not a JSON object yields an empty object here, so such a file adds nothing.
        // Values that are not strings become empty below and are skipped.
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
        const QJsonObject object = doc.object();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            const QString value = it.value().toString();
            if (!value.isEmpty() && !table.entries.contains(it.key()))
                table.entries.insert(it.key(), value);
        }
    }

    QMutex m_mutex;
    QHash<QString, QStringList> m_listings;
    QHash<QString, std::shared_ptr<const Table>> m_tables;
};

TableCache &tableCache()
{
    static TableCache cache;
    return cache;
}

std::atomic<const LocalizationBundle *> mainOverride{nullptr};

// Raised by resetPreferredLanguages; a kept choice from an older generation is stale.
std::atomic<quint64> languageGeneration{1};

// "zh-Hans-CN" → "zh-Hans", "zh-CN" → "zh-Hans", "en-US" → "en".
QStringList candidatesFor(const QString &userLanguage)
{
    QString tag = userLanguage;
    tag.replace(QLatin1Char('_'), QLatin1Char('-'));
    QStringList out{tag};
    const QStringList parts = tag.split(QLatin1Char('-'));
    if (parts.size() >= 2)
        out << parts[0] + QLatin1Char('-') + parts[1];
    if (parts[0] == QLatin1String("zh")) {
        const bool traditional = tag.contains(QLatin1String("Hant")) || tag.contains(QLatin1String("TW"))
                                 || tag.contains(QLatin1String("HK")) || tag.contains(QLatin1String("MO"));
        // Goes after the more exact forms because the caller takes the first candidate that is
        // available: "zh_TW" gives "zh-TW", "zh-TW", "zh-Hant", "zh". Repeats do no harm.
        out << (traditional ? QStringLiteral("zh-Hant") : QStringLiteral("zh-Hans"));
    }
    out << parts[0];
    return out;
}

bool isTableOf(const QString &fileName, const QString &language)
{
    if (!fileName.startsWith(language) || !fileName.endsWith(QLatin1String(".json")))
        return false;
    // What follows the language must start with a dot: for "en", "en.rules.json" leaves
    // ".rules.json" and matches, while "en-GB.json" leaves "-GB.json" and does not.
    const QStringView rest = QStringView(fileName).mid(language.size());
    return rest.startsWith(u'.');
}
} // namespace

// Copies of a bundle share one of these through the shared pointer, which also keeps the bundle
// copyable although a mutex is not.
struct LocalizationBundle::LanguageCache
{
    QMutex mutex;
    quint64 generation = 0; // 0: nothing kept
    QLocale locale;
    QString language;
};

LocalizationBundle::LocalizationBundle(QString folder, QStringList userLanguages, QString developmentLanguage)
    : m_folder(std::move(folder)),
      m_userLanguages(std::move(userLanguages)),
      m_developmentLanguage(std::move(developmentLanguage)),
      m_languageCache(std::make_shared<LanguageCache>())
{ }

void LocalizationBundle::resetPreferredLanguages()
{
    languageGeneration.fetch_add(1, std::memory_order_acq_rel);
}

const LocalizationBundle &LocalizationBundle::main()
{
    if (const LocalizationBundle *bundle = mainOverride.load(std::memory_order_acquire))
        return *bundle;
    static const LocalizationBundle bundle(QStringLiteral(":/strings"), QLocale::system().uiLanguages());
    return bundle;
}

// Only the pointer is kept, so the given bundle must outlive the override. Nested overrides have
// to end in reverse order, since each one puts back the pointer it found.
LocalizationBundle::ScopedMainOverride::ScopedMainOverride(const LocalizationBundle &bundle)
    : m_previous(mainOverride.exchange(&bundle, std::memory_order_acq_rel))
{ }

LocalizationBundle::ScopedMainOverride::~ScopedMainOverride()
{
    mainOverride.store(m_previous, std::memory_order_release);
}

QStringList LocalizationBundle::localizations() const
{
    QStringList out;
    for (const QString &name : tableCache().jsonFiles(m_folder)) {
        const QString language = name.left(name.indexOf(QLatin1Char('.')));
        if (!language.isEmpty() && !out.contains(language))
            out << language;
    }
    return out;
}

QStringList LocalizationBundle::preferredLocalizations() const
{
    QStringList available = localizations();
    if (!m_developmentLanguage.isEmpty() && !available.contains(m_developmentLanguage))
        available << m_developmentLanguage;
    // The user's order of languages counts first, then the exactness of the candidate. With only
    // "en.json" present and "zh-Hans" as development language, the user list "fr-FR", "en-US"
    // finds nothing for French and settles on "en".
    for (const auto &language : m_userLanguages) {
        for (const auto &candidate : candidatesFor(language)) {
            if (available.contains(candidate))
                return {candidate};
        }
    }
    if (!m_developmentLanguage.isEmpty())
        return {m_developmentLanguage};
    return {};
}

QString LocalizationBundle::preferredLanguage() const
{
    const auto choose = [this] {
        const QStringList preferred = preferredLocalizations();
        return preferred.isEmpty() ? fallbackLanguage : preferred.first();
    };
    // Tables on disk may come and go between lookups; resource tables never change.
    if (!isResourceFolder(m_folder))
        return choose();
    // Read before choosing: a reset that arrives during choose() leaves the older number stored,
    // so the next call chooses again.
    const quint64 generation = languageGeneration.load(std::memory_order_acquire);
    const QLocale locale;
    LanguageCache &cache = *m_languageCache;
    // Held while choose() takes the table cache's mutex. That order must stay one-way: the table
    // cache never calls back into a bundle.
    QMutexLocker lock(&cache.mutex);
    if (cache.generation != generation || cache.locale != locale) {
        cache.language = choose();
        cache.generation = generation;
        cache.locale = locale;
    }
    return cache.language;
}

QStringList LocalizationBundle::tablePaths(const QString &language) const
{
    if (language.isEmpty())
        return {};
    QStringList parts;
    QString whole;
    for (const QString &name : tableCache().jsonFiles(m_folder)) {
        if (!isTableOf(name, language))
            continue;
        const QString path = m_folder + QLatin1Char('/') + name;
        // ".json" has five characters, so "en.json" (2 + 5) is the whole table and anything longer
        // is a part.
        if (name.size() == language.size() + 5)
            whole = path;
        else
            parts << path;
    }
    // Merging keeps the first text found for a key, so being first lets "<lang>.json" win over its
    // parts.
    if (!whole.isEmpty())
        parts.prepend(whole);
    return parts;
}

QString LocalizationBundle::tablePath(const QString &language) const
{
    const QStringList paths = tablePaths(language);
    return paths.isEmpty() ? QString() : paths.first();
}

const QString &missingLocalizationSentinel()
{
    static const QString sentinel = QChar(u'\0') + QStringLiteral("corvane.localization.missing");
    return sentinel;
}

std::optional<QString> lookupLocalization(const QString &key, const QString &language, const LocalizationBundle &bundle)
{
    // The tables are still asked first for the development language, so an entry there can replace
    // the key as the shown text. An empty key without an entry gives nothing.
    const bool development = !language.isEmpty() && language == bundle.developmentLanguage();
    const QStringList paths = bundle.tablePaths(language);
    if (!paths.isEmpty()) {
        const auto table = tableCache().table(bundle.folder(), language, paths);
        const QString answer = table->entries.value(key, missingLocalizationSentinel());
        if (answer != missingLocalizationSentinel() && !answer.isEmpty())
            return answer;
    }
    if (development && !key.isEmpty())
        return key;
    return std::nullopt;
}

QString localizedText(const QString &key, const std::optional<QString> &language, const LocalizationBundle &bundle)
{
    // An explicitly empty language is used as given; it has no tables, so the lookup moves on to
    // English.
    const QString chosen = language ? *language : bundle.preferredLanguage();
    if (auto found = lookupLocalization(key, chosen, bundle))
        return *found;
    if (chosen != fallbackLanguage) {
        if (auto found = lookupLocalization(key, fallbackLanguage, bundle))
            return *found;
    }
    return key;
}
