/*
 * Checks how the access state is worked out, by two routes. One asks whether certain places below
 * the home folder exist and can be read; the other reads the filesystems entry of a Flatpak info
 * file. The first is tested with fake answers and then on a temporary folder with real permission
 * bits, with HomeFolder::ScopedOverride moving the home for the length of a test. In both routes
 * the state is worked out anew on each call, so several tests change the disk under one probe and
 * ask again.
 */
#include "Services/FullDiskAccess.h"

#include "Platform/HomeFolder.h"
#include "support/PlatformFixtures.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Need not exist on the machine: the tests that use it answer from sets or compare paths alone.
const QString home = QStringLiteral("/fixture/home");
const QString mail = home + QStringLiteral("/Library/Mail");
const QString history = home + QStringLiteral("/Library/Safari/History.db");
const QString chat = home + QStringLiteral("/Library/Messages/chat.db");
const QString trash = home + QStringLiteral("/.Trash");

// Answers from fixed sets and records which places were asked about.
struct FakeDisk
{
    QSet<QString> existing;
    QSet<QString> readable;
    QStringList readableAsked;

    // The two functions keep a pointer to this FakeDisk, so it has to outlive the probe and stay
    // where it is. In return, later changes to the sets show through a probe already made.
    FullDiskAccessProbe probe()
    {
        return FullDiskAccessProbe(
            [this](const QString &p) {
                // Noted before the answer is given, so refused places are in the list too, in the
                // order they were asked.
                readableAsked << p;
                return readable.contains(p);
            },
            [this](const QString &p) { return existing.contains(p); });
    }
};

} // namespace

TEST(FullDiskAccess, StateTextsAreCaseNames)
{
    EXPECT_EQ(rawValue(FullDiskAccessState::granted), QStringLiteral("granted"));
    EXPECT_EQ(rawValue(FullDiskAccessState::denied), QStringLiteral("denied"));
    EXPECT_EQ(rawValue(FullDiskAccessState::unknown), QStringLiteral("unknown"));
    EXPECT_EQ(fromRawValue<FullDiskAccessState>(u"denied"), FullDiskAccessState::denied);
    // The text must match in case as well; an unknown one gives an empty optional, not the unknown
    // state.
    EXPECT_FALSE(fromRawValue<FullDiskAccessState>(u"Granted").has_value());
}

TEST(FullDiskAccess, ProbeListBelowTheRealHome)
{
    HomeFolder::ScopedOverride override(home);
    // Lists are compared, so the order counts too: it decides which place is asked first.
    EXPECT_EQ(FullDiskAccessProbe::probePaths(), (QStringList{mail, history, chat, trash}));
}

TEST(FullDiskAccess, StatesFromInjectedTests)
{
    HomeFolder::ScopedOverride override(home);
    // The rule behind the rows: places that do not exist are passed over, the first readable one
    // gives granted and ends the search, existing but unreadable ones alone give denied, and with
    // none existing the state is unknown. In the third row Mail is refused and History readable,
    // so chat.db and .Trash are not asked about.
    const struct
    {
        QSet<QString> existing;
        QSet<QString> readable;
        FullDiskAccessState expected;
        QStringList asked;
        const char *what;
    } cases[] = {
        {{}, {mail, history, chat, trash}, FullDiskAccessState::unknown, {}, "nothing exists"},
        {{trash}, {trash}, FullDiskAccessState::granted, {trash}, "only .Trash, readable"},
        {{mail, history, chat, trash},
         {history},
         FullDiskAccessState::granted,
         {mail, history},
         "Mail unreadable, History readable: later probes not asked"},
        {{mail, history, chat, trash},
         {},
         FullDiskAccessState::denied,
         {mail, history, chat, trash},
         "all exist, none readable"},
        {{chat},
         {mail, history, trash},
         FullDiskAccessState::denied,
         {chat},
         "readable answers for missing probes are never asked"},
    };
    for (const auto &c : cases) {
        // A new disk for each row, so that the record of questions starts empty.
        FakeDisk disk{c.existing, c.readable, {}};
        EXPECT_EQ(disk.probe().state(), c.expected) << c.what;
        EXPECT_EQ(disk.readableAsked, c.asked) << c.what;
    }
}

TEST(FullDiskAccess, RecomputedOnEveryCall)
{
    HomeFolder::ScopedOverride override(home);
    FakeDisk disk{{mail}, {}, {}};
    const FullDiskAccessProbe probe = disk.probe();
    EXPECT_EQ(probe.state(), FullDiskAccessState::denied);
    // The probe stays the same and only the disk changes; an answer kept from the first call would
    // still be denied.
    disk.readable.insert(mail);
    EXPECT_EQ(probe.state(), FullDiskAccessState::granted);
}

TEST(FullDiskAccess, DefaultTestsReadTheDisk)
{
    QTemporaryDir dir;
    HomeFolder::ScopedOverride override(dir.path());
    const FullDiskAccessProbe probe(FullDiskAccessProbe::defaultIsReadable, FullDiskAccessProbe::defaultExists);
    // The temporary home is still empty, so there is nothing to judge by.
    EXPECT_EQ(probe.state(), FullDiskAccessState::unknown);

    ASSERT_TRUE(QDir().mkpath(dir.filePath(".Trash")));
    EXPECT_EQ(probe.state(), FullDiskAccessState::granted);

    const QString chatPath = dir.filePath("Library/Messages/chat.db");
    ASSERT_TRUE(platformWriteFile(chatPath));
    EXPECT_TRUE(FullDiskAccessProbe::defaultIsReadable(chatPath));
    EXPECT_TRUE(FullDiskAccessProbe::defaultExists(chatPath));
    EXPECT_FALSE(FullDiskAccessProbe::defaultExists(dir.filePath("Library/Mail")));

    // Permission bits do not hold back root, for one, so the denied cases below could not be set
    // up. What comes before has been checked by then.
    if (platformBypassesPermissions())
        GTEST_SKIP() << "permission bits do not apply to this user";
    QFile::setPermissions(chatPath, QFileDevice::Permissions());
    // The folder loses its read permission as well: one place left readable would be enough for
    // granted.
    QFile::setPermissions(dir.filePath(".Trash"), QFileDevice::WriteOwner);
    EXPECT_FALSE(FullDiskAccessProbe::defaultIsReadable(chatPath));
    EXPECT_FALSE(FullDiskAccessProbe::defaultIsReadable(dir.filePath(".Trash")));
    EXPECT_EQ(probe.state(), FullDiskAccessState::denied);
    // Given back so that QTemporaryDir can list the folder and remove it at the end. The chat file
    // needs no such care, since deleting a file depends on the permissions of its folder.
    QFile::setPermissions(dir.filePath(".Trash"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(FullDiskAccess, FlatpakFilesystemsThatShowTheHome)
{
    // Entries are split at semicolons and trimmed, and a suffix such as :ro is ignored. Only home,
    // ~ and host show the whole home; ~/Music and host-os do not. A leading ! takes back that one
    // entry: "host;home;!host" still leaves home. The key counts only under [Context], under its
    // exact name and outside comments.
    const struct
    {
        const char *info;
        bool grantsHome;
    } cases[] = {
        {"[Application]\nname=org.example.App\n[Context]\nfilesystems=home;\n", true},
        {"[Context]\nfilesystems=xdg-download;home:ro;\n", true},
        {"[Context]\nfilesystems=host;\n", true},
        {"[Context]\nfilesystems=host:rw\n", true},
        {"[Context]\nfilesystems= xdg-documents ; ~ ;\n", true},
        {"[Context]\nshared=network;ipc;\nsockets=x11;\n", false},
        {"[Context]\nfilesystems=xdg-download;~/Music;host-os;host-etc;\n", false},
        {"[Context]\nfilesystems=home;!home;\n", false},
        {"[Context]\nfilesystems=host;home;!host;\n", true},
        {"[Application]\nfilesystems=home;\n[Context]\nfilesystems=xdg-pictures;\n", false},
        {"[Context]\n# filesystems=home;\n", false},
        {"[Context]\nfilesystems-extra=home;\n", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FullDiskAccessProbe::flatpakGrantsHome(QByteArrayView(c.info)), c.grantsHome) << c.info;
}

TEST(FullDiskAccess, SandboxProbeAnswersGrantedUnlessTheHomeIsHidden)
{
    QTemporaryDir dir;
    // Not created yet: the first check is about a missing file.
    const QString info = dir.filePath(QStringLiteral("flatpak-info"));
    const FullDiskAccessProbe probe(info);

    EXPECT_EQ(probe.state(), FullDiskAccessState::granted) << "no sandbox: Linux has no such gate";

    ASSERT_TRUE(platformWriteFile(info, "[Application]\nname=org.example.App\n[Context]\nfilesystems=xdg-download;\n"));
    EXPECT_EQ(probe.state(), FullDiskAccessState::denied);

    ASSERT_TRUE(platformWriteFile(info, "[Context]\nfilesystems=xdg-download;home;\n"));
    EXPECT_EQ(probe.state(), FullDiskAccessState::granted) << "recomputed on every call";

    ASSERT_TRUE(QFile::remove(info));
    // A folder in the file's place exists but cannot be read as a file. Unlike permission bits,
    // this works for root too.
    ASSERT_TRUE(QDir().mkpath(info));
    EXPECT_EQ(probe.state(), FullDiskAccessState::denied) << "present but unreadable";
}
