#pragma once

#include "App/AppShell.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QTemporaryDir>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <memory>

class UserDefaults;

// A shell for pictures and component tests, created from QML: settings in memory, a scan
// controller over a small rule table and an empty history in a temporary folder, no tray and no
// windows of its own. Nothing it does reaches the user's files.
//
//   ShellPreview { id: preview }
//   RootView { shell: preview.shell }
//
// With `content: "junk"` the scan controller works on a fixture home inside the temporary folder,
// filled with a few hundred junk items in several categories and risks, and cleans move them
// into a Trash folder there too.
// With `content: "duplicates"` the fixture home holds sets of identical files, ordinary
// and protected, and the compare folders list them; `scanDuplicatesNow()` searches them.
// With `content: "manyRules"` the rule table holds 80 cache rules (preview.rule00 …, titled
// 规则 00 …), far more than a page shows.
// The duplicate model always works on the fixture home, its Trash and a cache file in the
// temporary folder. `content` is read when the shell is first asked for, so set
// it as a plain value in QML. `holdsScans` keeps a junk scan in its last stage (app
// leftovers) until it is cancelled, so a page can be seen and driven mid-scan.
class ShellPreview : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(QString content READ content WRITE setContent NOTIFY contentChanged)
    Q_PROPERTY(AppShell *shell READ shell CONSTANT)
    Q_PROPERTY(QString home READ home CONSTANT)
    Q_PROPERTY(QString trashFolder READ trashFolder CONSTANT)
    Q_PROPERTY(QString folder READ folder CONSTANT)
    Q_PROPERTY(bool holdsScans READ holdsScans WRITE setHoldsScans NOTIFY holdsScansChanged)
    // A first launch: the guide was never completed, so a root view shows it. Off by default,
    // so pictures and tests of the pages see them without the sheet.
    Q_PROPERTY(bool firstLaunch READ firstLaunch WRITE setFirstLaunch NOTIFY firstLaunchChanged)
    // What the Full Disk Access probe answers: "granted" (the Linux answer outside a sandbox
    // that hides the home folder), "denied" or "unknown".
    Q_PROPERTY(QString accessState READ accessState WRITE setAccessState NOTIFY accessStateChanged)

public:
    explicit ShellPreview(QObject *parent = nullptr);
    ~ShellPreview() override;

    void classBegin() override { }
    void componentComplete() override { shell(); }

    QString content() const { return m_content; }
    void setContent(const QString &content);
    bool holdsScans() const { return m_holdsScans->load(); }
    void setHoldsScans(bool holds);
    bool firstLaunch() const { return m_firstLaunch; }
    void setFirstLaunch(bool first);
    QString accessState() const;
    void setAccessState(const QString &state);
    // The shell's settings store (in memory).
    UserDefaults *defaults() const { return m_defaults.get(); }

    AppShell *shell();
    // The fixture home and its Trash folder ("<folder>/home", "<folder>/data/Trash").
    QString home() const;
    QString trashFolder() const;
    // The temporary folder holding everything of the preview.
    QString folder() const { return m_folder.path(); }

    // Runs a scan with the shell's settings and returns once it ended; true when it finished.
    Q_INVOKABLE bool scanNow(int timeoutMilliseconds = 20000);
    // The same for the duplicate search over the settings' compare folders.
    Q_INVOKABLE bool scanDuplicatesNow(int timeoutMilliseconds = 20000);

    // Writes a file of that many bytes below the fixture home, making its folders; true when
    // it was written.
    Q_INVOKABLE bool writeHomeFile(const QString &relativePath, int bytes);
    // A sample file of the test kit ("preview-clip.ogv": a 4 s Theora and Vorbis clip of
    // GStreamer's test card and tone) copied into the temporary folder; its path, or empty.
    Q_INVOKABLE QString sampleFile(const QString &name);
    // Makes the history's folder ("<folder>/history") a plain file, so nothing more can be
    // written there and every clean or restore is refused; false puts the folder back. True
    // when the folder is as asked.
    Q_INVOKABLE bool blockHistory(bool blocked = true);

    // The number of junk items the "junk" fixture holds.
    static int junkItemCount();

signals:
    void contentChanged();
    void holdsScansChanged();
    void firstLaunchChanged();
    void accessStateChanged();

private:
    void build();

    QString m_content = QStringLiteral("empty");
    bool m_firstLaunch = false;
    // Read by the probe on every call.
    std::shared_ptr<FullDiskAccessState> m_access = std::make_shared<FullDiskAccessState>(FullDiskAccessState::granted);
    // Read by the scan's worker thread.
    std::shared_ptr<std::atomic_bool> m_holdsScans = std::make_shared<std::atomic_bool>(false);
    QTemporaryDir m_folder; // text path: fixture
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<AppShell> m_shell;
};
