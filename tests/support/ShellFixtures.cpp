/*
 * Builds a throwaway home for shell tests: folders under one temporary root, environment and home
 * overrides pointing at them, and the given rules encoded into a file. The junk files are written
 * to match the default rule's pattern, so a path changed in one must change in the other.
 */
#include "ShellFixtures.h"

#include "Platform/Paths.h"
#include "support/EngineFixtures.h"

#include <QDir>
#include <QFile>

ShellFixtureHome::ShellFixtureHome()
    : ShellFixtureHome({cacheRule(QStringLiteral("shell.cache"), QStringLiteral("~/.cache/shellapp/*"))})
{ }

ShellFixtureHome::ShellFixtureHome(const QList<ScanRule> &rules)
    : m_home(m_root.filePath(QStringLiteral("home"))),
      m_data(m_root.filePath(QStringLiteral("share"))),
      m_rulesPath(m_root.filePath(QStringLiteral("Rules.json")))
{
    QDir().mkpath(m_home);
    QDir().mkpath(m_data);
    m_dataHome = std::make_unique<PlatformScopedEnvironment>("XDG_DATA_HOME", m_data);
    // The cache folder lies beside the home, so what is written there stays out of the ~/.cache
    // that the default rule names.
    m_cacheHome =
        std::make_unique<PlatformScopedEnvironment>("XDG_CACHE_HOME", m_root.filePath(QStringLiteral("cache")));
    m_homeOverride = std::make_unique<HomeFolder::ScopedOverride>(m_home);
    RuleCatalog catalog;
    catalog.version = 1;
    catalog.rules = rules;
    QFile file(m_rulesPath);
    if (file.open(QIODevice::WriteOnly))
        file.write(catalog.encode());
}

QString ShellFixtureHome::at(const QString &relative) const
{
    return Paths::join(m_home, relative);
}

void ShellFixtureHome::writeJunk(int files) const
{
    for (int i = 0; i < files; ++i)
        EngineFixtures::writeFile(at(QStringLiteral(".cache/shellapp/file-%1.bin").arg(i)), 4096);
}

ScanRule ShellFixtureHome::cacheRule(const QString &id, const QString &pattern, bool enabled)
{
    ScanRule rule = EngineFixtures::rule(id, {pattern});
    rule.defaultEnabled = enabled;
    return rule;
}
