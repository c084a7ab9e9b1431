#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The string tables: JSON objects mapping the Chinese source text to its translation, kept
// in a folder (":/strings" in the application, a temporary folder in tests). A language's
// table is the union of "<lang>.json" and every "<lang>.<part>.json" beside it, so several
// areas of the program can ship their own entries ("en.json", "en.rules.json", …).
// The development language ("zh-Hans" for the application) needs no table: its lookup
// answers the key itself.
class LocalizationBundle
{
public:
    explicit LocalizationBundle(QString folder, QStringList userLanguages = {},
                                QString developmentLanguage = QStringLiteral("zh-Hans"));

    // The application's own tables, matched against the user's UI languages.
    static const LocalizationBundle &main();

    // Makes main() answer another bundle while it lives (tests); not nested across threads.
    class ScopedMainOverride
    {
    public:
        explicit ScopedMainOverride(const LocalizationBundle &bundle);
        ~ScopedMainOverride();
        ScopedMainOverride(const ScopedMainOverride &) = delete;
        ScopedMainOverride &operator=(const ScopedMainOverride &) = delete;

    private:
        const LocalizationBundle *m_previous;
    };

    QString folder() const { return m_folder; }
    QStringList userLanguages() const { return m_userLanguages; }
    QString developmentLanguage() const { return m_developmentLanguage; }

    // Languages that have a table in the folder ("en" for "en.json" or "en.rules.json").
    QStringList localizations() const;

    // The bundle's choice among its localisations (and its development language) for the
    // user's languages: at most one entry; empty when nothing fits and there is no
    // development language.
    QStringList preferredLocalizations() const;

    // The first preferred localisation, else "en". For the application's resource tables
    // the answer is kept until the default locale changes or the languages are reset.
    QString preferredLanguage() const;

    // Drops every bundle's kept language choice (after the user's languages change; tests).
    static void resetPreferredLanguages();

    // The table files of one language, "<lang>.json" first, then the parts by name.
    QStringList tablePaths(const QString &language) const;

    // Path of the first table file of one language, or empty when there is none.
    QString tablePath(const QString &language) const;

private:
    struct LanguageCache;

    QString m_folder;
    QStringList m_userLanguages;
    QString m_developmentLanguage;
    std::shared_ptr<LanguageCache> m_languageCache;
};

// Never empty for a non-empty key: the translation, else English, else the key itself.
// Safe from any thread.
QString localizedText(const QString &key, const std::optional<QString> &language = std::nullopt,
                      const LocalizationBundle &bundle = LocalizationBundle::main());

// The translation in one language, or nothing (missing and empty entries alike). The
// development language answers the key itself where its tables have no entry.
std::optional<QString> lookupLocalization(const QString &key, const QString &language,
                                          const LocalizationBundle &bundle);

// The default value passed to every table query: NUL followed by "corvane.localization.missing".
const QString &missingLocalizationSentinel();
