#pragma once

#include "Foundation/EnumText.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The three AI coding tools whose caches and logs have their own page.
enum class AITool { codex, claude, dsh };

template <>
struct EnumTraits<AITool>
{
    static constexpr std::array<std::pair<AITool, const char *>, 3> cases{{
        {AITool::codex, "codex"},
        {AITool::claude, "claude"},
        {AITool::dsh, "dsh"},
    }};
};

enum class AIToolKind { cache, log };

template <>
struct EnumTraits<AIToolKind>
{
    static constexpr std::array<std::pair<AIToolKind, const char *>, 2> cases{{
        {AIToolKind::cache, "cache"},
        {AIToolKind::log, "log"},
    }};
};

// Application identifiers of a tool (claude has none).
QStringList appBundleIDs(AITool tool);

// Home-relative places whose existence shows that a tool is installed, in test order.
QStringList installMarkers(AITool tool);

// Whether any install marker of the tool exists below the home folder.
bool isInstalled(AITool tool, const QString &home);

// One built-in rule for the caches or logs of one tool. Every path is relative to the home
// folder.
struct AIToolRule
{
    struct Source
    {
        enum class Kind { directory, directoryPattern, children, recursiveFiles };

        Kind kind = Kind::directory;
        QString path;                            // the folder, or the pattern of a directoryPattern source
        std::optional<QSet<QString>> including;  // children: exact names admitted
        QSet<QString> excluding;                 // children: names containing one of these (any case) are refused
        std::optional<QSet<QString>> extensions; // lower-case extensions admitted

        static Source directory(const QString &path);
        static Source directoryPattern(const QString &pattern);
        static Source children(const QString &path, std::optional<QSet<QString>> including, QSet<QString> excluding,
                               std::optional<QSet<QString>> extensions);
        static Source recursiveFiles(const QString &path, QSet<QString> extensions);

        bool operator==(const Source &) const = default;
    };

    QString id;
    AITool tool = AITool::codex;
    AIToolKind kind = AIToolKind::cache;
    QString titleKey;
    QString reasonKey;
    QString consequenceKey;
    QString protectionKey;
    qint64 ageDays = 0;
    QList<Source> sources;

    bool operator==(const AIToolRule &) const = default;

    // The seven rules in fixed order.
    static const QList<AIToolRule> &builtInRules();

    static std::optional<AIToolRule> rule(const QString &id);
    static QList<AIToolRule> rules(AITool tool);

    // The first rule, in table order, that covers the path.
    static std::optional<AIToolRule> ruleMatching(const QString &path, const QString &home);

    // The standardised places a source names: its folder, or for a pattern every existing
    // match, depth first with each level in file-manager order.
    static QStringList locations(const Source &source, const QString &home);

    // Whether the path is one of the rule's source locations or lies inside one (location only).
    static bool covers(const QString &path, const QString &home, const AIToolRule &rule);

    // The source paths with "~/" in front, wildcards as written, repeats dropped.
    static QStringList displayPaths(const AIToolRule &rule);

    // The translated retention sentence with the age limit filled in.
    static QString retentionText(const AIToolRule &rule);

    static const QStringList &cacheRoots();
    static const QStringList &protectedDataFolders();

    // A cache root itself, or a place in a tool data folder outside every cache root.
    static bool isProtectedPath(const QString &path, const QString &home);

    // A cache root or a place inside one.
    static bool isInsideCacheRoot(const QString &path, const QString &home);
};

size_t qHash(const AIToolRule::Source &source, size_t seed = 0);
size_t qHash(const AIToolRule &rule, size_t seed = 0);
