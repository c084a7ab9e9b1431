/*
 * Picks a display language and looks up Chinese source texts in per-language JSON tables. A bundle
 * pairs a table folder with the user's languages, tries variants of each language against the
 * tables present and names one winner. The text lookup asks that language, then English, and
 * finally hands back the key, so a missing or broken table still leaves something to show.
 */
#include "Services/Localization.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace {
const QString developmentLanguage = QStringLiteral("zh-Hans");
const QString fallbackLanguage = QStringLiteral("en");

// Parses the file anew on each call. An unreadable file, bad JSON or a top-level array gives an
// empty object, so the caller sees the key as missing.
QJsonObject readTable(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const auto doc = QJsonDocument::fromJson(file.readAll());
    return doc.isObject() ? doc.object() : QJsonObject();
}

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
        // Region tags stand in for the script: "zh_TW" becomes "zh-TW" and yields zh-TW, zh-TW,
        // zh-Hant, zh. The repeat is harmless because the caller stops at the first match.
        const bool traditional = tag.contains(QLatin1String("Hant")) || tag.contains(QLatin1String("TW"))
            || tag.contains(QLatin1String("HK")) || tag.contains(QLatin1String("MO"));
        out << (traditional ? QStringLiteral("zh-Hant") : developmentLanguage);
    }
    out << parts[0];
    return out;
}
} // namespace

LocalizationBundle::LocalizationBundle(QString folder, QStringList userLanguages)
    : m_folder(std::move(folder)), m_userLanguages(std::move(userLanguages))
{
}

const LocalizationBundle &LocalizationBundle::main()
{
    static const LocalizationBundle bundle(QStringLiteral(":/strings"), QLocale::system().uiLanguages());
    return bundle;
}

QStringList LocalizationBundle::localizations() const
{
    QStringList out;
    const auto names = QDir(m_folder).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const auto &name : names)
        out << name.chopped(5);
    return out;
}

QStringList LocalizationBundle::preferredLocalizations() const
{
    QStringList available = localizations();
    // Added by hand because this language may have no table; without it a Chinese user could be
    // given the next language in their list.
    if (!available.contains(developmentLanguage))
        available << developmentLanguage;
    for (const auto &language : m_userLanguages) {
        // The user's order beats exactness: all forms of the first language are tried before the
        // second language is considered.
        for (const auto &candidate : candidatesFor(language)) {
            if (available.contains(candidate))
                return {candidate};
        }
    }
    return {developmentLanguage};
}

QString LocalizationBundle::tablePath(const QString &language) const
{
    const QString path = m_folder + QLatin1Char('/') + language + QStringLiteral(".json");
    return QFile::exists(path) ? path : QString();
}

const QString &missingLocalizationSentinel()
{
    static const QString sentinel = QChar(u'\0') + QStringLiteral("corvane.localization.missing");
    return sentinel;
}

std::optional<QString> lookupLocalization(const QString &key, const QString &language,
                                          const LocalizationBundle &bundle)
{
    // With no table the key already is the text. If a table for this language does exist, it is
    // consulted like any other.
    if (language == developmentLanguage && bundle.tablePath(language).isEmpty())
        return key.isEmpty() ? std::nullopt : std::optional<QString>(key);
    const QString path = bundle.tablePath(language);
    if (path.isEmpty())
        return std::nullopt;
    // A value that is not a string also yields the default, so a number or null in the table
    // counts as missing.
    const QString answer = readTable(path).value(key).toString(missingLocalizationSentinel());
    if (answer == missingLocalizationSentinel() || answer.isEmpty())
        return std::nullopt;
    return answer;
}

QString localizedText(const QString &key, const std::optional<QString> &language,
                      const LocalizationBundle &bundle)
{
    QString chosen;
    if (language) {
        chosen = *language;
    } else {
        const QStringList preferred = bundle.preferredLocalizations();
        chosen = preferred.isEmpty() ? fallbackLanguage : preferred.first();
    }
    if (auto found = lookupLocalization(key, chosen, bundle))
        return *found;
    if (chosen != fallbackLanguage) {
        if (auto found = lookupLocalization(key, fallbackLanguage, bundle))
            return *found;
    }
    return key;
}
