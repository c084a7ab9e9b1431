#pragma once

#include "Models/AppSettings.h"
#include "Platform/HomeFolder.h"
#include "Platform/SystemAdapters.h"
#include "Platform/UserDefaults.h"
#include "Foundation/Localization.h"
#include "support/PlatformFixtures.h"

#include <QList>
#include <QStringList>
#include <QTemporaryDir>

// A fixture home for the results page's parts: a small rule table with one rule per risk,
// a few finds, its own data folder (Trash and history), Chinese texts and in-memory settings.
// Nothing reaches the user's files.
//
// A scan with `rulesPath` finds ".cache/app/a.bin" and ".cache/app/b.bin" (safe cache),
// "Library/Logs/app/old.log" and the folder "Library/Logs/app/deep" (caution log) and
// "Downloads/old/setup.pkg" (danger developer).
class ResultPartsHome
{
public:
    ResultPartsHome();

    QString at(const QString &relative) const;

    QTemporaryDir root;
    QString home;
    QString data;
    QString rulesPath;
    PlatformScopedEnvironment dataHome;
    HomeFolder::ScopedOverride homeOverride;
    LocalizationBundle chinese;
    LocalizationBundle::ScopedMainOverride texts;
    UserDefaults defaults;
    AppSettings settings;
};

// Records the reveal and clipboard requests while it lives; `answers` false plays a desktop
// where no file manager or application takes them.
class ResultPartsRecordingDesktop final : public FileViewerAdapter, public ClipboardAdapter
{
public:
    ResultPartsRecordingDesktop();
    ~ResultPartsRecordingDesktop() override;

    void revealItems(const QStringList &paths, RevealDone done) override
    {
        revealed.append(paths);
        if (done)
            done(answers);
    }
    bool openUrl(const QUrl &url) override
    {
        opened.append(url);
        return answers;
    }
    void setText(const QString &text) override { copied.append(text); }

    bool answers = true;
    QList<QStringList> revealed;
    QList<QUrl> opened;
    QStringList copied;
};
