// A test child is forked only while no other thread of the test runs, so that it inherits no
// lock such a thread held: the global pool's idle threads are ended, a thread of the test's
// own that is ending is waited for. The tests' sources fork through forkAlone (or
// forkWhenAlone) but for the named children below, which only make async-signal-safe calls
// before their exec or _exit.

#include "support/ForkAlone.h"

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>
#include <QThreadPool>

#include "support/SourceLines.h"
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Forks with forkAlone; the parent's thread count right after the fork, and whether the child
// ended well.
int threadsAtFork()
{
    const pid_t child = forkAlone();
    if (child == 0)
        ::_exit(threadCount() == 1 ? 0 : 1);
    const int threads = threadCount();
    int status = -1;
    EXPECT_GT(child, 0);
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return threads;
}

// The bare forks that stay, by file, with what their children do: each makes only
// async-signal-safe calls (no allocation, no Qt, no lock) before its exec or _exit.
struct Exemption
{
    const char *file;
    int forks;
    const char *child;
};
const Exemption exemptions[] = {
    {"tests/support/ForkAlone.h", 1, "the fork of forkWhenAlone itself"},
    {"tests/support/TestRerun.h", 1, "prctl, execve of this program run again"},
    {"tests/daemon/ChildDaemon.h", 1, "LISTEN_PID's digits into a buffer made before, fcntl or dup2, umask, execve"},
    {"tests/daemon/ForeignPeer.h", 1,
     "unshare (then read and setgroups) or setresuid, socket, connect, poll, read, write, pause"},
    {"tests/daemon/DaemonSocketTests.cpp", 1, "socket, connect, setresuid, write, pause"},
    {"tests/core/ProcessTableTests.cpp", 1, "_exit at once (a zombie)"},
    {"tests/core/LinuxAppsTests.cpp", 1, "setpgid, execv with an argument list made before"},
};

const QStringList sourceFolders{QStringLiteral("tests"), QStringLiteral("testkit")};

// How many bare forks (fork, vfork, or the system calls behind them) a source holds.
int bareForks(const QString &text)
{
    static const QRegularExpression call(QStringLiteral(R"(\bv?fork\s*\(|\bSYS_(?:v?fork|clone3?)\b)"));
    int found = 0;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        for (auto match = call.globalMatch(codeOf(line)); match.hasNext(); match.next())
            ++found;
    }
    return found;
}

QString contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

TEST(ForkAlone, ForksOnlyOnceNoOtherThreadRuns)
{
    // A pool thread that ran its work stays, idle, until the pool ends it.
    QThreadPool::globalInstance()->start([] {});
    EXPECT_GT(threadCount(), 1);
    EXPECT_EQ(threadsAtFork(), 1);

    // A thread of the test's own that is on its way out.
    std::thread ending([] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); });
    ending.detach();
    EXPECT_EQ(threadsAtFork(), 1);
}

TEST(ForkAlone, SpotsABareForkAndPassesForkAlone)
{
    const struct
    {
        const char *code;
        int forks;
    } cases[] = {
        {"const pid_t child = ::fork();", 1},
        {"m_pid = fork ();", 1},
        {"if (vfork() == 0) {} else fork();", 2},
        {"::syscall(SYS_clone, SIGCHLD, 0);", 1},
        {"const pid_t child = forkAlone();", 0},
        {"const pid_t child = forkWhenAlone();", 0},
        {"::pthread_atfork(nullptr, nullptr, nullptr);", 0},
        {"// a ::fork() in a comment", 0},
        {"SCOPED_TRACE(\"fork() failed\");", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(bareForks(QString::fromUtf8(c.code)), c.forks) << c.code;
}

TEST(ForkAlone, EveryTestForksAloneButTheNamedExemptions)
{
    QMap<QString, int> expected;
    for (const Exemption &exemption : exemptions)
        expected.insert(QString::fromUtf8(exemption.file), exemption.forks);
    QMap<QString, int> found;
    int sources = 0;
    for (const QString &folder : sourceFolders) {
        QDirIterator files(QStringLiteral(CORVANE_SOURCE_DIR "/") + folder,
                           {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.c")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            ++sources;
            if (const int forks = bareForks(contentOf(path)))
                found.insert(path.mid(qstrlen(CORVANE_SOURCE_DIR "/")), forks);
        }
    }
    ASSERT_GT(sources, 100);
    for (auto file = found.cbegin(); file != found.cend(); ++file)
        EXPECT_EQ(file.value(), expected.value(file.key()))
            << file.key().toStdString() << " forks bare: use forkAlone (forkWhenAlone where Qt is not linked), or "
            << "name the child here if it only makes async-signal-safe calls before its exec or _exit";
    for (auto file = expected.cbegin(); file != expected.cend(); ++file)
        EXPECT_TRUE(found.contains(file.key())) << file.key().toStdString() << " is exempted but forks no more";
}
