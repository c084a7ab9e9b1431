/*
 * Starts a real AIToolsModel over a throwaway home, in the state a QML page asks for. A state set
 * before the component is complete is only stored; componentComplete() does the first rebuild(),
 * and each later change makes folder, activity record and model anew. The model gets its process
 * checks, home and Trash through an Environment instead of from the system. The preview shares the
 * activity record with the model's aiActivity function, which is how setClaudeRunning() reaches a
 * model that already exists.
 */
#include "AIToolsPreview.h"

#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"
#include "Platform/NativePath.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <atomic>

#include <fcntl.h>
#include <sys/stat.h>

// Held by shared_ptr, so a function that captured it stays valid after rebuild() has put a new
// record in its place.
struct AIToolsPreview::Activity
{
    // Atomic, so it can be read from another thread than the one that sets it.
    std::atomic<bool> claudeRunning = false;

    AIToolCachePolicy::Activity now() const
    {
        QList<AIToolCachePolicy::ProcessSignature> processes;
        if (claudeRunning)
            processes.append({QStringLiteral("claude"), QStringLiteral("/usr/local/bin/claude"), {}, false});
        return {{}, processes};
    }
};

namespace {

// A file of `bytes` bytes, 60 days old.
void oldFile(const QString &home, const QString &relative, qint64 bytes)
{
    const QString path = home + QLatin1Char('/') + relative;
    // Drops the last path part: "/t/home/.claude/debug/session-a.txt" gives
    // "/t/home/.claude/debug".
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2)); // text path: fixture
    QFile file(path);                                     // text path: fixture
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray(bytes, 'a'));
    // Closing flushes the buffered bytes, and a write after the times were set would make the file
    // new again.
    file.close();
    // 60 · 86400 = 5,184,000 seconds back, used for both access and modification time.
    const qint64 seconds = QDateTime::currentSecsSinceEpoch() - 60 * 86400;
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ::utimensat(AT_FDCWD, NativePath::encode(path).constData(), times, AT_SYMLINK_NOFOLLOW);
}

// Writes the bytes for real, about 111.5 MB in all, on every rebuild() whose state is not "empty".
void writeFixture(const QString &home)
{
    oldFile(home, QStringLiteral("Library/Caches/com.openai.codex/Cache.db"), 2'400'000);
    oldFile(home, QStringLiteral("Library/Caches/Codex/Default/Cache/data_0"), 18'000'000);
    oldFile(home, QStringLiteral("Library/Caches/Codex/Default/Code Cache/js/index"), 6'200'000);
    oldFile(home, QStringLiteral("Library/Logs/com.openai.codex/codex-2026-01.log"), 420'000);
    oldFile(home, QStringLiteral(".cache/claude/claude-2.1.3-linux-x64.zip"), 31'000'000);
    oldFile(home, QStringLiteral(".claude/debug/session-a.txt"), 90'000);
    oldFile(home, QStringLiteral(".claude/debug/old/session-b.txt"), 60'000);
    oldFile(home, QStringLiteral("Library/Caches/com.deepseek.dsh/Cache.db-wal"), 1'100'000);
    oldFile(home, QStringLiteral("Library/Caches/com.deepseek.dsh.ShipIt/update-1.8.0.zip"), 52'000'000);
    oldFile(home, QStringLiteral("Library/Logs/DeepSeek Harness/main.log"), 260'000);
}

// Runs the scan on the calling thread, so the report is ready before the model is made. The empty
// process list keeps programs on the user's machine from changing the result.
AIToolScanReport scanFixture(const QString &home)
{
    AIToolScanner::ScanOptions options;
    options.activity = AIToolCachePolicy::Activity{{}, QList<AIToolCachePolicy::ProcessSignature>{}};
    return AIToolScanner::scan(home, options);
}

} // namespace

AIToolsPreview::AIToolsPreview(QObject *parent) : QObject(parent) { }

AIToolsPreview::~AIToolsPreview()
{
    // The model is a child of this object, but QObject deletes children only after the members are
    // gone. Deleting it here ends it while its temporary folder still exists.
    delete m_model;
}

void AIToolsPreview::componentComplete()
{
    m_complete = true;
    rebuild();
}

void AIToolsPreview::setState(const QString &state)
{
    // The same value again does not reset the fixture. A name that rebuild() does not know behaves
    // like "results".
    if (m_state == state)
        return;
    m_state = state;
    if (m_complete)
        rebuild();
}

QString AIToolsPreview::home() const
{
    // Empty until the first rebuild() has made the folder.
    return m_folder ? m_folder->filePath(QStringLiteral("home")) : QString();
}

bool AIToolsPreview::claudeRunning() const
{
    return m_activity && m_activity->claudeRunning;
}

void AIToolsPreview::setClaudeRunning(bool running)
{
    if (!m_activity || m_activity->claudeRunning == running)
        return;
    m_activity->claudeRunning = running;
    emit claudeRunningChanged();
}

bool AIToolsPreview::exists(const QString &relative) const
{
    struct stat status
    { };
    // lstat() looks at the entry itself, so a symbolic link counts even when its target is
    // missing.
    return ::lstat(NativePath::encode(home() + QLatin1Char('/') + relative).constData(), &status) == 0;
}

int AIToolsPreview::trashedCount() const
{
    // Needs the folder from rebuild(). Hidden entries count too, and a files folder that does not
    // exist yet gives 0.
    return int(QDir(m_folder->filePath(QStringLiteral("data/Trash/files"))) // text path: fixture
                   .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                   .size());
}

void AIToolsPreview::rebuild()
{
    // The old model goes first, because the next line removes the folder it works on.
    delete m_model;
    m_folder = std::make_unique<QTemporaryDir>(); // text path: fixture
    const QString fixtureHome = home();
    const QString trash = m_folder->filePath(QStringLiteral("data/Trash"));
    QDir().mkpath(fixtureHome); // text path: fixture
    QDir().mkpath(trash);       // text path: fixture
    if (m_state != QLatin1String("empty"))
        writeFixture(fixtureHome);
    // Read before the record is replaced, so the setting survives a change of state; on the first
    // run it is false.
    const bool wasRunning = claudeRunning();
    m_activity = std::make_shared<Activity>();
    m_activity->claudeRunning = wasRunning;

    AIToolsModel::Environment environment;
    environment.home = fixtureHome;
    // The re-check's sample sees no tool; the engine's check at each move sees claudeRunning.
    environment.activity = [] { return AIToolCachePolicy::Activity{{}, QList<AIToolCachePolicy::ProcessSignature>{}}; };
    environment.cleanerProviders.runningApps = [] { return QSet<QString>(); };
    environment.cleanerProviders.developerActivity = [] { return DeveloperCachePolicy::Activity{{}, QSet<QString>()}; };
    // Captures the record, not this object, and asks it at every call, so a later
    // setClaudeRunning() is seen.
    environment.cleanerProviders.aiActivity = [activity = m_activity] { return activity->now(); };
    // This Trash lies in the same temporary folder as the home and disappears with it.
    environment.fileManager = std::make_shared<CleanFileManager>(Trash(trash));
    environment.claudeAppInstalled = [] { return false; };

    if (m_state == QLatin1String("intro")) {
        m_model = new AIToolsModel(std::move(environment), this);
    } else {
        AIToolsModel::InitialState initial;
        if (m_state == QLatin1String("scanning")) {
            // Fixed values for a still picture; no scan is run in this state.
            initial.scanning =
                AIToolScanProgress{2, 7, localizedText(QStringLiteral("安装下载缓存")), 128, std::nullopt};
        } else {
            const AIToolScanReport report = scanFixture(fixtureHome);
            initial.units = report.units;
            initial.states = report.states;
            if (m_state == QLatin1String("empty")) {
                // Replaces whatever the scan reported for the three tools, so the picture does not
                // depend on how it rates a home without files.
                for (const AITool tool : {AITool::codex, AITool::claude, AITool::dsh})
                    initial.states[tool] = AIToolToolState{true, std::nullopt};
            }
            if (m_state == QLatin1String("notices")) {
                // The scan saw no process and so cannot report this tool as blocked; its units are
                // taken out and the reason is written by hand.
                initial.units.removeIf([](const AIToolUnit &unit) { return unit.tool == AITool::dsh; });
                initial.states[AITool::dsh].blockedReason =
                    formatText(localizedText(QStringLiteral("相关进程正在运行（%@），请退出后重新扫描或清理。")),
                               {QStringLiteral("dsh-desktop")});
                // Neither folder is created in the fixture; the warnings are made up from the
                // paths alone.
                initial.warnings = {ScanWarning::make(fixtureHome + QStringLiteral("/.cache/claude/locked"),
                                                      localizedText(QStringLiteral("无法读取文件信息，已跳过"))),
                                    ScanWarning::make(fixtureHome + QStringLiteral("/.claude/debug/sealed"),
                                                      localizedText(QStringLiteral("无法读取文件信息，已跳过")))};
                initial.message = localizedText(QStringLiteral("扫描已取消，保留已检查结果。"));
                initial.cancelled = true;
            }
        }
        m_model = new AIToolsModel(std::move(environment), initial, this);
        // The ids must match units found by the scan, and the ticks come before prepareClean(),
        // which works on the selection.
        if (m_state == QLatin1String("confirm")) {
            m_model->toggleSelection(QStringLiteral("ai.codex.cache"));
            m_model->toggleSelection(QStringLiteral("ai.claude.cache"));
            m_model->prepareClean();
        }
    }
    // Sent once, after everything is in place, because state, model and home share this signal and
    // would otherwise be read half built.
    emit changed();
}
