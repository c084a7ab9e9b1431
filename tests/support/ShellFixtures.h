#pragma once

#include "Models/RuleCatalog.h"
#include "Platform/HomeFolder.h"
#include "Foundation/Localization.h"
#include "support/PlatformFixtures.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A fixture home for the application shell: a temporary home and data folder (Trash and
// history), a small rule table in a file, and Chinese texts while it lives.
class ShellFixtureHome
{
public:
    // One enabled cache rule ("shell.cache", ~/.cache/shellapp/*) unless told otherwise.
    ShellFixtureHome();
    explicit ShellFixtureHome(const QList<ScanRule> &rules);

    bool isValid() const { return m_root.isValid(); }
    QString home() const { return m_home; }
    QString rulesPath() const { return m_rulesPath; }
    QString at(const QString &relative) const;

    // A few files that the default rule finds.
    void writeJunk(int files = 3) const;

    static ScanRule cacheRule(const QString &id, const QString &pattern, bool enabled = true);

private:
    QTemporaryDir m_root;
    QString m_home;
    QString m_data;
    QString m_rulesPath;
    std::unique_ptr<PlatformScopedEnvironment> m_dataHome;
    std::unique_ptr<PlatformScopedEnvironment> m_cacheHome;
    std::unique_ptr<HomeFolder::ScopedOverride> m_homeOverride;
    LocalizationBundle m_chinese{QStringLiteral(":/strings"), {QStringLiteral("zh-Hans")}};
    LocalizationBundle::ScopedMainOverride m_texts{m_chinese};
};
