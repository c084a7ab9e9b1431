#include "support/ResultPartsFixtures.h"

#include "Models/RuleCatalog.h"
#include "Platform/Paths.h"
#include "support/EngineFixtures.h"

#include <QDir>
#include <QFile>

namespace {

ScanRule homeRule(const QString &id, const QString &pattern, JunkCategory category, Risk risk)
{
    ScanRule out = EngineFixtures::rule(id, {pattern});
    out.category = category;
    out.risk = risk;
    out.defaultEnabled = true;
    return out;
}

} // namespace

ResultPartsHome::ResultPartsHome()
    : home(root.filePath(QStringLiteral("home"))),
      data(root.filePath(QStringLiteral("share"))),
      rulesPath(root.filePath(QStringLiteral("Rules.json"))),
      dataHome("XDG_DATA_HOME", data),
      homeOverride(home),
      chinese(QStringLiteral(":/strings"), {QStringLiteral("zh-Hans")}),
      texts(chinese),
      settings(defaults)
{
    QDir().mkpath(home);
    QDir().mkpath(data);
    // The patterns start with "~", so they reach this home only while `homeOverride` is in force.
    // Keep the patterns and the files written below in step.
    RuleCatalog catalog;
    catalog.version = 1;
    catalog.rules = {
        homeRule(QStringLiteral("parts.cache"), QStringLiteral("~/.cache/app/*"), JunkCategory::cache, Risk::safe),
        homeRule(QStringLiteral("parts.logs"), QStringLiteral("~/Library/Logs/app/*"), JunkCategory::log,
                 Risk::caution),
        homeRule(QStringLiteral("parts.installers"), QStringLiteral("~/Downloads/old/*"), JunkCategory::developer,
                 Risk::danger),
    };
    QFile file(rulesPath);
    if (file.open(QIODevice::WriteOnly))
        file.write(catalog.encode());
    file.close();

    EngineFixtures::writeFile(at(QStringLiteral(".cache/app/a.bin")), 8192);
    EngineFixtures::writeFile(at(QStringLiteral(".cache/app/b.bin")), 4096);
    EngineFixtures::writeFile(at(QStringLiteral("Library/Logs/app/old.log")), 4096);
    EngineFixtures::writeFile(at(QStringLiteral("Library/Logs/app/deep/x.log")), 4096);
    EngineFixtures::writeFile(at(QStringLiteral("Downloads/old/setup.pkg")), 4096);
}

QString ResultPartsHome::at(const QString &relative) const
{
    return Paths::join(home, relative);
}

ResultPartsRecordingDesktop::ResultPartsRecordingDesktop()
{
    SystemAdapters::setFileViewer(this);
    SystemAdapters::setClipboard(this);
}

ResultPartsRecordingDesktop::~ResultPartsRecordingDesktop()
{
    // The adapters would otherwise keep a pointer to a dead object. They are set to null, not to
    // what was there before, so two of these must not overlap.
    SystemAdapters::setFileViewer(nullptr);
    SystemAdapters::setClipboard(nullptr);
}
