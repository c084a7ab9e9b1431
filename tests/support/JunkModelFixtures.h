#pragma once

// The fixture of the junk models' tests: a fixture home with its own data folder (Trash and
// history), a small rule table in a temporary file and Chinese texts.

#include "ViewModels/AppNotifications.h"
#include "support/JunkModels.h"

#include "Platform/HomeFolder.h"
#include "Platform/Paths.h"
#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Services/ScanEngine.h"
#include "support/EngineFixtures.h"
#include "support/PlatformFixtures.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace EngineFixtures;

namespace JunkModelFixtures {

constexpr int waitLimit = 30'000; // ms; only a ceiling for a hung test, never a measurement

inline bool waitFor(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, waitLimit);
}

inline ScanRule makeRule(const QString &id, const QString &pattern, JunkCategory category, Risk risk,
                         bool enabled = true)
{
    ScanRule out = rule(id, {pattern});
    out.category = category;
    out.risk = risk;
    out.defaultEnabled = enabled;
    return out;
}

inline JunkItem junk(const QString &path, qint64 size, Risk risk = Risk::safe,
                     JunkCategory category = JunkCategory::cache, const QString &ruleID = QStringLiteral("rule.test"),
                     std::optional<QDateTime> modified = std::nullopt)
{
    JunkItem item;
    item.id = QUuid::createUuid();
    item.url = path;
    item.allocatedSize = size;
    item.risk = risk;
    item.category = category;
    item.ruleID = ruleID;
    item.lastModified = modified;
    return item;
}

// A fixture home with its own data folder (Trash and history), a rule table in a temporary
// file and Chinese texts.
class JunkFixtureHome : public ::testing::Test
{
protected:
    QTemporaryDir root;
    QString home = root.filePath(QStringLiteral("home"));
    QString data = root.filePath(QStringLiteral("share"));
    QString rulesPath = root.filePath(QStringLiteral("Rules.json"));
    PlatformScopedEnvironment dataHome{"XDG_DATA_HOME", data};
    HomeFolder::ScopedOverride homeOverride{home};
    LocalizationBundle chinese{QStringLiteral(":/strings"), {QStringLiteral("zh-Hans")}};
    LocalizationBundle::ScopedMainOverride texts{chinese};

    // Makes the folders and writes `rules` as the rule table.
    void prepare(const QList<ScanRule> &rules)
    {
        ASSERT_TRUE(root.isValid());
        QDir().mkpath(home);
        QDir().mkpath(data);
        RuleCatalog catalog;
        catalog.version = 1;
        catalog.rules = rules;
        QFile file(rulesPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(catalog.encode()), catalog.encode().size());
    }
};

// The junk models' tests: the home above with a small rule table (two enabled rules, one
// switched off).
class JunkModelTest : public JunkFixtureHome
{
protected:
    int volumeSamples = 0;
    QStringList notifications;
    QMetaObject::Connection notificationConnection;

    void SetUp() override
    {
        prepare({
            makeRule(QStringLiteral("test.cache"), QStringLiteral("~/.cache/testapp/*"), JunkCategory::cache,
                     Risk::safe),
            makeRule(QStringLiteral("test.logs"), QStringLiteral("~/Library/Logs/testapp/*"), JunkCategory::log,
                     Risk::caution),
            makeRule(QStringLiteral("test.off"), QStringLiteral("~/.cache/offapp/*"), JunkCategory::cache, Risk::safe,
                     false),
        });
        if (HasFatalFailure())
            return;

        notificationConnection = QObject::connect(&AppNotifications::instance(), &AppNotifications::posted,
                                                  [this](const QString &name) { notifications.append(name); });
    }

    void TearDown() override { QObject::disconnect(notificationConnection); }

    QString at(const QString &relative) const { return Paths::join(home, relative); }
    QString historyFile() const { return Paths::join(data, QStringLiteral("Corvane/operations.json")); }
    QString trashFiles() const { return Paths::join(data, QStringLiteral("Trash/files")); }
    QString trashInfo() const { return Paths::join(data, QStringLiteral("Trash/info")); }

    // Three finds: two safe caches (a folder and a file) and a log of caution risk.
    void writeJunk()
    {
        writeFile(at(QStringLiteral(".cache/testapp/folder/data.bin")), 8192);
        writeFile(at(QStringLiteral(".cache/testapp/blob.bin")), 4096);
        writeFile(at(QStringLiteral("Library/Logs/testapp/old.log")), 4096);
        writeFile(at(QStringLiteral(".cache/offapp/ignored.bin")), 4096);
    }

    JunkEnvironment environment()
    {
        JunkEnvironment env;
        env.rulesPath = rulesPath;
        env.runningApps = [] { return QSet<QString>(); };
        env.volumeInfo = [this] {
            ++volumeSamples;
            return VolumeInfo{1000 + volumeSamples, volumeSamples};
        };
        return env;
    }

    // Scans and waits until the scan task has ended.
    static void scan(JunkModels &model, const ScanSettings &settings = {})
    {
        QSignalSpy finished(&model.scan, &ScanController::scanFinished);
        model.scan.startScan(settings);
        ASSERT_TRUE(finished.wait(waitLimit));
        // The finished task is deleted on a later turn.
        QCoreApplication::processEvents();
    }

    static const JunkItem *itemAt(const JunkModels &model, const QString &path)
    {
        for (const JunkItem &item : model.scan.items()) {
            if (item.url == path)
                return &item;
        }
        return nullptr;
    }

    static void cleanSelection(JunkModels &model)
    {
        QSignalSpy done(&model.clean, &CleanController::cleanFinished);
        model.clean.prepareClean();
        ASSERT_TRUE(model.clean.pendingPlanAllowsItems());
        model.clean.confirmClean();
        ASSERT_TRUE(done.wait(waitLimit));
    }

    static QStringList entryNames(const QString &folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                      QDir::Name);
    }
};

} // namespace JunkModelFixtures
