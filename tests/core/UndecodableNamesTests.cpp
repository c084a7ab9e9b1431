// Junk whose names are not UTF-8, from the scan through the clean and the history to the
// restore: each step must reach the entry by its exact bytes.

#include "Models/RuleCatalog.h"
#include "Platform/NativePath.h"
#include "Platform/Paths.h"
#include "Platform/TreeRemover.h"
#include "Services/CleanJournal.h"
#include "Services/CleanerEngine.h"
#include "Services/OperationStore.h"
#include "Services/ScanEngine.h"
#include "support/ByteNames.h"
#include "support/CleanerFixtures.h"
#include "support/ForkAlone.h"

#include <QDir>
#include <QSet>

#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

static void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << NativePath::display(text).toStdString() << '"';
}

namespace {

// Reads the raw d_name bytes with readdir instead of QDir, since QDir hands out decoded names and
// the tests compare exact bytes. A folder that cannot be opened gives the empty set, the same
// answer as an empty folder.
QSet<QByteArray> namesIn(const QByteArray &folder)
{
    QSet<QByteArray> names;
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.insert(name);
    }
    ::closedir(dir);
    return names;
}

// Opens by raw bytes and reads in chunks of 256, so the 5000-byte a.bin takes 20 reads and a last
// one that returns 0. A file that cannot be opened yields the text "(missing)", which shows up in
// the output of a failed comparison. A read error ends the loop just as the end of the file does.
QByteArray contentOf(const QByteArray &path)
{
    QByteArray out;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "(missing)";
    char buffer[256];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        out.append(buffer, n);
    ::close(fd);
    return out;
}

// Uses lstat so that a link reports itself and not its target. A failure gives 0, which an
// existing entry cannot have because st_mode also carries the file type bits.
mode_t modeOf(const QByteArray &path)
{
    struct stat st
    { };
    return ::lstat(path.constData(), &st) == 0 ? st.st_mode : 0;
}

// Moves to the Trash as usual and dies as kill -9 would once the item is in the Trash.
class DyingAfterRename : public CleanFileManager
{
public:
    using CleanFileManager::CleanFileManager;

    Expected<std::optional<QString>, PlatformError> moveToTrashGuarded(const QString &path,
                                                                       const TrashMoveGuard &guard) const override
    {
        // The guard arrives const, so a copy gets the replaced step. The lambda keeps its own copy
        // of the original guard and forwards each step to it before acting.
        TrashMoveGuard wrapped = guard;
        wrapped.step = [guard](TrashMoveGuard::Step step, const QString &detail) {
            if (guard.step)
                guard.step(step, detail);
            // SIGKILL cannot be caught, so no destructor and no later journal write runs in this
            // process. What the next start finds is exactly what was on disk when the renamed step
            // was reported.
            if (step == TrashMoveGuard::Step::renamed)
                ::raise(SIGKILL);
        };
        return CleanFileManager::moveToTrashGuarded(path, wrapped);
    }
};

// A fixture home whose ~/.cache holds "caf\xe9.log" (Latin-1, mode 0640) and the folder
// "\xff\xfe" (mode 0750) with "a.bin" and "caf\xe9" inside, beside one plain folder.
class UndecodableNamesTest : public ::testing::Test
{
protected:
    // Has to stay the first member: the path members below are initialized from it, and
    // initialization follows the order of declaration.
    CleanerFixtureHome home;
    CleanerFakeActivity activity;
    QByteArray cache = NativePath::encode(home.path(QStringLiteral(".cache")));
    // 0xE9 opens a three-byte UTF-8 sequence, and the dot after it is no continuation byte, so the
    // name cannot be decoded as UTF-8. The dot also ends the hex escape; a following hex digit
    // would be swallowed by it, and the literal would then have to be split.
    QByteArray logFile = cache + "/caf\xe9.log";
    QByteArray oddFolder = cache + "/\xff\xfe";
    QByteArray plainFolder = cache + "/plain";
    // The history lies beside the Trash folder: if trashFolder() is X/Trash, this is
    // X/Corvane/operations.json.
    QByteArray historyFile =
        NativePath::encode(Paths::join(Paths::parent(home.trashFolder()), QStringLiteral("Corvane/operations.json")));

    void SetUp() override
    {
        // mkpath creates ~/.cache along with the plain folder and so has to come first: mkdir
        // below makes a single level and fails without its parent.
        ASSERT_TRUE(QDir().mkpath(NativePath::decode(plainFolder)));
        ASSERT_EQ(::mkdir(oddFolder.constData(), 0750), 0);
        // mkdir applies the umask, so 0750 could become 0700 under umask 077. The chmod fixes the
        // exact mode that the restore test compares at the end.
        ASSERT_EQ(::chmod(oddFolder.constData(), 0750), 0);
        write(logFile, "log lines\n", 0640);
        write(oddFolder + "/a.bin", QByteArray(5000, 'a'), 0600);
        write(oddFolder + "/caf\xe9", "inner", 0644);
        write(plainFolder + "/x", "plain", 0600);
    }

    ~UndecodableNamesTest() override
    {
        // QTemporaryDir removes by decoded names, which do not reach these entries.
        for (const QString &folder : {home.home(), home.trashFolder()}) {
            // A destructor body runs before the members are destroyed, so home still knows its
            // paths here. Each folder is removed by the bytes of its name relative to its opened
            // parent. If the Trash lies inside the home removed in the first round, opening its
            // parent fails and the round is skipped.
            const QByteArray parent = NativePath::encode(Paths::parent(folder));
            const int fd = ::open(parent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0)
                continue;
            TreeRemover::removeEntry(fd, NativePath::encode(Paths::lastComponent(folder)), folder);
            ::close(fd);
        }
    }

    static void write(const QByteArray &path, const QByteArray &content, mode_t mode)
    {
        // O_EXCL makes a second write to the same name fail, so a test cannot silently overwrite
        // one entry with another. A failed ASSERT leaves only this helper; the calling SetUp goes
        // on with its next line.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        ASSERT_GE(fd, 0) << path.toHex().constData();
        ASSERT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
        ::close(fd);
        ASSERT_EQ(::chmod(path.constData(), mode), 0);
    }

    // The shipped rule for ~/.cache.
    static QList<ScanRule> cacheRule()
    {
        const auto catalog = RuleCatalog::load(QStringLiteral(CORVANE_SOURCE_DIR "/Resources/Rules.json"));
        // EXPECT and not ASSERT, because ASSERT returns without a value and would not compile in a
        // function that returns a list.
        EXPECT_TRUE(catalog);
        QList<ScanRule> rules;
        for (const ScanRule &rule : catalog.value().rules) {
            if (rule.id == QLatin1String("cache.xdg"))
                rules.append(rule);
        }
        EXPECT_EQ(rules.size(), 1);
        return rules;
    }

    ScanReport scan() const
    {
        ScanEngine::Environment environment = ScanEngine::Environment::standard();
        // An empty process list replaces the real snapshot, so what happens to run on the test
        // machine does not enter the result of the scan.
        environment.processSnapshot = [] { return ProcessSnapshot(QList<ProcessInfo>(), {}); };
        const ScanEngine engine(home.home(), environment);
        return engine.performScan(cacheRule(), ScanSettings(), nullptr, [](const ScanEngine::Event &) {});
    }

    QByteArray trashBytes(const char *folder) const { return NativePath::encode(home.trashFolder()) + '/' + folder; }
};

} // namespace

TEST_F(UndecodableNamesTest, TheScanOffersThemByTheirBytesWithoutWarnings)
{
    const ScanReport report = scan();

    QStringList warnings;
    for (const ScanWarning &warning : report.warnings)
        warnings << NativePath::display(warning.path) + QStringLiteral(": ") + warning.message;
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    // The map holds pointers into report.items, so the report has to outlive it unchanged. Keys
    // are the encoded bytes, which lets a lookup use the same byte paths the fixture wrote.
    QHash<QByteArray, const JunkItem *> found;
    for (const JunkItem &item : report.items)
        found.insert(NativePath::encode(item.url), &item);
    EXPECT_EQ(QSet<QByteArray>(found.keyBegin(), found.keyEnd()), (QSet<QByteArray>{logFile, oddFolder, plainFolder}));
    ASSERT_TRUE(found.contains(oddFolder));
    EXPECT_EQ(found[oddFolder]->kind, ItemKind::directory);
    // Measured through the walk: both files inside count.
    struct stat a
    { };
    ASSERT_EQ(::lstat((oddFolder + "/a.bin").constData(), &a), 0);
    // st_blocks counts units of 512 bytes whatever the block size is: 5000 bytes on 4096-byte
    // blocks take 8192 bytes, which is 16 units. The bound is a.bin alone; the second file and the
    // folder itself may add to it.
    EXPECT_GE(found[oddFolder]->allocatedSize, qint64(a.st_blocks) * 512);
}

TEST_F(UndecodableNamesTest, CleanHistoryAndRestoreKeepEveryByte)
{
    const ScanReport report = scan();
    ASSERT_EQ(report.items.size(), 3);
    const CleanerEngine cleaner = home.engine(activity);
    const CleanPlan plan = cleaner.makePlan(report.items, {});
    ASSERT_EQ(plan.allowed.size(), 3);
    // The streamed message is evaluated only when the assertion fails, that is when skipped has a
    // first element to read.
    ASSERT_TRUE(plan.skipped.isEmpty()) << plan.skipped.first().reason.toStdString();

    // The journal has to be open before execute, which takes it as an argument, and it stays until
    // the history holds the operation.
    auto journal = CleanJournal::begin(NativePath::decode(historyFile));
    ASSERT_TRUE(journal);
    const CleanOperation cleaned = cleaner.execute(plan, *journal.value());
    for (const CleanRecord &record : cleaned.records)
        ASSERT_EQ(record.state, CleanRecord::State::trashed) << record.failureReason.value_or(QString()).toStdString();

    // The Trash holds the exact names; Path= is their bytes percent-encoded.
    EXPECT_EQ(namesIn(trashBytes("files")), (QSet<QByteArray>{"caf\xe9.log", "\xff\xfe", "plain"}));
    EXPECT_EQ(namesIn(trashBytes("files/\xff\xfe")), (QSet<QByteArray>{"a.bin", "caf\xe9"}));
    // The slash is excluded from the encoding so that the home path stays readable as a path,
    // while 0xE9 becomes %E9. Searching for "\nPath=" with its newline pins the key to the start
    // of a line.
    const QByteArray homePath = NativePath::encode(home.home()).toPercentEncoding("/");
    EXPECT_TRUE(
        contentOf(trashBytes("info/caf\xe9.log.trashinfo")).contains("\nPath=" + homePath + "/.cache/caf%E9.log\n"));
    EXPECT_TRUE(contentOf(trashBytes("info/\xff\xfe.trashinfo")).contains("\nPath=" + homePath + "/.cache/%FF%FE\n"));
    for (const CleanRecord &record : cleaned.records) {
        ASSERT_TRUE(record.trashedPath);
        EXPECT_TRUE(
            namesIn(trashBytes("files")).contains(NativePath::encode(Paths::lastComponent(*record.trashedPath))));
    }

    // The history file keeps the paths as they were.
    {
        // The inner scope destroys this store before the file is read back, so the later checks
        // see only what reached the disk.
        OperationStore store(NativePath::decode(historyFile));
        store.append(cleaned);
        ASSERT_FALSE(store.hasUnsavedChanges());
        // Discarded only once the store reports nothing unsaved. The other order would leave a
        // moment in which neither the journal nor the history knows where the items went.
        journal.value()->discard();
    }
    // Each such byte is written as the JSON escape of its stand-in, which any JSON reader
    // takes; the file stays UTF-8.
    const QByteArray history = contentOf(historyFile);
    EXPECT_TRUE(history.contains("caf\\udce9.log")) << history.constData();
    EXPECT_TRUE(history.contains("\\udcff\\udcfe")) << history.constData();
    // fromUtf8 puts U+FFFD in place of bytes it cannot decode, so the round trip gives the same
    // bytes only when the file is valid UTF-8.
    EXPECT_TRUE(QString::fromUtf8(history).toUtf8() == history);
    const OperationStore reloaded(NativePath::decode(historyFile));
    ASSERT_EQ(reloaded.operations().size(), 1);
    EXPECT_EQ(reloaded.operations().first().records, cleaned.records);
    // A refresh finds the Trash items by those paths.
    EXPECT_EQ(OperationStore::refreshRecordStates(reloaded.operations().first()).records, cleaned.records);

    auto restoreJournal = CleanJournal::beginRestore(NativePath::decode(historyFile));
    ASSERT_TRUE(restoreJournal);
    const CleanOperation restored =
        cleaner.restore(reloaded.operations().first(), std::nullopt, *restoreJournal.value());
    for (const CleanRecord &record : restored.records) {
        EXPECT_EQ(record.state, CleanRecord::State::restored) << record.failureReason.value_or(QString()).toStdString();
        // An empty optional does not equal a value, so this comparison also requires restoredPath
        // to be set.
        EXPECT_EQ(record.restoredPath, record.originalPath);
    }
    EXPECT_EQ(namesIn(cache), (QSet<QByteArray>{"caf\xe9.log", "\xff\xfe", "plain"}));
    EXPECT_EQ(namesIn(oddFolder), (QSet<QByteArray>{"a.bin", "caf\xe9"}));
    EXPECT_EQ(contentOf(logFile), "log lines\n");
    EXPECT_EQ(contentOf(oddFolder + "/caf\xe9"), "inner");
    EXPECT_EQ(contentOf(oddFolder + "/a.bin"), QByteArray(5000, 'a'));
    // The mask drops the file type: a regular file with mode 0100640 gives 0640. What remains
    // includes the setuid, setgid and sticky bits.
    EXPECT_EQ(modeOf(logFile) & 07777, 0640u);
    EXPECT_EQ(modeOf(oddFolder) & 07777, 0750u);
    EXPECT_TRUE(namesIn(trashBytes("files")).isEmpty());
    EXPECT_TRUE(namesIn(trashBytes("info")).isEmpty());
}

// A clean cut off right after the move lands in the history at the next start: the journal
// and the info file name the item by its bytes.
TEST_F(UndecodableNamesTest, ACleanCutOffAfterTheMoveIsRecoveredByTheBytes)
{
    const ScanReport report = scan();
    QList<JunkItem> odd;
    for (const JunkItem &item : report.items) {
        // hasEscapes picks the entries whose names could not be decoded plainly: the log file and
        // the odd folder, but not "plain".
        if (NativePath::hasEscapes(item.url))
            odd.append(item);
    }
    ASSERT_EQ(odd.size(), 2);
    const CleanerEngine cleaner = home.engine(activity, std::make_shared<DyingAfterRename>(Trash(home.trashFolder())));
    const CleanPlan plan = cleaner.makePlan({odd.first()}, {});
    ASSERT_EQ(plan.allowed.size(), 1);
    const pid_t child = forkAlone();
    ASSERT_GE(child, 0);
    // The child must not return into gtest, or the remaining tests would run twice; hence _exit on
    // both ways out. Code 3 means the journal could not begin, and 0 means execute ran to its end
    // without being killed.
    if (child == 0) {
        auto journal = CleanJournal::begin(NativePath::decode(historyFile));
        if (!journal)
            ::_exit(3);
        cleaner.execute(plan, *journal.value());
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Either ordinary exit fails here, and the raw status tells which: code 3 appears as 3 << 8 =
    // 768.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    OperationStore store(NativePath::decode(historyFile));
    // Stands for the next start: it takes the journal the killed child left behind and enters the
    // operation in the store. The child has been waited for, so nothing is still writing.
    EXPECT_TRUE(CleanJournal::landInHistory(store, home.trashFolder()).isEmpty());
    ASSERT_EQ(store.operations().size(), 1);
    ASSERT_EQ(store.operations().first().records.size(), 1);
    const CleanRecord &record = store.operations().first().records.first();
    EXPECT_EQ(record.state, CleanRecord::State::trashed);
    EXPECT_EQ(NativePath::encode(record.originalPath), NativePath::encode(odd.first().url));
    ASSERT_TRUE(record.trashedPath);
    const QByteArray name = NativePath::encode(Paths::lastComponent(odd.first().url));
    // The Trash held nothing under this name, so the entry is expected under its own bytes without
    // a suffix.
    EXPECT_EQ(NativePath::encode(*record.trashedPath), trashBytes("files/") + name);
    EXPECT_EQ(namesIn(trashBytes("info")), QSet<QByteArray>{name + ".trashinfo"});
}

// Beside those, ~/.cache holds a folder of every name with U+FEFF's bytes (each holding a file
// of its own name) and a file of each name in "\xff\xfe": the scan offers each by its bytes,
// the clean moves exactly those entries and the restore puts each back under its own name.
class ByteOrderMarkNamesTest : public UndecodableNamesTest
{
protected:
    void SetUp() override
    {
        // The base fixture creates ~/.cache and the odd folder that the loop writes into, so it
        // has to run first. The three contents differ (the bare name, "top " and "odd "), so an
        // entry restored into another one's place is noticed.
        UndecodableNamesTest::SetUp();
        for (const QByteArray &name : ByteNames::byteOrderMarkNames()) {
            ASSERT_EQ(::mkdir((cache + "/d" + name).constData(), 0700), 0);
            write(cache + "/d" + name + '/' + name, name, 0600);
            write(cache + '/' + name, "top " + name, 0600);
            write(oddFolder + '/' + name, "odd " + name, 0600);
        }
    }

    QSet<QByteArray> cacheNames() const
    {
        QSet<QByteArray> names{"caf\xe9.log", "\xff\xfe", "plain"};
        // Two entries for each name join the three of the base fixture, so n names give 3 + 2n.
        // The files in the odd folder are not listed, because they travel inside it.
        for (const QByteArray &name : ByteNames::byteOrderMarkNames())
            names << name << "d" + name;
        return names;
    }
};

TEST_F(ByteOrderMarkNamesTest, ScanCleanAndRestoreKeepEveryByte)
{
    const ScanReport report = scan();
    EXPECT_TRUE(report.warnings.isEmpty());
    QSet<QByteArray> offered;
    for (const JunkItem &item : report.items)
        offered << NativePath::encode(item.url);
    QSet<QByteArray> expected;
    for (const QByteArray &name : cacheNames())
        expected << cache + '/' + name;
    // hexList turns both sets into text of hex digits, so a mismatch between names that look alike
    // on a terminal can be read.
    EXPECT_EQ(ByteNames::hexList(offered), ByteNames::hexList(expected));
    // The sets above fold duplicates together; comparing the number of items catches an entry
    // offered twice.
    ASSERT_EQ(report.items.size(), expected.size());

    const CleanerEngine cleaner = home.engine(activity);
    const CleanPlan plan = cleaner.makePlan(report.items, {});
    ASSERT_EQ(plan.allowed.size(), report.items.size());
    auto journal = CleanJournal::begin(NativePath::decode(historyFile));
    ASSERT_TRUE(journal);
    const CleanOperation cleaned = cleaner.execute(plan, *journal.value());
    for (const CleanRecord &record : cleaned.records)
        ASSERT_EQ(record.state, CleanRecord::State::trashed) << record.failureReason.value_or(QString()).toStdString();
    EXPECT_EQ(ByteNames::hexList(namesIn(trashBytes("files"))), ByteNames::hexList(cacheNames()));
    EXPECT_TRUE(namesIn(cache).isEmpty());
    for (const QByteArray &name : ByteNames::byteOrderMarkNames()) {
        EXPECT_EQ(contentOf(trashBytes("files/") + name), "top " + name) << name.toHex().constData();
        EXPECT_EQ(contentOf(trashBytes("files/d") + name + '/' + name), name) << name.toHex().constData();
        EXPECT_TRUE(
            contentOf(trashBytes("info/") + name + ".trashinfo").contains("/.cache/" + name.toPercentEncoding() + '\n'))
            << name.toHex().constData();
    }

    {
        OperationStore store(NativePath::decode(historyFile));
        store.append(cleaned);
        ASSERT_FALSE(store.hasUnsavedChanges());
        journal.value()->discard();
    }
    const OperationStore reloaded(NativePath::decode(historyFile));
    ASSERT_EQ(reloaded.operations().size(), 1);
    EXPECT_EQ(reloaded.operations().first().records, cleaned.records);
    auto restoreJournal = CleanJournal::beginRestore(NativePath::decode(historyFile));
    ASSERT_TRUE(restoreJournal);
    const CleanOperation restored =
        cleaner.restore(reloaded.operations().first(), std::nullopt, *restoreJournal.value());
    for (const CleanRecord &record : restored.records) {
        EXPECT_EQ(record.state, CleanRecord::State::restored) << record.failureReason.value_or(QString()).toStdString();
        // A restored path that was not set becomes empty bytes and so differs from the original.
        // Comparing the encoded bytes keeps the check on the names as the file system has them.
        EXPECT_EQ(NativePath::encode(record.restoredPath.value_or(QString())), NativePath::encode(record.originalPath));
    }
    EXPECT_EQ(ByteNames::hexList(namesIn(cache)), ByteNames::hexList(cacheNames()));
    for (const QByteArray &name : ByteNames::byteOrderMarkNames()) {
        EXPECT_EQ(contentOf(cache + '/' + name), "top " + name) << name.toHex().constData();
        EXPECT_EQ(contentOf(cache + "/d" + name + '/' + name), name) << name.toHex().constData();
        EXPECT_EQ(contentOf(oddFolder + '/' + name), "odd " + name) << name.toHex().constData();
    }
    EXPECT_TRUE(namesIn(trashBytes("files")).isEmpty());
    EXPECT_TRUE(namesIn(trashBytes("info")).isEmpty());
}
