/*
 * Builds an application shell over a temporary folder and offers helpers that scan it or alter its
 * files. The first call of shell() runs build(), which writes a rule table, fills the fixture home
 * if the content asks for one, and hands AppShell a set of callbacks bound to those paths.
 * `content` and `firstLaunch` are used up there, so their setters refuse changes afterwards. The
 * access state and the scan hold live in shared values that the callbacks read on each call, so
 * they can change at any time.
 */
#include "testkit/ShellPreview.h"

#include <QThread>

#include "Models/RuleCatalog.h"
#include "Platform/Trash.h"
#include "Platform/UserDefaults.h"
#include "Services/CleanFileManager.h"
#include "Services/CleanerEngine.h"
#include "Services/ScanEngine.h"
#include "testkit/DuplicateFilesPreview.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QQmlEngine>
#include <QThread>
#include <QTimer>

namespace {

// The rule has no requirement and is enabled by default, so it needs no further setup to take part
// in a scan. The title doubles as the reason.
ScanRule previewRule(const QString &id, const QString &title, const QString &pattern, JunkCategory category,
                     Risk risk = Risk::safe)
{
    ScanRule rule;
    rule.id = id;
    rule.title = title;
    rule.category = category;
    rule.risk = risk;
    rule.requirement = RuleRequirement::none;
    rule.includes = {pattern};
    rule.reason = title;
    rule.defaultEnabled = true;
    return rule;
}

// One folder of the junk fixture: where its items go, how many, and whether each is a folder.
struct JunkSpot
{
    // Read as Latin-1, while `title` and `folder` are read as UTF-8; text outside ASCII belongs in
    // those two.
    const char *ruleID;
    const char *title;
    const char *folder; // below home
    JunkCategory category;
    Risk risk;
    // Entries directly in `folder`. When `folders` is set, each is a folder with one to three
    // files and still counts as one item.
    int items;
    bool folders;
    const char *suffix;
};

// A row's position feeds junkName() and junkSize(), so reordering rows changes the names and sizes
// of the fixture. The folders don't contain one another, so no item falls under two rules.
const JunkSpot junkSpots[] = {
    {"preview.caches", "应用缓存", "Library/Caches", JunkCategory::cache, Risk::safe, 80, true, ""},
    {"preview.xdgcache", "应用缓存", ".cache", JunkCategory::cache, Risk::safe, 50, true, ""},
    {"preview.logs", "日志与诊断", "Library/Logs", JunkCategory::log, Risk::safe, 60, false, ".log"},
    {"preview.derived", "Xcode DerivedData", "Library/Developer/Xcode/DerivedData", JunkCategory::developer,
     Risk::caution, 30, true, ""},
    {"preview.saved", "已存储的应用状态", "Library/Saved Application State", JunkCategory::privacy, Risk::caution, 40,
     true, ".savedState"},
    {"preview.installers", "安装器", "Library/Application Support/Installers", JunkCategory::application, Risk::danger,
     20, false, ".dmg"},
};

const char *const appNames[] = {"Notes",  "Photos", "Editor",  "Browser", "Player",  "Studio",  "Mapper", "Reader",
                                "Mailer", "Drawer", "Console", "Weather", "Tracker", "Builder", "Writer", "Radio"};

// Deterministic sizes from ~1 KB to ~2 MB, most of them small.
qint64 junkSize(int spot, int index)
{
    // Unsigned arithmetic wraps by definition, which makes the hash the same on every platform.
    // Spot 0, index 0 gives 0, so bucket 0 and exactly 2'000'000 bytes.
    const quint32 h = quint32(spot * 7919 + index * 104729) * 2654435761u;
    const int bucket = int(h % 20);
    // Of the 20 buckets, one is large, three are 300'000, six are 60'000 and ten are 4'000.
    const qint64 base = bucket == 0 ? 2'000'000 : bucket < 4 ? 300'000 : bucket < 10 ? 60'000 : 4'000;
    // Adds up to 996 steps of about a thousandth of the base, so sizes within a bucket differ: a
    // base of 4'000 has steps of 5 and ends between 4'000 and 8'980.
    return base + qint64((h >> 8) % 997) * (base / 1000 + 1);
}

bool writeFile(const QString &path, qint64 size)
{
    QFile file(path); // text path: fixture
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray chunk(64 * 1024, 'x');
    // The last write is cut to what remains: 150'000 bytes go out as 65'536, 65'536 and 18'928.
    // Size 0 skips the loop and leaves an empty file.
    for (qint64 left = size; left > 0; left -= chunk.size())
        file.write(chunk.constData(), std::min<qint64>(left, chunk.size()));
    return true;
}

// Unique within a spot: the name list repeats after 16 items, and from the second round on the
// round number is appended. Spot 2, index 17 with ".log" gives com.example.Browser1.log.
QString junkName(int spot, int index, const char *suffix)
{
    const QString app = QString::fromLatin1(appNames[(index + spot) % std::size(appNames)]);
    return QStringLiteral("com.example.%1%2%3")
        .arg(app)
        .arg(index / int(std::size(appNames)) == 0 ? QString() : QString::number(index / int(std::size(appNames))))
        .arg(QString::fromLatin1(suffix));
}

void writeJunkHome(const QString &home)
{
    for (int s = 0; s < int(std::size(junkSpots)); ++s) {
        const JunkSpot &spot = junkSpots[s];
        const QString folder = home + QLatin1Char('/') + QString::fromUtf8(spot.folder);
        QDir().mkpath(folder); // text path: fixture
        for (int i = 0; i < spot.items; ++i) {
            const QString path = folder + QLatin1Char('/') + junkName(s, i, spot.suffix);
            if (spot.folders) {
                QDir().mkpath(path); // text path: fixture
                // Item 5 gets three files, as 5 % 3 is 2, with size indexes 15, 16 and 17.
                // Multiplying by 3 keeps the indexes of neighbouring items apart.
                for (int f = 0; f <= i % 3; ++f)
                    writeFile(path + QStringLiteral("/data-%1.bin").arg(f), junkSize(s, i * 3 + f));
            } else {
                writeFile(path, junkSize(s, i));
            }
        }
    }
}

// Patterns come from the same `folder` field that writeJunkHome() fills, so a row added to the
// table is both written and matched.
QList<ScanRule> junkRules()
{
    QList<ScanRule> rules;
    for (const JunkSpot &spot : junkSpots)
        rules.append(previewRule(QString::fromLatin1(spot.ruleID), QString::fromUtf8(spot.title),
                                 QStringLiteral("~/") + QString::fromUtf8(spot.folder) + QStringLiteral("/*"),
                                 spot.category, spot.risk));
    // Nested caches are one item each: the logs and derived data are not under Library/Caches.
    return rules;
}

} // namespace

ShellPreview::ShellPreview(QObject *parent) : QObject(parent), m_defaults(std::make_unique<UserDefaults>()) { }

// Defined here because the header only forward-declares UserDefaults, which unique_ptr must see
// complete to delete. Members go in reverse order: the shell first, then the settings it points
// to, then the temporary folder.
ShellPreview::~ShellPreview() = default;

void ShellPreview::setFirstLaunch(bool first)
{
    // Once the shell exists the value has been used, so a later change is dropped without a
    // signal.
    if (m_firstLaunch == first || m_shell)
        return;
    m_firstLaunch = first;
    emit firstLaunchChanged();
}

QString ShellPreview::accessState() const
{
    return rawValue(*m_access);
}

void ShellPreview::setAccessState(const QString &state)
{
    // Text that names no state is ignored. A valid one is written into the shared value, which the
    // probe of an already built shell reads on its next call.
    const auto parsed = fromRawValue<FullDiskAccessState>(state);
    if (!parsed || *parsed == *m_access)
        return;
    *m_access = *parsed;
    emit accessStateChanged();
}

// Works until the shell is built. A name that build() doesn't know gives the plain table of two
// rules.
void ShellPreview::setContent(const QString &content)
{
    if (m_content == content || m_shell)
        return;
    m_content = content;
    emit contentChanged();
}

void ShellPreview::setHoldsScans(bool holds)
{
    // exchange() stores the new value and returns the old one in one atomic step, so a scan thread
    // can read it meanwhile and the signal comes only on a real change.
    if (m_holdsScans->exchange(holds) != holds)
        emit holdsScansChanged();
}

QString ShellPreview::home() const
{
    return m_folder.filePath(QStringLiteral("home"));
}

// Beside the home rather than below it, so items moved to the Trash don't turn up in a scan of the
// home.
QString ShellPreview::trashFolder() const
{
    return m_folder.filePath(QStringLiteral("data/Trash"));
}

// 80 + 50 + 60 + 30 + 40 + 20 = 280. Taken from the table, so it is known before anything is
// written.
int ShellPreview::junkItemCount()
{
    int count = 0;
    for (const JunkSpot &spot : junkSpots)
        count += spot.items;
    return count;
}

AppShell *ShellPreview::shell()
{
    // Reading this property from a binding may come before componentComplete() and then fixes
    // `content` at its value of that moment.
    if (!m_shell)
        build();
    return m_shell.get();
}

void ShellPreview::build()
{
    const bool junk = m_content == QLatin1String("junk");
    RuleCatalog catalog;
    catalog.version = 1;
    if (junk) {
        catalog.rules = junkRules();
    } else if (m_content == QLatin1String("manyRules")) {
        for (int i = 0; i < 80; ++i) {
            // Padded to two digits, so 7 becomes "07" and the ids sort as text in the order of
            // their numbers.
            const QString number = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
            catalog.rules.append(
                previewRule(QStringLiteral("preview.rule%1").arg(number), QStringLiteral("规则 %1").arg(number),
                            QStringLiteral("~/.cache/corvane-preview/%1/*").arg(number), JunkCategory::cache));
        }
    } else {
        catalog.rules = {
            previewRule(QStringLiteral("preview.cache"), QStringLiteral("应用缓存"),
                        QStringLiteral("~/.cache/corvane-preview/*"), JunkCategory::cache),
            previewRule(QStringLiteral("preview.logs"), QStringLiteral("日志与诊断"),
                        QStringLiteral("~/Library/Logs/corvane-preview/*"), JunkCategory::log),
        };
    }
    const QString rulesPath = m_folder.filePath(QStringLiteral("Rules.json"));
    QFile file(rulesPath); // text path: fixture
    if (file.open(QIODevice::WriteOnly))
        file.write(catalog.encode());
    // Flushes the table to disk before the shell gets its path; `file` itself lives until the end
    // of build().
    file.close();

    JunkEnvironment environment;
    environment.rulesPath = rulesPath;
    environment.historyFileURL = m_folder.filePath(QStringLiteral("history/operations.json"));
    // Fixed figures, so what is shown doesn't depend on the disk of the machine.
    environment.volumeInfo = [] { return VolumeInfo{500'000'000'000, 180'000'000'000}; };
    // Cleans and restores of either fixture stay inside the temporary folder.
    const bool duplicates = m_content == QLatin1String("duplicates");
    // Other contents keep the default scan engine and cleaner of JunkEnvironment.
    if (junk || duplicates) {
        const QString fixtureHome = home();
        if (junk)
            writeJunkHome(fixtureHome);
        const QString trash = trashFolder();
        QDir().mkpath(trash); // text path: fixture
        environment.runningApps = [] { return QSet<QString>(); };
        // The home passed in is ignored in favour of the fixture's. Captures are copies or shared
        // pointers, so the callback doesn't depend on this object.
        environment.makeScanEngine = [fixtureHome, holds = m_holdsScans](const QString &) {
            ScanEngine::Environment engine = ScanEngine::Environment::standard();
            // The capture copies the standard stage before the assignment replaces it; looking it
            // up through `engine` inside the lambda would find the wrapper itself.
            engine.stages.leftovers = [holds, leftovers = engine.stages.leftovers](const QString &scanHome,
                                                                                   bool containers, int limit,
                                                                                   const ScanHooks &hooks) {
                // Waits on the scan's thread in 2 ms steps. A cancelled scan leaves the loop even
                // while held, then enters the real stage with the same hooks.
                while (holds->load() && !hooks.cancelled()) {
                    hooks.visit();
                    QThread::msleep(2);
                }
                return leftovers(scanHome, containers, limit, hooks);
            };
            return ScanEngine(fixtureHome, engine);
        };
        environment.makeCleaner = [fixtureHome, trash](const QString &) {
            // These report nothing running, so a clean doesn't depend on what is open on the
            // machine.
            CleanerEngine::Providers providers;
            providers.runningApps = [] { return QSet<QString>(); };
            providers.developerActivity = [] { return DeveloperCachePolicy::Activity{{}, QSet<QString>()}; };
            providers.aiActivity = [] {
                return AIToolCachePolicy::Activity{{}, QList<AIToolCachePolicy::ProcessSignature>()};
            };
            return CleanerEngine(fixtureHome, providers, std::make_shared<CleanFileManager>(Trash(trash)));
        };
    }

    AppShell::Options options;
    options.defaults = m_defaults.get();
    options.junkEnvironment = environment;
    // The first protected place exists; it reads as the chosen state says.
    const auto access = m_access;
    // The first callback tells whether a path can be read, the second whether it exists. "granted"
    // gives yes to both for the first probe path, "denied" says it exists but can't be read, and
    // "unknown" says that no path exists.
    options.probe = FullDiskAccessProbe([access](const QString &) { return *access == FullDiskAccessState::granted; },
                                        [access](const QString &path) {
                                            return *access != FullDiskAccessState::unknown
                                                   && path == FullDiskAccessProbe::probePaths().constFirst();
                                        });
    // Set before the shell is constructed, so that it starts with the guide already completed.
    if (!m_firstLaunch)
        m_defaults->setBool(OnboardingModel::completedKey, true);
    options.allowTray = false;
    options.endPreviewCopies = false;
    // The duplicate model stays inside the temporary folder too.
    if (duplicates)
        DuplicateFilesPreview::writeHome(home());
    options.duplicateEnvironment =
        DuplicateFilesPreview::environment(home(), trashFolder(),
                                           m_folder.filePath(QStringLiteral("duplicate-results.json")));
    m_shell = std::make_unique<AppShell>(qmlEngine(this), options);
    // The compare folders are a setting of the shell, so they can only be set once it exists.
    if (duplicates)
        m_shell->settings()->setDuplicateRoots(DuplicateFilesPreview::roots(home()));
}

namespace {

// Starts a scan of `model` (ScanController or DuplicateFilesModel) and waits until it ended;
// true when it finished.
template <typename Model>
bool scanAndWait(Model *model, AppSettings *settings, int timeoutMilliseconds)
{
    // A scan already running is not joined: the call returns false at once.
    if (!model || model->isScanning())
        return false;
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    // With the loop as context, the connection ends when this function returns, so the lambda
    // can't run later with a dangling reference to it.
    QObject::connect(model, &Model::phaseChanged, &loop, [&loop, model] {
        if (!model->isScanning())
            loop.quit();
    });
    // The two models take different arguments; `if constexpr` compiles only the matching call for
    // each.
    if constexpr (std::is_same_v<Model, ScanController>)
        model->startScan(settings->scanSettings());
    else
        model->startScan(settings);
    // A scan may end inside startScan(). Its quit() would then come before exec() and be lost,
    // leaving the loop to wait for the timeout.
    if (model->isScanning()) {
        timeout.start(timeoutMilliseconds);
        loop.exec();
    }
    // A timeout only stops the waiting. The scan isn't cancelled here, so a next call returns
    // false while it still runs.
    return model->phase() == Model::Finished;
}

} // namespace

bool ShellPreview::scanDuplicatesNow(int timeoutMilliseconds)
{
    // The cast gives null for an object of another type, which scanAndWait() answers with false.
    return scanAndWait(qobject_cast<DuplicateFilesModel *>(shell()->duplicateFiles()), shell()->settings(),
                       timeoutMilliseconds);
}

bool ShellPreview::writeHomeFile(const QString &relativePath, int bytes)
{
    // Keeps the path below the home: absolute paths are refused, and so is ".." anywhere, even
    // within a name such as "a..b".
    if (relativePath.isEmpty() || relativePath.startsWith(QLatin1Char('/'))
        || relativePath.contains(QLatin1String("..")))
        return false;
    const QString path = home() + QLatin1Char('/') + relativePath;
    return QDir().mkpath(QFileInfo(path).path()) && writeFile(path, std::max(bytes, 0)); // text path: fixture
}

QString ShellPreview::sampleFile(const QString &name)
{
    const QString path = m_folder.filePath(name);
    // QFile::copy() doesn't overwrite, so without the first test a second request for the same
    // sample would fail.
    if (QFileInfo::exists(path) || QFile::copy(QStringLiteral(":/testkit/media/") + name, path)) // text path: fixture
        return path;
    return {};
}

bool ShellPreview::blockHistory(bool blocked)
{
    const QString folder = m_folder.filePath(QStringLiteral("history"));
    const QString aside = folder + QStringLiteral(".aside");
    // The blocking file has to go first, since the folder can't be renamed onto a name in use. If
    // nothing is blocked, only the check below runs.
    if (!blocked) {
        // text path: fixture
        if (QFileInfo(folder).isFile() && !(QFile::remove(folder) && QDir().rename(aside, folder)))
            return false;
        return QFileInfo(folder).isDir(); // text path: fixture
    }
    // Renaming keeps the recorded history for the way back. When already blocked, this step and
    // the next change nothing and the result is true.
    if (QFileInfo(folder).isDir() && !QDir().rename(folder, aside)) // text path: fixture
        return false;
    if (!QFileInfo::exists(folder)) { // text path: fixture
        QFile blocker(folder);        // text path: fixture
        if (!blocker.open(QIODevice::WriteOnly))
            return false;
    }
    return QFileInfo(folder).isFile(); // text path: fixture
}

// Builds the shell if needed. With `holdsScans` on, a junk scan can't finish, so this waits out
// the whole timeout and returns false.
bool ShellPreview::scanNow(int timeoutMilliseconds)
{
    return scanAndWait(shell()->scanController(), shell()->settings(), timeoutMilliseconds);
}
