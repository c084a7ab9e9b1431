/*
 * Checks how the application starts and stops. The launch rules and the bool reading are pure
 * functions, so tables of plain values go in and whole results are compared. Recognising a preview
 * copy is tested first on raw environment bytes and then on real child processes, which the
 * fixture starts from its own copies of `sleep` and kills afterwards. The last test raises a real
 * signal in the test process and expects it back through the Qt event loop, so the handler has to
 * be installed before the signal is raised.
 */
#include "App/LaunchPlan.h"
#include "App/PreviewCopies.h"
#include "App/TerminationSignals.h"
#include "Platform/UserDefaults.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <unistd.h>

using LaunchPlan::Closing;
using LaunchPlan::Decision;

TEST(ShellLaunchPlan, DecisionTable)
{
    // The inputs stand in the order decide() takes them. The expected Decision is filled by
    // position, so swapping two of its bool members would still compile and silently change what
    // each row says.
    struct Case
    {
        bool preview, menuBarOnly, tray;
        Decision expected;
    };
    const Case cases[] = {
        // Preview runs: no tray, no look at other copies, everything closes, whatever the setting.
        {true, false, true, {true, false, false, Closing::all, false}},
        {true, true, true, {true, false, false, Closing::all, false}},
        {true, true, false, {true, false, false, Closing::all, false}},
        // Normal start with a tray: the tray keeps the application reachable.
        {false, false, true, {false, true, true, Closing::none, false}},
        {false, true, true, {true, true, true, Closing::keepSettings, false}},
        // Without a tray the main window stays, and closing it quits.
        {false, false, false, {false, false, true, Closing::none, true}},
        {false, true, false, {false, false, true, Closing::none, true}},
    };
    for (const Case &c : cases) {
        // All rows share one assertion, so this trace is what names the failing combination.
        SCOPED_TRACE(testing::Message() << "preview " << c.preview << " menuBarOnly " << c.menuBarOnly << " tray "
                                        << c.tray);
        EXPECT_EQ(LaunchPlan::decide(c.preview, c.menuBarOnly, c.tray), c.expected);
    }
}

TEST(ShellLaunchPlan, UserDefaultsBoolReading)
{
    // Numbers count as true when they are not zero, without being cut to an integer first: 0.5 and
    // -3 are true, 0.0 is false. Strings go by their word or digit, and a list is false even when
    // it holds a true value.
    const std::pair<QVariant, bool> cases[] = {
        {QVariant(), false},
        {QVariant(true), true},
        {QVariant(false), false},
        {QVariant(qlonglong(1)), true},
        {QVariant(qlonglong(0)), false},
        {QVariant(qlonglong(-3)), true},
        {QVariant(0.5), true},
        {QVariant(0.0), false},
        {QVariant(QStringLiteral("YES")), true},
        {QVariant(QStringLiteral("true")), true},
        {QVariant(QStringLiteral("1")), true},
        {QVariant(QStringLiteral("0")), false},
        {QVariant(QStringLiteral("no")), false},
        {QVariant(QStringLiteral("")), false},
        {QVariant(QVariantList{true}), false},
    };
    for (const auto &[value, expected] : cases) {
        SCOPED_TRACE(value.toString().toStdString());
        EXPECT_EQ(UserDefaults::boolFromValue(value), expected);
    }
}

TEST(ShellLaunchPlan, WindowsToClose)
{
    // The results are positions in this list, not identifiers, so the order here matters.
    // Closing::all drops 2 (third field true) and 4 (second field false), leaving 0, 1, 3 and 5;
    // keepSettings also drops 1.
    const QList<LaunchPlan::WindowFacts> windows = {
        {QStringLiteral("main"), true, false},     {QStringLiteral("Settings"), true, false},
        {QStringLiteral("trayPanel"), true, true}, {QString(), true, false},
        {QStringLiteral("tooltip"), false, false}, {QStringLiteral("about"), true, false},
    };
    EXPECT_EQ(LaunchPlan::windowsToClose(windows, Closing::none), QList<int>());
    EXPECT_EQ(LaunchPlan::windowsToClose(windows, Closing::all), QList<int>({0, 1, 3, 5}));
    // The settings window stays; a window without an identifier closes.
    EXPECT_EQ(LaunchPlan::windowsToClose(windows, Closing::keepSettings), QList<int>({0, 3, 5}));
}

TEST(ShellPreviewCopies, PreviewFlagNeedsTheValueOneExactly)
{
    EXPECT_TRUE(PreviewCopies::isPlaygroundPreview(QByteArray("1")));
    // The value is neither trimmed nor read as a number: a blank on either side, or 11, already
    // fails. The nullopt below stands for a variable that is not set, as opposed to one set to
    // another value.
    for (const char *value : {"0", "", "true", " 1", "1 ", "11", "yes"})
        EXPECT_FALSE(PreviewCopies::isPlaygroundPreview(QByteArray(value))) << value;
    EXPECT_FALSE(PreviewCopies::isPlaygroundPreview(std::nullopt));
}

TEST(ShellPreviewCopies, OnlyAWholeEnvironmentEntryMarksAPreview)
{
    // Builds the raw block piece by piece, ending each entry with a NUL. A single C string could
    // not carry it, because the conversion to QByteArray would stop at the first NUL.
    const auto record = [](std::initializer_list<const char *> entries) {
        QByteArray out;
        for (const char *entry : entries)
            out += QByteArray(entry) + '\0';
        return out;
    };
    EXPECT_TRUE(PreviewCopies::environmentMarksPreview(record({"XCODE_RUNNING_FOR_PLAYGROUNDS=1"})));
    // The marker may stand between other entries. The check after this one passes its length by
    // hand: 4 bytes for A=b and its NUL plus 31 for the marker make 35, which leaves out the NUL
    // the compiler adds.
    EXPECT_TRUE(PreviewCopies::environmentMarksPreview(record({"HOME=/x", "XCODE_RUNNING_FOR_PLAYGROUNDS=1", "A=b"})));
    // A last entry without its terminating NUL still counts.
    EXPECT_TRUE(PreviewCopies::environmentMarksPreview(QByteArray("A=b\0XCODE_RUNNING_FOR_PLAYGROUNDS=1", 35)));

    EXPECT_FALSE(PreviewCopies::environmentMarksPreview(QByteArray()));
    // The value has to match up to the end of its entry, so a prefix comparison would not do: 10
    // and 1x both begin with the right byte and still fail.
    EXPECT_FALSE(PreviewCopies::environmentMarksPreview(record({"XCODE_RUNNING_FOR_PLAYGROUNDS=0"})));
    EXPECT_FALSE(PreviewCopies::environmentMarksPreview(record({"XCODE_RUNNING_FOR_PLAYGROUNDS=10"})));
    EXPECT_FALSE(PreviewCopies::environmentMarksPreview(record({"XCODE_RUNNING_FOR_PLAYGROUNDS="})));
    // The bytes inside another entry do not count: a longer name, another variable's value.
    EXPECT_FALSE(PreviewCopies::environmentMarksPreview(record({"MY_XCODE_RUNNING_FOR_PLAYGROUNDS=1"})));
    EXPECT_FALSE(PreviewCopies::environmentMarksPreview(record({"NOTE=XCODE_RUNNING_FOR_PLAYGROUNDS=1"})));
    EXPECT_FALSE(PreviewCopies::environmentMarksPreview(record({"XCODE_RUNNING_FOR_PLAYGROUNDS=1x"})));
}

namespace {

// Running `sleep` copies with chosen environments; every copy still running is killed at the end.
class PreviewCopiesProcesses : public ::testing::Test
{
protected:
    // Declared before the processes and therefore destroyed after them, so the copied programs
    // stay on disk until the QProcess objects are gone.
    QTemporaryDir folder;
    // Owns the children. The plain pointers spawn() returns stay valid when the vector grows,
    // since only the unique_ptr objects move.
    std::vector<std::unique_ptr<QProcess>> processes;

    // Runs after a failed ASSERT as well, so a broken test does not leave copies sleeping for the
    // rest of their 60 seconds.
    void TearDown() override
    {
        for (auto &process : processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    // A private copy of the sleep program, so no unrelated process shares its file.
    QString copyOfSleep(const QString &name)
    {
        const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
        const QString copy = folder.filePath(name);
        // These are EXPECT checks because ASSERT returns without a value and cannot be used in a
        // function that returns a QString.
        EXPECT_FALSE(sleep.isEmpty());
        EXPECT_TRUE(QFile::copy(sleep, copy));
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return copy;
    }

    QProcess *spawn(const QString &program, const QStringList &environment)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env;
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C")); // an empty environment would mean "inherit"
        for (const QString &entry : environment) {
            // Splits at the first equals sign, so NOTE=XCODE_RUNNING_FOR_PLAYGROUNDS=1 becomes the
            // name NOTE with the rest as its value. Each entry needs an equals sign.
            const qsizetype eq = entry.indexOf(QLatin1Char('='));
            env.insert(entry.left(eq), entry.mid(eq + 1));
        }
        process->setProcessEnvironment(env);
        process->start(program, {QStringLiteral("60")});
        // start() returns early. After this wait the child runs the copied program with its own
        // environment, which the lookups by process id depend on.
        EXPECT_TRUE(process->waitForStarted(30'000));
        processes.push_back(std::move(process));
        return processes.back().get();
    }
};

} // namespace

TEST_F(PreviewCopiesProcesses, EndsOnlyPreviewCopiesOfTheSameExecutable)
{
    ASSERT_TRUE(folder.isValid());
    const QString program = copyOfSleep(QStringLiteral("corvane-copy"));
    const QString other = copyOfSleep(QStringLiteral("other-program"));

    // Just this copy has both the right file and the right entry. Each of the others misses one
    // condition; otherPreview has the marker but runs from another file with the same content, so
    // content alone must not identify a program.
    QProcess *preview = spawn(program, {QStringLiteral("XCODE_RUNNING_FOR_PLAYGROUNDS=1")});
    QProcess *normal = spawn(program, {});
    QProcess *zero = spawn(program, {QStringLiteral("XCODE_RUNNING_FOR_PLAYGROUNDS=0")});
    QProcess *longer = spawn(program, {QStringLiteral("XCODE_RUNNING_FOR_PLAYGROUNDS=10")});
    QProcess *inValue = spawn(program, {QStringLiteral("NOTE=XCODE_RUNNING_FOR_PLAYGROUNDS=1")});
    QProcess *inName = spawn(program, {QStringLiteral("MY_XCODE_RUNNING_FOR_PLAYGROUNDS=1")});
    QProcess *otherPreview = spawn(other, {QStringLiteral("XCODE_RUNNING_FOR_PLAYGROUNDS=1")});

    PreviewCopies::Options options;
    options.executable = PreviewCopies::executableAt(QFile::encodeName(program));
    ASSERT_TRUE(options.executable);
    EXPECT_EQ(PreviewCopies::executableOf(pid_t(preview->processId())), options.executable);

    const QList<pid_t> ended = PreviewCopies::endPreviewCopies(options);
    EXPECT_EQ(ended, QList<pid_t>({pid_t(preview->processId())}));

    // QProcess learns of the end while it waits or handles events. CrashExit then shows that a
    // signal ended the copy, not that its 60 seconds ran out.
    ASSERT_TRUE(preview->waitForFinished(30'000));
    EXPECT_EQ(preview->exitStatus(), QProcess::CrashExit);
    for (QProcess *untouched : {normal, zero, longer, inValue, inName, otherPreview})
        EXPECT_EQ(untouched->state(), QProcess::Running);

    // Nothing is left to end the second time.
    EXPECT_TRUE(PreviewCopies::endPreviewCopies(options).isEmpty());
}

TEST_F(PreviewCopiesProcesses, ThisProcessAndOtherUsersAreNeverEnded)
{
    ASSERT_TRUE(folder.isValid());
    const QString program = copyOfSleep(QStringLiteral("corvane-copy"));
    // The same kind of copy is ended in the test above, so each empty result here comes from the
    // one option that was changed.
    QProcess *preview = spawn(program, {QStringLiteral("XCODE_RUNNING_FOR_PLAYGROUNDS=1")});

    PreviewCopies::Options options;
    options.executable = PreviewCopies::executableAt(QFile::encodeName(program));
    // The copy stands for "this process": it is skipped.
    options.self = pid_t(preview->processId());
    EXPECT_TRUE(PreviewCopies::endPreviewCopies(options).isEmpty());
    // Copies of another user are left alone.
    options.self = 0;
    options.uid = ::getuid() + 1;
    EXPECT_TRUE(PreviewCopies::endPreviewCopies(options).isEmpty());
    // Without this check the empty lists would also fit a copy that had already exited.
    EXPECT_EQ(preview->state(), QProcess::Running);
}

TEST(ShellTerminationSignals, SigtermArrivesAsAQtSignal)
{
    TerminationSignals termination({SIGTERM});
    // This has to stop the test: without a handler, the default action of SIGTERM would end the
    // whole test program.
    ASSERT_TRUE(termination.isInstalled());
    QSignalSpy requested(&termination, &TerminationSignals::terminationRequested);
    ::raise(SIGTERM);
    // wait() counts just the signals that arrive while it runs, so the test also requires the
    // delivery to come from the event loop and not from inside raise().
    ASSERT_TRUE(requested.wait(30'000));
    EXPECT_EQ(requested.first().first().toInt(), SIGTERM);
}
