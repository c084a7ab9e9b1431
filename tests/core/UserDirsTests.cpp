/*
 * Checks how the user-dirs.dirs file, a fragment of shell assignments, is turned into a map from
 * folder key to a path relative to the home folder. The parse() tests work on bytes alone and
 * cover the accepted syntax, the refused paths and the order of lines. The read() test adds the
 * file system: it puts different kinds of file at .config/user-dirs.dirs in a temporary home and
 * checks which of them are used. In both, anything unusable yields an empty map.
 */
#include "Platform/UserDirs.h"

#include "support/PolicyFixtures.h"
#include "support/FifoRelease.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {
// The home folder is passed in as an argument, so the results do not depend on the account that
// runs the tests.
const QString home = QStringLiteral("/home/me");
}

TEST(UserDirs, ParsesTheShellFragment)
{
    // Paths are cleaned before they are judged: //Bilder/./x/.. becomes Bilder, and
    // .password-store/../.pki becomes .pki, which is refused. Comparison goes by whole path parts,
    // so /home/meX is not inside /home/me, and .sshkeys is not .ssh. The folder .local/share is
    // refused for what it holds, yet .local/share/Videos is fine.
    const struct
    {
        const char *line;
        const char *key; // nullptr: nothing read
        const char *relative;
    } cases[] = {
        {"XDG_DOCUMENTS_DIR=\"$HOME/文档\"", "DOCUMENTS", "文档"},
        {"  XDG_DOWNLOAD_DIR = \"$HOME/下载\"  ", "DOWNLOAD", "下载"}, // as GLib reads it
        {"XDG_DOWNLOAD_DIR=\"$HOME/下载\"   # mine", "DOWNLOAD", "下载"},
        {"export XDG_MUSIC_DIR=\"$HOME/Musik\"", "MUSIC", "Musik"},
        {"XDG_VIDEOS_DIR=\"/home/me/Media/Videos/\"", "VIDEOS", "Media/Videos"},
        {"XDG_PICTURES_DIR=\"$HOME//Bilder/./x/..\"", "PICTURES", "Bilder"},
        {"XDG_TEMPLATES_DIR=\"$HOME/My \\\"Templates\\\" \\$x\"", "TEMPLATES", "My \"Templates\" $x"},
        {"XDG_PUBLICSHARE_DIR=\"$HOME/Öffentlich\"", "PUBLICSHARE", "Öffentlich"},
        {"XDG_DESKTOP_DIR=\"$HOME\"", nullptr, nullptr}, // the way a folder is turned off
        {"XDG_DESKTOP_DIR=\"$HOME/\"", nullptr, nullptr},
        {"XDG_DESKTOP_DIR=\"/srv/desktop\"", nullptr, nullptr}, // outside the home folder
        {"XDG_DESKTOP_DIR=\"/home/meX/Desktop\"", nullptr, nullptr},
        {"XDG_DESKTOP_DIR=\"$HOME/../other/Desktop\"", nullptr, nullptr},
        {"XDG_DESKTOP_DIR=\"Desktop\"", nullptr, nullptr},     // relative
        {"XDG_DESKTOP_DIR=$HOME/Desktop", nullptr, nullptr},   // unquoted
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop", nullptr, nullptr}, // unterminated
        {"XDG_DESKTOP_DIR=\"$HOME/桌面\" junk", "DESKTOP", "桌面"},
        {"XDG_DESKTOP_DIR=\"$HOMEDIR/Desktop\"", nullptr, nullptr},
        {"XDG_DESKTOP_DIR=\"~/Desktop\"", nullptr, nullptr},
        {"# XDG_DESKTOP_DIR=\"$HOME/Desktop\"", nullptr, nullptr},
        {"XDG_CACHE_DIR=\"$HOME/stuff\"", nullptr, nullptr}, // not a personal folder
        {"XDG_DIR=\"$HOME/stuff\"", nullptr, nullptr},
        {"xdg_desktop_dir=\"$HOME/Desktop\"", nullptr, nullptr},
        {"\x01\xff\xfe garbage", nullptr, nullptr},
        // Secret stores stay out whatever the file says: the store itself, inside it, or a
        // folder that holds one.
        {"XDG_DOWNLOAD_DIR=\"$HOME/.gnupg\"", nullptr, nullptr},
        {"XDG_DESKTOP_DIR=\"$HOME/.ssh\"", nullptr, nullptr},
        {"XDG_DOCUMENTS_DIR=\"/home/me/.ssh/keys\"", nullptr, nullptr},
        {"XDG_PICTURES_DIR=\"$HOME/.local/share\"", nullptr, nullptr},
        {"XDG_MUSIC_DIR=\"$HOME/.password-store/../.pki\"", nullptr, nullptr},
        {"XDG_VIDEOS_DIR=\"$HOME/.sshkeys\"", "VIDEOS", ".sshkeys"},
        {"XDG_VIDEOS_DIR=\"$HOME/.local/share/Videos\"", "VIDEOS", ".local/share/Videos"},
    };
    for (const auto &c : cases) {
        const QMap<QString, QString> parsed = UserDirs::parse(QByteArray(c.line), home);
        if (!c.key) {
            EXPECT_TRUE(parsed.isEmpty()) << c.line;
            continue;
        }
        // Comparing the whole map also catches extra entries, not just a wrong value for the
        // expected key.
        EXPECT_EQ(parsed, (QMap<QString, QString>{{QString::fromUtf8(c.key), QString::fromUtf8(c.relative)}}))
            << c.line;
    }
}

TEST(UserDirs, LaterLinesWinAndTurnFoldersOff)
{
    // The first line ends in \r\n, which must not spoil it or the lines after it. Music2 replaces
    // the earlier music folder, and the last line takes the desktop entry out again, so a single
    // entry is left.
    const QByteArray text = "XDG_DESKTOP_DIR=\"$HOME/桌面\"\r\n"
                            "XDG_MUSIC_DIR=\"$HOME/音乐\"\n"
                            "XDG_MUSIC_DIR=\"$HOME/Music2\"\n"
                            "XDG_DESKTOP_DIR=\"$HOME\"\n";
    // A slash at the end of the home path makes no difference to the result.
    EXPECT_EQ(UserDirs::parse(text, home + QStringLiteral("/")), (QMap<QString, QString>{{"MUSIC", "Music2"}}));
    // No usable home, no folders.
    EXPECT_TRUE(UserDirs::parse(text, QString()).isEmpty());
    // The root folder does not count as a home: every absolute path would lie inside it.
    EXPECT_TRUE(UserDirs::parse(text, QStringLiteral("/")).isEmpty());
    EXPECT_EQ(UserDirs::defaultName(QStringLiteral("VIDEOS")), QStringLiteral("Videos"));
    EXPECT_EQ(UserDirs::defaultName(QStringLiteral("DOWNLOAD")), QStringLiteral("Downloads"));
    // A key that is not one of the personal folders has no default name and gives an empty string.
    EXPECT_EQ(UserDirs::defaultName(QStringLiteral("CACHE")), QString());
}

TEST(UserDirs, ReadsOnlyARegularFileOfSensibleSize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fixture = dir.path();
    const QString file = fixture + QStringLiteral("/.config/user-dirs.dirs");
    // A missing file is an ordinary case and gives no folders.
    EXPECT_TRUE(UserDirs::read(fixture).isEmpty());

    policyWriteFile(file, "XDG_VIDEOS_DIR=\"$HOME/视频\"\n");
    EXPECT_EQ(UserDirs::read(fixture), (QMap<QString, QString>{{"VIDEOS", "视频"}}));

    // A linked file is read; a pipe is not waited on; a huge file is refused.
    const QString elsewhere =
        policyWriteFile(fixture + QStringLiteral("/dotfiles/user-dirs.dirs"), "XDG_MUSIC_DIR=\"$HOME/音乐\"\n");
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(policyMakeLink(elsewhere, file));
    EXPECT_EQ(UserDirs::read(fixture), (QMap<QString, QString>{{"MUSIC", "音乐"}}));
    // This removes the link itself and not the file it points to, which frees the name for the
    // pipe.
    ASSERT_TRUE(QFile::remove(file));
    // Opening a pipe for reading normally blocks until some process opens it for writing, and no
    // one does so here. A plain open would hang the caller.
    ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    // The map starts with an entry so that finding it empty proves that read() returned and its
    // result was assigned.
    QMap<QString, QString> piped{{"piped", "piped"}};
    EXPECT_TRUE(finishesWithoutAWriter(file, [&] { piped = UserDirs::read(fixture); }));
    EXPECT_TRUE(piped.isEmpty());
    ASSERT_TRUE(QFile::remove(file));
    // A valid line comes first, followed by 71,680 bytes of comment. If only the start of the file
    // were read, VIDEOS would appear, so the empty result shows that the file is refused as a
    // whole.
    policyWriteFile(file, QByteArray("XDG_VIDEOS_DIR=\"$HOME/视频\"\n") + QByteArray(70 * 1024, '#'));
    EXPECT_TRUE(UserDirs::read(fixture).isEmpty());
}
