#pragma once

#include "Foundation/EnumText.h"
#include "Foundation/Expected.h"
#include "Models/JunkItem.h"

#include <QByteArray>
#include <QFuture>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What a scan needs in order to run a rule.
enum class RuleRequirement { none, fda, root };

template <>
struct EnumTraits<RuleRequirement>
{
    static constexpr std::array<std::pair<RuleRequirement, const char *>, 3> cases{{
        {RuleRequirement::none, "none"},
        {RuleRequirement::fda, "fda"},
        {RuleRequirement::root, "root"},
    }};
};

// How a rule's findings are meant to be removed.
enum class DeleteMode { trash, permanent };

template <>
struct EnumTraits<DeleteMode>
{
    static constexpr std::array<std::pair<DeleteMode, const char *>, 2> cases{{
        {DeleteMode::trash, "trash"},
        {DeleteMode::permanent, "permanent"},
    }};
};

// One row of the rule table. The JSON key of `requirement` is "requires".
struct ScanRule
{
    QString id;
    QString title;
    JunkCategory category = JunkCategory::cache;
    Risk risk = Risk::safe;
    RuleRequirement requirement = RuleRequirement::none;
    QStringList includes;
    QStringList excludes;
    std::optional<qint64> minAgeDays;
    DeleteMode deleteMode = DeleteMode::trash;
    QString reason;
    std::optional<QString> consequence;
    bool defaultEnabled = true;

    bool operator==(const ScanRule &other) const = default;

    // Whether the candidate falls under one of the `excludes` patterns. "~" and "~/" expand to
    // `homePath`; a final "*" makes the rest a plain text prefix; otherwise the pattern matches
    // itself and everything below it. The candidate is standardised first; patterns are not.
    bool isExcluded(const QString &candidatePath, const QString &homePath) const;

    // The two optional keys are left out when empty.
    QJsonObject toJson() const;
};

size_t qHash(const ScanRule &rule, size_t seed = 0) noexcept;

// The rule table shipped with the application.
struct RuleCatalog
{
    qint64 version = 0;
    QList<ScanRule> rules;

    bool operator==(const RuleCatalog &other) const = default;

    class LoadError
    {
    public:
        enum class Kind { missingResource, decoding, empty };

        static LoadError missingResource() { return LoadError(Kind::missingResource, {}); }
        // `underlying` is the localized description of what went wrong while reading or decoding.
        static LoadError decoding(QString underlying) { return LoadError(Kind::decoding, std::move(underlying)); }
        static LoadError empty() { return LoadError(Kind::empty, {}); }

        Kind kind() const { return m_kind; }
        QString underlyingDescription() const { return m_underlying; }
        // The user text, translated.
        QString description() const;

        bool operator==(const LoadError &other) const = default;

    private:
        LoadError(Kind kind, QString underlying) : m_kind(kind), m_underlying(std::move(underlying)) { }
        Kind m_kind;
        QString m_underlying;
    };

    // Reads the table at `resourcePath` (the application's resource by default). A missing
    // file is `missingResource`; an unreadable or malformed one `decoding`; no rules `empty`.
    // The first load of a path that was read ahead takes that result, waiting for it if it is
    // still being read; any later load reads the file again. Callable from any thread.
    static Expected<RuleCatalog, LoadError> load(const QString &resourcePath = QStringLiteral(":/Rules.json"));

    // Starts reading and decoding the table at `path` (the same text load() is given) on the
    // pool, for the next load of that path. Nothing new starts while one for the path waits to
    // be taken. The future finishes once the read is done (tests wait on it).
    static QFuture<void> readAhead(const QString &path);

    // Strict, all-or-nothing decoding; the error is a translated description naming the
    // rule and key at fault. An empty rule list decodes successfully.
    static Expected<RuleCatalog, QString> decode(const QByteArray &json);

    QJsonObject toJson() const;
    QByteArray encode() const;
};
