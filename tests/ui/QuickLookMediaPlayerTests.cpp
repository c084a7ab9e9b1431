/*
 * Drives QuickLookMediaPlayer in a window of its own against a real preview helper process, and
 * checks what the player reports while clips play, pause, end, fail or lack plugins. Each test
 * sets a path on a Shown player and then waits with eventually(), since status, position and
 * frames arrive through the event loop. The tests find the helper among this process's children,
 * so a child left by one test would disturb the next. Sound is checked by asking a private sound
 * server for its streams. Except for the length formatting test, everything needs the helper
 * programs named by the three macros.
 */
#include "support/EventDrain.h"
#include "ViewModels/QuickLookMediaPlayer.h"
#include "Platform/ChildProcesses.h"
#include "support/OwnProcess.h"
#include "support/PrivateSoundServer.h"
#include "support/ProcessFixtures.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#if defined(CORVANE_PREVIEW_RENDER) && defined(CORVANE_MEDIA_CLIP_MAKER) && defined(CORVANE_MEDIA_SESSION_OWNER)

namespace {

const QString renderHelper = QStringLiteral(CORVANE_PREVIEW_RENDER);

// A clip made from GStreamer's test sources (see tests/tools/MediaClipMaker.cpp), once per
// kind and length for the whole run.
QString clip(const QString &kind, int seconds)
{
    // Static, so the clips outlive the test that first asked for them and the folder goes when the
    // process exits.
    static QTemporaryDir folder;
    // For example, kind "ogv" and 30 seconds give clip-30s.ogv. The kind is also the suffix, so
    // the same kind at another length is a separate file.
    const QString path = folder.filePath(QStringLiteral("clip-%1s.%2").arg(seconds).arg(kind));
    if (QFile::exists(path))
        return path;
    QProcess maker;
    maker.start(QStringLiteral(CORVANE_MEDIA_CLIP_MAKER), {kind, QString::number(seconds), path});
    // waitForFinished comes first: it is false on a timeout after 300 s, and the exit status and
    // code mean something only once the process has ended.
    const bool made =
        maker.waitForFinished(300'000) && maker.exitStatus() == QProcess::NormalExit && maker.exitCode() == 0;
    // An EXPECT, because a fatal ASSERT can't be used in a function that returns a value. Callers
    // see the failure as an empty path.
    EXPECT_TRUE(made) << maker.readAllStandardError().toStdString();
    return made ? path : QString();
}

// The children of this process that run the preview's helper.
std::vector<int> helperChildren()
{
    return childrenNamed("corvane-previe");
}

// Waits until exactly one helper runs and returns its pid. None, or two at once, counts as not
// found yet, and -1 comes back when the wait runs out. Callers must check for a positive number
// before using it: kill() with -1 would signal every process it may reach.
pid_t onlyHelperChild()
{
    pid_t found = -1;
    eventually([&] {
        const auto children = helperChildren();
        found = children.size() == 1 ? children.front() : -1;
        return found > 0;
    });
    return found;
}

// True when no process has this number: the child has ended and has been collected.
bool collected(pid_t pid)
{
    // Signal 0 delivers nothing and only asks whether the pid exists. A zombie still exists, so
    // this stays false until the parent has waited for the child, and a refusal for another reason
    // (EPERM) doesn't count as collected either.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// True once the process has ended, collected or not (an orphan's collector may be slow, or
// none: PID 1 of a container).
bool gone(pid_t pid)
{
    // The line reads like "1234 (name) Z 1 ...". The name may itself hold spaces or parentheses,
    // so the state is looked for after the last ')'. No stat file at all means the process was
    // collected.
    const auto stat = readWholeFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat ? stat->rfind(')') : std::string::npos;
    return !stat || (close != std::string::npos && stat->compare(close, 3, ") Z") == 0);
}

// Reads a symbolic link such as /proc/<pid>/fd/0, which for a pipe gives "pipe:[number]". Returns
// an empty string when the link can't be read.
std::string linkOf(const std::string &path)
{
    char target[256] = {};
    // readlink writes no terminating zero, so the string is built from the returned length.
    // Targets past 255 bytes are cut.
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target - 1);
    return length > 0 ? std::string(target, size_t(length)) : std::string();
}

// GStreamer in the helper, with its registry and plugin folders swapped for the test's.
class ScopedGStreamerPlugins
{
public:
    // Changes this process's environment, which a helper takes over when it starts. The object
    // must therefore exist before the player starts its child. Declared ahead of the Shown, it is
    // also destroyed after it.
    ScopedGStreamerPlugins(const QString &registry, const QString &pluginFolder)
    {
        // All three are saved before any is changed. Whether a variable was set is kept apart from
        // its value, because qgetenv gives an empty array both for an unset and for an empty
        // variable.
        for (const char *name : {"GST_REGISTRY_1_0", "GST_PLUGIN_SYSTEM_PATH_1_0", "GST_PLUGIN_PATH_1_0"})
            m_saved.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        // GStreamer caches the plugins it has found in its registry file. A registry of its own
        // keeps what was found in one plugin folder from showing up in a test of another.
        qputenv("GST_REGISTRY_1_0", QFile::encodeName(registry));
        qputenv("GST_PLUGIN_SYSTEM_PATH_1_0", QFile::encodeName(pluginFolder));
        // Left set, this variable would add further folders to the search, and elements meant to
        // be missing could be found there.
        qunsetenv("GST_PLUGIN_PATH_1_0");
    }
    // Puts back the old values, and unsets again what had not been set instead of leaving it
    // empty.
    ~ScopedGStreamerPlugins()
    {
        for (const auto &saved : m_saved)
            saved.wasSet ? qputenv(saved.name, saved.value) : qunsetenv(saved.name);
    }

private:
    struct Saved
    {
        // Points at a string literal from the constructor's list, so the pointer stays valid for
        // as long as the object lives.
        const char *name;
        QByteArray value;
        bool wasSet;
    };
    std::vector<Saved> m_saved;
};

// A plugin folder holding only these of the installed plugins, as on a system with only
// some of GStreamer's packages.
QString pluginFolder(const QTemporaryDir &dir, const QString &name, const QStringList &plugins)
{
    // An empty plugin list leaves an empty folder, which is how the "none" case gets a GStreamer
    // without plugins.
    const QString folder = dir.filePath(name);
    EXPECT_TRUE(QDir().mkpath(folder));
    for (const QString &plugin : plugins) {
        const QString file = QStringLiteral("libgst%1.so").arg(plugin);
        // Making a link fails if its name is taken, so a plugin may be listed only once per
        // folder, also across the lists that callers join.
        EXPECT_TRUE(QFile::link(QStringLiteral(CORVANE_GSTREAMER_PLUGINS "/") + file, folder + u'/' + file))
            << file.toStdString();
    }
    return folder;
}

// Of libgstreamer1.0-0 and gstreamer1.0-plugins-base (Debian 12), what an Ogg clip needs.
const QStringList corePlugins = {QStringLiteral("coreelements")};
const QStringList basePlugins = {QStringLiteral("playback"),     QStringLiteral("typefindfunctions"),
                                 QStringLiteral("app"),          QStringLiteral("videoconvertscale"),
                                 QStringLiteral("audioconvert"), QStringLiteral("audioresample"),
                                 QStringLiteral("volume"),       QStringLiteral("ogg"),
                                 QStringLiteral("theora"),       QStringLiteral("vorbis"),
                                 QStringLiteral("pbtypes")};
// Of gstreamer1.0-plugins-good: WebM and VP8, MP4 and the sound sinks.
const QStringList goodPlugins = {QStringLiteral("matroska"), QStringLiteral("vpx"), QStringLiteral("isomp4"),
                                 QStringLiteral("autodetect"), QStringLiteral("pulseaudio")};

// A player in a window of its own, the way the preview shows it.
struct Shown
{
    // The default box is wider than 4:3, so a 4:3 picture is limited by its height. The renderer
    // is set here, before a test sets the path that starts playback.
    Shown(QSizeF size = QSizeF(160, 100))
    {
        player = new QuickLookMediaPlayer(window.contentItem());
        player->setSize(size);
        player->setRenderer(renderHelper);
    }
    // The window is never shown. Having the player in its item tree is enough for it to play, and
    // nothing here deletes the player by hand: it goes with the window.
    QQuickWindow window;
    QuickLookMediaPlayer *player;
};

bool statusIs(const QuickLookMediaPlayer &player, const char *status)
{
    return player.status() == QLatin1String(status);
}

// Delivers events for `milliseconds`.
void settleFor(int milliseconds)
{
    // processEvents returns early when nothing is pending, so only the deadline ends the loop.
    // Tests use this where something must not happen, which waiting for a condition can't show.
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// What an ended player said over a while of the helper's events, and how often the sound
// server, asked between them, had a stream of it.
struct AtItsEnd
{
    QStringList statuses;
    std::vector<qint64> positions;
    int askings = 0;
    int withAStream = 0;
};

// Listens for 2.5 s to an ended player and asks the sound server between rounds of events. Signals
// catch a change that is undone at once, which comparing the state before and after would miss.
AtItsEnd watchAtItsEnd(QuickLookMediaPlayer &player, const PrivateSoundServer &sound)
{
    AtItsEnd seen;
    const QMetaObject::Connection status =
        QObject::connect(&player, &QuickLookMediaPlayer::statusChanged, [&] { seen.statuses.append(player.status()); });
    const QMetaObject::Connection position = QObject::connect(&player, &QuickLookMediaPlayer::positionChanged,
                                                              [&] { seen.positions.push_back(player.positionMs()); });
    const QDeadlineTimer deadline(2500);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ++seen.askings;
        // Any stream counts, corked or not: a paused stream is still one that the helper holds
        // open.
        if (!sound.streamsCorked().isEmpty())
            ++seen.withAStream;
    }
    // The lambdas write into the local `seen` and the player lives on, so both connections must be
    // cut before returning.
    QObject::disconnect(status);
    QObject::disconnect(position);
    return seen;
}

} // namespace

// Walks one clip of each kind through play, pause and resume. Nothing presses play at first:
// setting the path must be enough. At 30 s the clips are long enough not to end during the checks.
TEST(QuickLookMediaPlayer, PlaysByItselfPausesResumesAndPlaysAgainOnceEnded)
{
    const struct
    {
        const char *kind;
        bool hasVideo;
    } cases[] = {
        {"ogv", true},  // Theora and Vorbis
        {"ogg", false}, // Vorbis
        {"webm", true}, // VP8 and Vorbis
    };
    for (const auto &c : cases) {
        const QString file = clip(QLatin1String(c.kind), 30);
        ASSERT_FALSE(file.isEmpty());
        Shown shown;
        QuickLookMediaPlayer &player = *shown.player;
        player.setPath(file);
        ASSERT_TRUE(eventually([&] { return statusIs(player, "playing"); })) << c.kind << player.status().toStdString();
        EXPECT_EQ(player.hasVideo(), c.hasVideo) << c.kind;
        // The length may come only once the demuxer has found the end.
        EXPECT_TRUE(eventually([&] { return player.durationText() == QLatin1String("0:30"); }))
            << c.kind << player.durationText().toStdString();
        // The position moves; frames come, fitted into the box with their shape (4:3).
        ASSERT_TRUE(eventually([&] { return player.positionMs() > 0; })) << c.kind;
        if (c.hasVideo) {
            ASSERT_TRUE(eventually([&] { return !player.frame().isNull(); })) << c.kind;
            // The clip is 4:3 and the box 160x100. Full width would need a height of 120, so
            // height decides: 100 * 4 / 3 = 133 after dropping the fraction.
            EXPECT_EQ(player.frame().size(), QSize(133, 100)) << c.kind;
        } else {
            EXPECT_TRUE(player.frame().isNull()) << c.kind;
        }
        player.togglePlayback();
        ASSERT_TRUE(eventually([&] { return statusIs(player, "paused"); })) << c.kind;
        // Read only after the status says "paused", so it is the position where playback held; the
        // resumed player must then get past it.
        const qint64 pausedAt = player.positionMs();
        EXPECT_LT(pausedAt, 30'000) << c.kind;
        player.togglePlayback();
        ASSERT_TRUE(eventually([&] { return statusIs(player, "playing"); })) << c.kind;
        ASSERT_TRUE(eventually([&] { return player.positionMs() > pausedAt; })) << c.kind;
        EXPECT_TRUE(player.reason().isEmpty()) << c.kind;
    }
}

// Follows a 2 s clip through its end, a replay, a pause in the replay, a resume and a second end.
// At each stage the player's own account is compared with the streams that the sound server sees.
TEST(QuickLookMediaPlayer, PlayedAgainFromItsEndItPausesWhereItIsAndResumesFromThere)
{
    // Declared before the players, so the server outlives them and each helper finds it running
    // when it starts.
    const PrivateSoundServer sound;
    ASSERT_TRUE(sound.isRunning()) << "pulseaudio (script/bootstrap installs it)";
    // One entry per stream, true when corked: {} is no stream, {false} one playing, {true} one
    // paused. Comparing whole lists also catches a second stream left beside the right one.
    const auto streams = [&](QList<bool> corked) {
        return eventually([&] { return sound.streamsCorked() == corked; });
    };
    for (const char *kind : {"webm", "ogg"}) {
        const QString file = clip(QLatin1String(kind), 2);
        ASSERT_FALSE(file.isEmpty());
        Shown shown;
        QuickLookMediaPlayer &player = *shown.player;
        player.setPath(file);
        ASSERT_TRUE(eventually([&] { return statusIs(player, "ended"); })) << kind << player.status().toStdString();
        // At the end the position is the length, and the sound stream is gone.
        EXPECT_EQ(player.positionMs(), player.durationMs()) << kind;
        EXPECT_GT(player.durationMs(), 0) << kind;
        EXPECT_TRUE(streams({})) << kind;
        // A while at the end, as a user takes to reach the player; then again from the start.
        settleFor(2500);
        player.togglePlayback();
        ASSERT_TRUE(eventually([&] { return statusIs(player, "playing"); })) << kind << player.status().toStdString();
        // Must be below the length, which shows that the replay went back and did not stay at the
        // end position.
        const qint64 start = player.positionMs();
        EXPECT_LT(start, player.durationMs()) << kind;
        EXPECT_TRUE(eventually([&] { return player.positionMs() > start; })) << kind;
        EXPECT_TRUE(streams({false})) << kind;

        // Paused: the child says so once its pipeline holds, the position stays, the stream is corked.
        player.togglePlayback();
        ASSERT_TRUE(eventually([&] { return statusIs(player, "paused"); })) << kind << player.status().toStdString();
        EXPECT_TRUE(streams({true})) << kind;
        const qint64 pausedAt = player.positionMs();
        EXPECT_LT(pausedAt, player.durationMs()) << kind;
        // Gives late position reports time to arrive, so that a pipeline still running behind a
        // "paused" status would be noticed.
        settleFor(500);
        EXPECT_EQ(player.positionMs(), pausedAt) << kind;
        EXPECT_TRUE(statusIs(player, "paused")) << kind;

        // Resumed from where it held (a pipeline that went on playing would be ahead), it moves
        // on and ends again.
        std::vector<qint64> positions;
        // Connected before the press, so the first entry is the first position reported after
        // resuming.
        const QMetaObject::Connection watch = QObject::connect(&player, &QuickLookMediaPlayer::positionChanged,
                                                               [&] { positions.push_back(player.positionMs()); });
        player.togglePlayback();
        ASSERT_TRUE(eventually([&] { return statusIs(player, "playing"); })) << kind << player.status().toStdString();
        EXPECT_TRUE(eventually([&] { return player.positionMs() > pausedAt; })) << kind;
        // Fatal, because front() on an empty vector is undefined.
        ASSERT_FALSE(positions.empty()) << kind;
        // Allows 250 ms for playback before the first report. With a pause at 700, a first report
        // up to 950 passes; a pipeline that had run on through the 500 ms of settling would report
        // about 1200.
        EXPECT_LE(positions.front(), pausedAt + 250) << kind;
        EXPECT_TRUE(streams({false})) << kind;
        // `positions` is destroyed before the player, which must no longer write into it by then.
        QObject::disconnect(watch);
        EXPECT_TRUE(eventually([&] { return statusIs(player, "ended"); })) << kind << player.status().toStdString();
        EXPECT_TRUE(streams({})) << kind;
        // One helper serves the whole sequence: it stays after the end and is not joined by
        // another on replay.
        EXPECT_EQ(helperChildren().size(), 1u) << kind;
    }
}

// Checks that the end is a stable state: for 2.5 s no other status, no other position and no sound
// stream may appear.
TEST(QuickLookMediaPlayer, AnEndedClipRestsAtItsLengthWithoutASoundStream)
{
    const PrivateSoundServer sound;
    ASSERT_TRUE(sound.isRunning()) << "pulseaudio (script/bootstrap installs it)";
    for (const char *kind : {"webm", "ogg"}) {
        const QString file = clip(QLatin1String(kind), 2);
        ASSERT_FALSE(file.isEmpty());
        Shown shown;
        QuickLookMediaPlayer &player = *shown.player;
        player.setPath(file);
        // At its first end, and at its end again once played from the start.
        for (const char *end : {"first end", "second end"}) {
            ASSERT_TRUE(eventually([&] { return statusIs(player, "ended"); }))
                << kind << ", " << end << ": " << player.status().toStdString();
            const qint64 length = player.durationMs();
            EXPECT_GT(length, 0) << kind << ", " << end;
            EXPECT_EQ(player.positionMs(), length) << kind << ", " << end;
            const AtItsEnd seen = watchAtItsEnd(player, sound);
            EXPECT_TRUE(statusIs(player, "ended")) << kind << ", " << end << ": " << player.status().toStdString();
            // Hearing "ended" again is allowed; a passing "playing" or "paused" is not.
            for (const QString &status : seen.statuses)
                EXPECT_EQ(status.toStdString(), "ended") << kind << ", " << end;
            EXPECT_EQ(player.positionMs(), length) << kind << ", " << end;
            for (const qint64 position : seen.positions)
                EXPECT_EQ(position, length) << kind << ", " << end;
            // Without at least one question to the server, the zero count of streams below would
            // prove nothing.
            EXPECT_GT(seen.askings, 0) << kind << ", " << end;
            EXPECT_EQ(seen.withAStream, 0) << kind << ", " << end << " of " << seen.askings << " askings";
            // The child waits to be played again.
            EXPECT_EQ(helperChildren().size(), 1u) << kind << ", " << end;
            // Leads into the second round, whose wait for "ended" would otherwise be met by the
            // first end. After the second round it checks that another replay starts, which the
            // Shown then cuts short.
            player.togglePlayback();
            ASSERT_TRUE(eventually([&] { return statusIs(player, "playing"); }))
                << kind << ", " << end << ": " << player.status().toStdString();
        }
    }
}

// The player must keep to the last request even when answers to earlier ones are still on their
// way.
TEST(QuickLookMediaPlayer, PressesFasterThanTheChildAnswersEndInTheLastOneAsked)
{
    const QString file = clip(QStringLiteral("webm"), 30);
    ASSERT_FALSE(file.isEmpty());
    // Holding is judged over 500 ms of delivered events; moving only needs one later position, so
    // it ends as soon as that is seen.
    const auto holds = [](QuickLookMediaPlayer &player) {
        const qint64 at = player.positionMs();
        settleFor(500);
        return player.positionMs() == at;
    };
    const auto moves = [](QuickLookMediaPlayer &player) {
        const qint64 at = player.positionMs();
        return eventually([&] { return player.positionMs() > at; });
    };

    // Paused as the child starts (its command waits in the pipe): it never plays.
    {
        Shown shown;
        QuickLookMediaPlayer &player = *shown.player;
        std::vector<QString> statuses;
        // Connected before the path is set, so even a brief "playing" during the start is recorded
        // and counted below.
        QObject::connect(&player, &QuickLookMediaPlayer::statusChanged, [&] { statuses.push_back(player.status()); });
        player.setPath(file);
        QCoreApplication::processEvents(); // the start
        player.togglePlayback();
        ASSERT_TRUE(eventually([&] { return statusIs(player, "paused"); })) << player.status().toStdString();
        EXPECT_TRUE(holds(player));
        EXPECT_EQ(player.positionMs(), 0);
        EXPECT_EQ(std::count(statuses.begin(), statuses.end(), QStringLiteral("playing")), 0);
        player.togglePlayback();
        ASSERT_TRUE(eventually([&] { return statusIs(player, "playing"); }));
        EXPECT_TRUE(moves(player));
    }
    // Paused and resumed at once: it plays on; the next press pauses.
    {
        Shown shown;
        QuickLookMediaPlayer &player = *shown.player;
        player.setPath(file);
        ASSERT_TRUE(eventually([&] { return statusIs(player, "playing") && player.positionMs() > 0; }));
        // No events are delivered between the two presses, so the player can't have heard an
        // answer to the first when the second comes. The settling that follows lets a late
        // "paused" arrive and be noticed.
        player.togglePlayback();
        player.togglePlayback();
        settleFor(300);
        EXPECT_TRUE(statusIs(player, "playing")) << player.status().toStdString();
        EXPECT_TRUE(moves(player));
        player.togglePlayback();
        ASSERT_TRUE(eventually([&] { return statusIs(player, "paused"); })) << player.status().toStdString();
        EXPECT_TRUE(holds(player));
    }
}

// Covers the ways a preview can stop being wanted: another file, hidden, out of its window,
// destroyed. The pid from before each step shows whether that very child has ended.
TEST(QuickLookMediaPlayer, TheChildEndsWithTheItemItsFileOrItsSight)
{
    const QString first = clip(QStringLiteral("ogv"), 30);
    const QString second = clip(QStringLiteral("ogg"), 30);
    // On the heap, so the test can destroy window and player midway with reset(). The `player`
    // reference must not be used after that.
    auto shown = std::make_unique<Shown>();
    QuickLookMediaPlayer &player = *shown->player;
    player.setPath(first);
    ASSERT_TRUE(eventually([&] { return statusIs(player, "playing"); }));
    const pid_t playing = onlyHelperChild();
    ASSERT_GT(playing, 0);

    // Another file: the first child is gone (and collected) before the new one starts.
    player.setPath(second);
    // Asked directly, without eventually(): the old child must already be collected when setPath
    // returns. The checks after hiding, removing and destroying the item are as strict.
    EXPECT_TRUE(collected(playing));
    ASSERT_TRUE(eventually([&] { return statusIs(player, "playing"); }));
    const pid_t next = onlyHelperChild();
    ASSERT_GT(next, 0);
    EXPECT_NE(next, playing);

    // Hidden (the sheet closed over it): nothing plays; shown again it starts over.
    player.setVisible(false);
    EXPECT_TRUE(collected(next));
    EXPECT_TRUE(helperChildren().empty());
    EXPECT_TRUE(statusIs(player, "loading"));
    player.setVisible(true);
    ASSERT_TRUE(eventually([&] { return statusIs(player, "playing"); }));
    const pid_t again = onlyHelperChild();
    ASSERT_GT(again, 0);

    // Taken out of its window while it lives (visible all along): nothing plays; put back in, it
    // starts over.
    player.setParentItem(nullptr);
    // The item still counts as visible, so losing its window is what must stop the child here, not
    // a change of visibility.
    EXPECT_TRUE(player.isVisible());
    EXPECT_TRUE(collected(again));
    EXPECT_TRUE(helperChildren().empty());
    EXPECT_TRUE(statusIs(player, "loading"));
    player.setParentItem(shown->window.contentItem());
    ASSERT_TRUE(eventually([&] { return statusIs(player, "playing"); }));
    const pid_t last = onlyHelperChild();
    ASSERT_GT(last, 0);

    // The item goes (the page left, the application quits): so does the child, at once.
    shown.reset();
    EXPECT_TRUE(collected(last));
    EXPECT_TRUE(helperChildren().empty());
}

// Quitting while a preview plays: its child ends at once, before the windows and the item go,
// and no new one starts. Once for the whole process, so alone.
TEST(QuickLookMediaPlayer, QuittingEndsThePlayingChildAtOnce)
{
    RUN_IN_A_PROCESS_OF_ITS_OWN();
    const QString path = clip(QStringLiteral("ogv"), 30);
    Shown shown;
    QuickLookMediaPlayer &player = *shown.player;
    player.setPath(path);
    ASSERT_TRUE(eventually([&] { return statusIs(player, "playing"); }));
    const pid_t playing = onlyHelperChild();
    ASSERT_GT(playing, 0);

    ChildProcesses::stopForQuit();
    EXPECT_TRUE(eventually([&] { return collected(playing); }));
    // A new path would normally start a helper. The settling gives such a start time to happen
    // before the check that there is none.
    player.setPath(clip(QStringLiteral("ogg"), 30));
    settleFor(500);
    EXPECT_TRUE(helperChildren().empty());
}

// Runs the session in a separate owner process, because the owner has to be killed with SIGKILL,
// which leaves it no chance to clean up. The child must then notice by itself that its input has
// ended.
TEST(QuickLookMediaPlayer, AKilledOwnerEndsTheChildThroughTheEndOfItsInput)
{
    const QString file = clip(QStringLiteral("ogg"), 30);
    ASSERT_FALSE(file.isEmpty());
    // A session's owner of its own (see tests/tools/MediaSessionOwner.cpp): its child paused.
    QProcess owner;
    owner.start(QStringLiteral(CORVANE_MEDIA_SESSION_OWNER), {renderHelper, file});
    ASSERT_TRUE(owner.waitForStarted());
    const QDeadlineTimer deadline(60'000);
    // Ends on a complete line, on the owner's exit or after 60 s, so an owner that fails early
    // doesn't cost the whole wait.
    while (!owner.canReadLine() && owner.state() == QProcess::Running && !deadline.hasExpired())
        owner.waitForReadyRead(100);
    // Kept for later instead of asserted here, so the owner is killed before the test gives up on
    // a wrong answer.
    const bool saidPaused = owner.readLine() == "paused\n";
    pid_t child = -1;
    for (const int pid : childrenNamed("corvane-previe", int(owner.processId())))
        child = pid;
    if (child > 0) {
        // Its input is the read end; no descriptor of the child writes into that pipe.
        const std::string input = linkOf("/proc/" + std::to_string(child) + "/fd/0");
        EXPECT_TRUE(input.starts_with("pipe:")) << input;
        for (const std::string &fd : folderEntries("/proc/" + std::to_string(child) + "/fd")) {
            // Both ends of a pipe show the same "pipe:[number]" link, so this finds any descriptor
            // on the input pipe, including a write end. A write end held by the child would keep
            // its input from ever ending.
            if (linkOf("/proc/" + std::to_string(child) + "/fd/" + fd) != input)
                continue;
            const auto info = readWholeFile("/proc/" + std::to_string(child) + "/fdinfo/" + fd);
            ASSERT_TRUE(info.has_value());
            const size_t flags = info->find("flags:");
            ASSERT_NE(flags, std::string::npos);
            // fdinfo gives the flags in octal and "flags:" is 6 characters long; stoul skips the
            // blank after it. For example, 0100000 masked with O_ACCMODE leaves 0, read only,
            // while 02001 leaves 1, write only.
            const unsigned long mode = std::stoul(info->substr(flags + 6), nullptr, 8) & O_ACCMODE;
            EXPECT_EQ(mode, unsigned(O_RDONLY)) << "the child writes into its own input through fd " << fd;
        }
    }
    ::kill(pid_t(owner.processId()), SIGKILL);
    owner.waitForFinished();
    ASSERT_TRUE(saidPaused);
    ASSERT_GT(child, 0);
    // The owner killed: nothing closed the pipe but the end of its last writer.
    const bool ended = eventually([&] { return gone(child); });
    if (!ended)
        ::kill(-child, SIGKILL); // its own group
    EXPECT_TRUE(ended);
}

// Ends the helper once by SIGKILL and once by SIGSEGV, as in a crash. Either way the player must
// end as "failed" with a reason and without a stale frame, while the test process itself runs on.
TEST(QuickLookMediaPlayer, AChildThatDiesFailsThePreviewAndTheApplicationLives)
{
    for (const int signal : {SIGKILL, SIGSEGV}) {
        Shown shown;
        QuickLookMediaPlayer &player = *shown.player;
        player.setPath(clip(QStringLiteral("ogv"), 30));
        ASSERT_TRUE(eventually([&] { return statusIs(player, "playing"); }));
        const pid_t child = onlyHelperChild();
        ASSERT_GT(child, 0);
        ASSERT_EQ(::kill(child, signal), 0);
        ASSERT_TRUE(eventually([&] { return statusIs(player, "failed"); })) << signal;
        EXPECT_FALSE(player.reason().isEmpty());
        EXPECT_TRUE(player.frame().isNull());
        // Asked without waiting: once the status says "failed", the child must no longer be
        // listed.
        EXPECT_TRUE(helperChildren().empty());
        // Pressing on a failed preview starts nothing.
        player.togglePlayback();
        EXPECT_TRUE(statusIs(player, "failed"));
    }

    // A file that is no media fails the same way.
    QTemporaryDir dir;
    const QString fake = dir.filePath("fake.ogv");
    QFile file(fake);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    // Closed first, so the bytes are written out before the helper opens the file.
    file.close();
    Shown shown;
    shown.player->setPath(fake);
    // Waits for any status but "loading", so a wrong outcome shows in the next check at once
    // instead of as a timeout.
    ASSERT_TRUE(eventually([&] { return !statusIs(*shown.player, "loading"); }));
    EXPECT_EQ(shown.player->status(), QStringLiteral("failed"));
}

// Gives the helper plugin folders of growing content and compares the whole reason, so the order
// of the elements and packages in the text is checked too. A change of wording in the player has
// to be made here as well.
TEST(QuickLookMediaPlayer, MissingElementsSayWhichPackagesToInstall)
{
    QTemporaryDir dir;
    const QString ogv = clip(QStringLiteral("ogv"), 30);
    const QString webm = clip(QStringLiteral("webm"), 30);
    const QString mp4 = QStringLiteral(CORVANE_SOURCE_DIR "/tests/fixtures/media/clip.mp4"); // H.264 and AAC
    const QString none = pluginFolder(dir, QStringLiteral("none"), {});
    const QString base = pluginFolder(dir, QStringLiteral("base"), corePlugins + basePlugins);
    const QString good = pluginFolder(dir, QStringLiteral("good"), corePlugins + basePlugins + goodPlugins);
    const struct
    {
        const char *what;
        QString plugins;
        QString file;
        QString reason;
    } cases[] = {
        {"no plugin at all", none, ogv,
         QStringLiteral("无法预览：GStreamer 缺少 playbin、typefind、queue、fakesink、appsink、capsfilter、"
                        "videoconvert、videoscale、audioconvert、audioresample。请安装 Debian 软件包 "
                        "gstreamer1.0-plugins-base、libgstreamer1.0-0。")},
        {"WebM without -good", base, webm,
         QStringLiteral("无法预览：GStreamer 缺少 autoaudiosink、video/webm 解码器。请安装 Debian 软件包 "
                        "gstreamer1.0-plugins-good。")},
        {"H.264 and AAC without -libav", good, mp4,
         QStringLiteral("无法预览：GStreamer 缺少 video/x-h264 解码器、audio/mpeg 解码器。请安装 Debian 软件包 "
                        "gstreamer1.0-libav。")},
        // Its whole caps would make a line of 1,276 bytes, past what the reader takes.
        {"a codec whose caps carry a long codec id", good, clip(QStringLiteral("mka-unknown"), 2),
         QStringLiteral("无法预览：GStreamer 缺少 audio/x-unknown 解码器。")},
    };
    for (const auto &c : cases) {
        // Each case gets a registry file named after it, and so starts without the plugin list of
        // the case before.
        const ScopedGStreamerPlugins plugins(dir.filePath(QStringLiteral("%1.registry").arg(c.what)), c.plugins);
        Shown shown;
        QuickLookMediaPlayer &player = *shown.player;
        player.setPath(c.file);
        ASSERT_TRUE(eventually([&] { return !statusIs(player, "loading"); })) << c.what;
        EXPECT_EQ(player.status(), QStringLiteral("unavailable")) << c.what;
        EXPECT_EQ(player.reason(), c.reason) << c.what << "\n" << player.reason().toStdString();
        // The two texts have separate roles: the reason tells why nothing plays, the note what is
        // lacking while something does.
        EXPECT_TRUE(player.note().isEmpty()) << c.what;
        EXPECT_TRUE(eventually([] { return helperChildren().empty(); })) << c.what;
    }

    // Only the sound sink missing: the clip plays without sound, and says why.
    const ScopedGStreamerPlugins plugins(dir.filePath(QStringLiteral("sound.registry")), base);
    Shown shown;
    QuickLookMediaPlayer &player = *shown.player;
    player.setPath(ogv);
    ASSERT_TRUE(eventually([&] { return statusIs(player, "playing"); })) << player.status().toStdString();
    ASSERT_TRUE(eventually([&] { return player.positionMs() > 0 && !player.frame().isNull(); }));
    EXPECT_EQ(player.note(), QStringLiteral("部分内容无法播放：GStreamer 缺少 autoaudiosink（Debian 软件包 "
                                            "gstreamer1.0-plugins-good）。 没有可用的声音输出，播放时无声。"));
}

// The server runs but the sink asked for doesn't exist, once through the client configuration and
// once through the environment. The preview must still play, with a note.
TEST(QuickLookMediaPlayer, ASoundServerThatRefusesTheStreamLeavesThePreviewPlayingWithoutSound)
{
    const PrivateSoundServer sound;
    ASSERT_TRUE(sound.isRunning()) << "pulseaudio (script/bootstrap installs it)";
    QTemporaryDir home;
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral(".config/pulse"))));
    ASSERT_TRUE(writeWholeFile(home.filePath(QStringLiteral(".config/pulse/client.conf")).toStdString(),
                               "default-sink = nosuchsink\n"));
    const struct
    {
        const char *what;
        std::optional<std::string> home;
        std::optional<std::string> sink;
    } cases[] = {
        {"the user's client.conf names no sink", home.path().toStdString(), std::nullopt},
        {"PULSE_SINK names no sink", std::nullopt, "nosuchsink"},
    };
    // Copies the value, or gives nullopt when the variable is unset. A case passes this on for a
    // variable that it means to leave as it is.
    const auto current = [](const char *name) {
        const char *value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    for (const auto &c : cases) {
        const ScopedEnvironmentVariable userHome("HOME", c.home ? c.home : current("HOME"));
        // Moved together with HOME: an XDG_CONFIG_HOME from outside would otherwise be searched in
        // place of the .config folder that holds the test's client.conf.
        const ScopedEnvironmentVariable config("XDG_CONFIG_HOME", c.home
                                                                      ? std::optional<std::string>(*c.home + "/.config")
                                                                      : current("XDG_CONFIG_HOME"));
        const ScopedEnvironmentVariable sink("PULSE_SINK", c.sink);
        for (const char *kind : {"ogg", "webm"}) {
            Shown shown;
            QuickLookMediaPlayer &player = *shown.player;
            player.setPath(clip(QLatin1String(kind), 30));
            ASSERT_TRUE(eventually([&] { return !statusIs(player, "loading"); })) << c.what << kind;
            EXPECT_EQ(player.status(), QStringLiteral("playing")) << c.what << kind << player.reason().toStdString();
            EXPECT_EQ(player.note(), QStringLiteral("没有可用的声音输出，播放时无声。")) << c.what << kind;
            // Getting past 500 ms shows that playback advances even though no sound stream drives
            // it.
            EXPECT_TRUE(eventually([&] { return player.positionMs() > 500; })) << c.what << kind;
            EXPECT_TRUE(sound.streamsCorked().isEmpty()) << c.what << kind;
        }
    }
}

TEST(QuickLookMediaPlayer, WithoutTheHelperThePreviewIsUnavailable)
{
    Shown shown;
    // Replaces the renderer set by Shown, before the path is set and a start is tried.
    shown.player->setRenderer(QStringLiteral("/no/such/helper"));
    shown.player->setPath(QStringLiteral(CORVANE_SOURCE_DIR "/tests/fixtures/media/clip.ogv"));
    ASSERT_TRUE(eventually([&] { return !statusIs(*shown.player, "loading"); }));
    EXPECT_EQ(shown.player->status(), QStringLiteral("unavailable"));
    EXPECT_EQ(shown.player->reason(), QStringLiteral("无法预览：找不到预览程序 corvane-preview-render。"));
}

#endif

// Outside the #if, as it calls only a static function and needs no helper. Zero and negative
// lengths give an empty text. Milliseconds are dropped, not rounded (999 gives "0:00"), and hours
// appear only from 3,600,000 on: 36,061,000 ms is 10 h and 61 s, so "10:01:01".
TEST(QuickLookMediaPlayer, LengthsReadAsMinutesAndSeconds)
{
    const struct
    {
        qint64 milliseconds;
        const char *text;
    } cases[] = {
        {0, ""},
        {-1, ""},
        {999, "0:00"},
        {2000, "0:02"},
        {61'500, "1:01"},
        {3'599'000, "59:59"},
        {3'600'000, "1:00:00"},
        {36'061'000, "10:01:01"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QuickLookMediaPlayer::lengthText(c.milliseconds), QString::fromLatin1(c.text)) << c.milliseconds;
}
