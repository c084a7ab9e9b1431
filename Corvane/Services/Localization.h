#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The string tables: one JSON object per language ("en.json" → {"中文键": "translation"}),
// kept in a folder (":/strings" in the application, a temporary folder in tests).
// The Chinese source texts are the keys; the development language "zh-Hans" needs no table.
class LocalizationBundle
{
public:
    explicit LocalizationBundle(QString folder, QStringList userLanguages = {});

    // The application's own tables, matched against the user's UI languages.
    static const LocalizationBundle &main();

    QString folder() const { return m_folder; }

    // Languages that have a table in the folder (file names without ".json").
    QStringList localizations() const;

    // The bundle's choice among its localisations for the user's languages, best first.
    QStringList preferredLocalizations() const;

    // Path of the table of one language, or empty when there is none.
    QString tablePath(const QString &language) const;

private:
    QString m_folder;
    QStringList m_userLanguages;
};

// Never empty for a non-empty key: the translation, else English, else the key itself.
QString localizedText(const QString &key, const std::optional<QString> &language = std::nullopt,
                      const LocalizationBundle &bundle = LocalizationBundle::main());

// The translation in one language, or nothing (missing and empty entries alike).
std::optional<QString> lookupLocalization(const QString &key, const QString &language,
                                          const LocalizationBundle &bundle);

// The default value passed to every table query: NUL followed by "corvane.localization.missing".
const QString &missingLocalizationSentinel();
