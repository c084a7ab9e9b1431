#include "App/SingleInstance.h"
#include "support/PlatformFixtures.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <optional>

namespace {

// A private folder, as the runtime folder is.
struct PrivateFolder
{
    QTemporaryDir dir;
    PrivateFolder() { ::chmod(QFile::encodeName(dir.path()).constData(), 0700); }
    QString path() const { return dir.path(); }
};

// Claims in a thread of its own, as a second launch would; the running copy keeps its event
// loop turning meanwhile.
SingleInstance::Role claimElsewhere(const QString &folder)
{
    SingleInstance::Role role = SingleInstance::Role::unguarded;
    std::unique_ptr<QThread> thread(QThread::create([&] { role = SingleInstance(folder).claim(); }));
    thread->start();
    while (!thread->wait(10))
        QCoreApplication::processEvents();
    return role;
}

} // namespace

// The first launch listens; a second hands over (the first is asked to show its window) and
// a third does the same while the first runs.
TEST(SingleInstance, ASecondLaunchHandsOverToTheRunningCopy)
{
    PrivateFolder folder;
    SingleInstance first(folder.path());
    QSignalSpy shown(&first, &SingleInstance::activationRequested);
    ASSERT_EQ(first.claim(), SingleInstance::Role::primary);
    EXPECT_TRUE(first.socketPath().contains(QStringLiteral("corvane-%1").arg(::getuid())));

    EXPECT_EQ(claimElsewhere(folder.path()), SingleInstance::Role::secondary);
    if (shown.isEmpty()) {
        EXPECT_TRUE(shown.wait(30'000));
    }
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(claimElsewhere(folder.path()), SingleInstance::Role::secondary);
    if (shown.size() < 2) {
        EXPECT_TRUE(shown.wait(30'000));
    }
    EXPECT_EQ(shown.size(), 2);

    // Once the first copy is gone, the next launch runs.
    QFile::remove(first.socketPath()); // the server's own cleanup comes with its object
    SingleInstance next(folder.path());
    EXPECT_EQ(next.claim(), SingleInstance::Role::primary);
}

// A run over a fixture home is a copy of its own: it neither hands over to the user's ordinary
// copy nor to a run over another fixture home; a second launch over the same home does.
TEST(SingleInstance, AFixtureHomeHasAnInstanceOfItsOwn)
{
    PrivateFolder folder;
    const QString user = QStringLiteral("corvane-%1").arg(::getuid());
    PlatformScopedEnvironment ordinary("CORVANE_FIXTURE_HOME", QString());
    EXPECT_EQ(SingleInstance::instanceTag(), user);
    SingleInstance first(folder.path());
    QSignalSpy firstShown(&first, &SingleInstance::activationRequested);
    ASSERT_EQ(first.claim(), SingleInstance::Role::primary);

    const QString homeA = folder.path() + QStringLiteral("/home-a");
    std::optional<PlatformScopedEnvironment> fixture;
    fixture.emplace("CORVANE_FIXTURE_HOME", homeA);
    const QString tagA = SingleInstance::instanceTag();
    EXPECT_TRUE(tagA.startsWith(user + QLatin1Char('-'))) << tagA.toStdString();
    SingleInstance overA(folder.path());
    QSignalSpy aShown(&overA, &SingleInstance::activationRequested);
    ASSERT_EQ(overA.claim(), SingleInstance::Role::primary);
    EXPECT_NE(overA.socketPath(), first.socketPath());

    struct Case
    {
        const char *name;
        QString home; // empty: no fixture home
        SingleInstance::Role role;
    };
    const Case cases[] = {
        {"same fixture home", homeA, SingleInstance::Role::secondary},
        {"same home, spelt with a trailing slash", homeA + QLatin1Char('/'), SingleInstance::Role::secondary},
        {"another fixture home", folder.path() + QStringLiteral("/home-b"), SingleInstance::Role::primary},
        {"no fixture home", QString(), SingleInstance::Role::secondary},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fixture.reset();
        fixture.emplace("CORVANE_FIXTURE_HOME", c.home);
        EXPECT_EQ(claimElsewhere(folder.path()), c.role);
    }
    // Each hand-over reached the copy of its own home.
    EXPECT_TRUE(QTest::qWaitFor([&] { return aShown.size() >= 2 && !firstShown.isEmpty(); }, 30'000));
    EXPECT_EQ(aShown.size(), 2);
    EXPECT_EQ(firstShown.size(), 1);
}

// A socket left behind by a copy that crashed answers nobody: the next launch takes it over.
TEST(SingleInstance, AStaleSocketIsTakenOver)
{
    PrivateFolder folder;
    SingleInstance probe(folder.path());
    const QByteArray path = QFile::encodeName(probe.socketPath());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(size_t(path.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::close(fd); // bound, never listening, never removed: what a crash leaves

    EXPECT_EQ(probe.claim(), SingleInstance::Role::primary);
    EXPECT_EQ(claimElsewhere(folder.path()), SingleInstance::Role::secondary);
}

// Only a folder of this user closed to everybody else holds the socket.
TEST(SingleInstance, OnlyAPrivateFolderIsUsed)
{
    QTemporaryDir dir;
    const QString open = dir.filePath(QStringLiteral("open"));
    const QString closed = dir.filePath(QStringLiteral("closed"));
    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QDir().mkpath(open) && QDir().mkpath(closed));
    ::chmod(QFile::encodeName(open).constData(), 0755);
    ::chmod(QFile::encodeName(closed).constData(), 0700);
    ASSERT_EQ(::symlink(QFile::encodeName(closed).constData(), QFile::encodeName(link).constData()), 0);

    EXPECT_TRUE(SingleInstance::isPrivateFolder(closed));
    EXPECT_FALSE(SingleInstance::isPrivateFolder(open));
    EXPECT_FALSE(SingleInstance::isPrivateFolder(link));
    EXPECT_FALSE(SingleInstance::isPrivateFolder(dir.filePath(QStringLiteral("missing"))));
    EXPECT_EQ(SingleInstance(open).claim(), SingleInstance::Role::unguarded);

    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(closed));
    EXPECT_EQ(SingleInstance::runtimeFolder(), closed);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(open));
    const QString fallback = SingleInstance::runtimeFolder();
    EXPECT_NE(fallback, open);
    EXPECT_TRUE(fallback.isEmpty() || SingleInstance::isPrivateFolder(fallback));
    if (saved.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", saved);
}
