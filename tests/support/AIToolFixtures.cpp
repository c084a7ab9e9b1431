#include "support/AIToolFixtures.h"

#include "support/PolicyFixtures.h"

#include <QDir>
#include <QFileInfo>

AIToolHome::AIToolHome(const QDateTime &now) : m_now(now)
{
    m_home = policyMakeFolder(m_dir.path() + QStringLiteral("/home"));
}

QString AIToolHome::path(const QString &relative) const
{
    return m_home + QLatin1Char('/') + relative;
}

QString AIToolHome::file(const QString &relative, int ageDays, qint64 bytes) const
{
    const QString at = policyWriteFile(path(relative), QByteArray(bytes, 'a'));
    policySetModified(at, m_now.toSecsSinceEpoch() - qint64(ageDays) * 86400);
    return at;
}

QString AIToolHome::folder(const QString &relative, int ageDays, qint64 bytes) const
{
    file(relative + QStringLiteral("/data_0"), ageDays, bytes);
    policySetModified(path(relative), m_now.toSecsSinceEpoch() - qint64(ageDays) * 86400);
    return path(relative);
}

void AIToolHome::fillAllTools() const
{
    // Codex: a cache database and a browser cache folder; an old log and a fresh one.
    file(QStringLiteral("Library/Caches/com.openai.codex/Cache.db"), 60);
    folder(QStringLiteral("Library/Caches/Codex/Default/Cache"), 60, 20000);
    file(QStringLiteral("Library/Logs/com.openai.codex/old.log"), 60);
    file(QStringLiteral("Library/Logs/com.openai.codex/today.log"), 1);
    policyMakeFolder(path(QStringLiteral(".codex/sessions")));
    // Claude: an installer download and an old debug log; its lock stays.
    file(QStringLiteral(".cache/claude/claude-2.0.1.zip"), 60, 30000);
    file(QStringLiteral(".cache/claude/install.lock"), 60);
    file(QStringLiteral(".claude/debug/session.txt"), 60);
    file(QStringLiteral(".claude/projects/chat.jsonl"), 60);
    // DeepSeek Harness: a cache database, an update package and an old log.
    file(QStringLiteral("Library/Caches/com.deepseek.dsh/Cache.db-wal"), 60);
    file(QStringLiteral("Library/Caches/com.deepseek.dsh.ShipIt/update.zip"), 60, 40000);
    file(QStringLiteral("Library/Logs/DeepSeek Harness/main.log"), 60);
}
