/*
 * Prepares and runs the package managers' commands and answers small questions about files on
 * disk. CLIPackageSetup supplies the places to look for tools, with any list set by the caller
 * replacing the built-in one. The environment builders start from the application's own variables,
 * replace PATH and add what a manager needs; run passes such an environment to the process runner
 * and converts its outcome. A CLIProcessResult keeps stdout as raw bytes and decodes it only when
 * asked, while stderr is decoded at once.
 */
#include "Services/CLIProcess.h"

#include "Foundation/Localization.h"
#include "Foundation/Saturating.h"
#include "Foundation/TextFormat.h"
#include "Platform/HomeFolder.h"
#include "Services/FileSize.h"

#include "Common/ProcessRunner.h"
#include "Platform/NativePath.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTextBoundaryFinder>
#include <QTimeZone>

#include <sys/stat.h>
#include <unistd.h>

// POSIX leaves this declaration to the program; the array ends with a null pointer.
extern char **environ;

namespace {

constexpr qsizetype summaryCharacters = 600;

// Strict: text that is not valid UTF-8 becomes empty.
QString strictUtf8(const std::string &bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of holding it back for a next
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() does its work only when converted to QString, so the variable's type matters:
    // hasError() below would have nothing to report before that.
    QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (decoder.hasError())
        return {};
    return text;
}

CLIProcess::Environment inheritedEnvironment()
{
    CLIProcess::Environment environment;
    for (char **entry = environ; entry && *entry; ++entry) {
        const QString text = NativePath::decode(*entry);
        // Splitting at the first "=" keeps later ones in the value: "A=b=c" gives A and "b=c".
        // Entries with no "=" or with an empty name are dropped.
        const qsizetype equals = text.indexOf(u'=');
        if (equals > 0)
            environment.insert(text.left(equals), text.mid(equals + 1));
    }
    return environment;
}

QString folderOf(const QString &executable)
{
    const QString folder = QFileInfo(executable).path();
    return folder.size() > 1 && folder.endsWith(u'/') ? folder.chopped(1) : folder;
}

// insert replaces whatever the user's environment held under these names, so brew neither updates
// itself first nor mixes hints and colour codes into its output.
void addHomebrewVariables(CLIProcess::Environment &environment, const QString &prefix)
{
    environment.insert(QStringLiteral("HOMEBREW_NO_AUTO_UPDATE"), QStringLiteral("1"));
    environment.insert(QStringLiteral("HOMEBREW_NO_ANALYTICS"), QStringLiteral("1"));
    environment.insert(QStringLiteral("HOMEBREW_NO_ENV_HINTS"), QStringLiteral("1"));
    environment.insert(QStringLiteral("HOMEBREW_COLOR"), QStringLiteral("0"));
    environment.insert(QStringLiteral("NONINTERACTIVE"), QStringLiteral("1"));
    environment.insert(QStringLiteral("HOMEBREW_PREFIX"), prefix);
}

// Trailing slashes go first, so "/home/a//" and ".local/bin" give "/home/a/.local/bin".
QString joinedHome(const QString &home, const QString &subpath)
{
    QString base = home;
    while (base.size() > 1 && base.endsWith(u'/'))
        base.chop(1);
    return base + u'/' + subpath;
}

} // namespace

QString CLIProcessResult::failureSummary() const
{
    // stdout that is not valid UTF-8 decodes to empty, so it too ends in the generic message
    // below.
    QString text = stderrText.trimmed();
    if (text.isEmpty())
        text = stdoutText().trimmed();
    if (text.isEmpty())
        return formatText(localizedText(QStringLiteral("包管理器以状态 %lld 退出，没有输出。")), {qint64(status)});
    // Counted in user-perceived characters.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    qsizetype position = 0;
    while (count < summaryCharacters) {
        // Returns -1 once the end has been passed, which means the text has fewer characters than
        // the limit and is returned whole.
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        position = next;
        ++count;
    }
    // A text of exactly 600 characters leaves the loop with position at its end and gets no "…";
    // with 601, the first 600 are kept and the mark is added.
    if (position >= text.size())
        return text;
    return text.left(position) + QChar(0x2026);
}

QString CLIProcessResult::stdoutText() const
{
    return strictUtf8(stdoutBytes);
}

QByteArray CLIProcessResult::stdoutData() const
{
    return QByteArray::fromRawData(stdoutBytes.data(), qsizetype(stdoutBytes.size()));
}

QString CLIPackageSetup::homeFolder() const
{
    return home.isEmpty() ? HomeFolder::real() : home;
}

// A candidate list that is set but empty still replaces the defaults, leaving no fixed place to
// look; only an unset one brings in the paths below. The same holds for npm, pipx and cargo.
QStringList CLIPackageSetup::brewPaths() const
{
    if (brewCandidates)
        return *brewCandidates;
    const QString h = homeFolder();
    return {QStringLiteral("/opt/homebrew/bin/brew"),
            QStringLiteral("/usr/local/bin/brew"),
            QStringLiteral("/home/linuxbrew/.linuxbrew/bin/brew"),
            joinedHome(h, QStringLiteral(".linuxbrew/bin/brew")),
            joinedHome(h, QStringLiteral("homebrew/bin/brew")),
            joinedHome(h, QStringLiteral(".homebrew/bin/brew"))};
}

QStringList CLIPackageSetup::npmPaths() const
{
    if (npmCandidates)
        return *npmCandidates;
    return {QStringLiteral("/opt/homebrew/bin/npm"), QStringLiteral("/usr/local/bin/npm"),
            joinedHome(homeFolder(), QStringLiteral(".local/bin/npm"))};
}

QStringList CLIPackageSetup::pipxPaths() const
{
    if (pipxCandidates)
        return *pipxCandidates;
    return {QStringLiteral("/opt/homebrew/bin/pipx"), QStringLiteral("/usr/local/bin/pipx"),
            joinedHome(homeFolder(), QStringLiteral(".local/bin/pipx"))};
}

// The home folder's cargo comes first here, while for npm and pipx the home folder comes last.
QStringList CLIPackageSetup::cargoPaths() const
{
    if (cargoCandidates)
        return *cargoCandidates;
    return {joinedHome(homeFolder(), QStringLiteral(".cargo/bin/cargo")), QStringLiteral("/opt/homebrew/bin/cargo"),
            QStringLiteral("/usr/local/bin/cargo")};
}

QStringList CLIPackageSetup::searchFolders() const
{
    // A list set by the caller is returned as it is, without the filter applied to $PATH below.
    if (searchPath)
        return *searchPath;
    QStringList folders;
    for (const QString &entry : qEnvironmentVariable("PATH").split(u':', Qt::SkipEmptyParts)) {
        // Only absolute folders: a relative entry would depend on the working folder.
        if (entry.startsWith(u'/'))
            folders.append(entry);
    }
    return folders;
}

namespace CLIProcess {

const QStringList &fixedPathTail()
{
    // Built once on first use, even when several threads arrive together, and alive until the
    // program ends, so the returned reference stays valid.
    static const QStringList tail = {QStringLiteral("/opt/homebrew/bin"), QStringLiteral("/usr/local/bin"),
                                     QStringLiteral("/usr/bin"),          QStringLiteral("/bin"),
                                     QStringLiteral("/usr/sbin"),         QStringLiteral("/sbin")};
    return tail;
}

// Only a failed launch or too much output becomes a Failure. A time-out or a non-zero exit still
// yields a result, so callers must look at timedOut and status themselves.
Expected<CLIProcessResult, Failure> run(const QString &executable, const QStringList &arguments,
                                        const std::optional<Environment> &environment, double timeout, double grace)
{
    std::vector<std::string> argv;
    argv.reserve(size_t(arguments.size()));
    for (const QString &argument : arguments)
        argv.push_back(argument.toStdString());
    ProcessRunOptions options;
    options.graceSeconds = grace;
    options.maximumOutputBytes = size_t(maximumOutputBytes);
    options.rawOutput = true;
    // A given environment is the complete set of variables for the child, so a caller that wants
    // the inherited ones must include them, as the builders below do.
    if (environment) {
        std::vector<std::string> entries;
        entries.reserve(size_t(environment->size()));
        for (auto it = environment->cbegin(); it != environment->cend(); ++it)
            entries.push_back(NativePath::encode(QString(it.key() + u'=' + it.value())).toStdString());
        options.environment = std::move(entries);
    }
    ProcessRun outcome = runProcess(NativePath::encode(executable).toStdString(), argv, timeout, options);
    auto *result = std::get_if<ProcessRunResult>(&outcome);
    if (!result) {
        if (std::get<ProcessRunError>(outcome).kind == ProcessRunError::Kind::outputLimit)
            return Unexpected{
                // The shift turns the byte cap back into megabytes for the message: 64 << 20 bytes
                // shows as 64.
                Failure{Failure::Kind::outputTooLarge,
                        formatText(localizedText(QStringLiteral("%@ 的输出超过 %lld MB 上限，命令已停止。")),
                                   {QFileInfo(executable).fileName(), maximumOutputBytes >> 20})}};
        return Unexpected{Failure{Failure::Kind::launch, localizedText(QStringLiteral("无法启动包管理器。"))}};
    }
    CLIProcessResult out;
    // Moved, never copied: a listing may be tens of megabytes.
    out.stdoutBytes = std::move(result->stdoutText);
    out.stderrText = strictUtf8(result->stderrText);
    out.status = result->status;
    out.timedOut = result->timedOut;
    return out;
}

// The inherited PATH is replaced, not extended. The executable's own folder leads so that a tool
// finds its companions first: npm, for instance, is a script that looks up node through PATH.
Environment toolEnvironment(const QString &executable, const QString &home, const QString &homeSubpath)
{
    Environment environment = inheritedEnvironment();
    QStringList path{folderOf(executable)};
    if (!homeSubpath.isEmpty())
        path.append(joinedHome(home, homeSubpath));
    path.append(fixedPathTail());
    environment.insert(QStringLiteral("PATH"), path.join(u':'));
    return environment;
}

Environment homebrewEnvironment(const HomebrewInstallation &installation)
{
    Environment environment = toolEnvironment(installation.brewPath);
    addHomebrewVariables(environment, installation.prefix);
    return environment;
}

// Serves every manager with one PATH, so the .local/bin and .cargo/bin folders are present
// whichever tool runs.
Environment uninstallEnvironment(const CLIPackage &package, const QString &home)
{
    Environment environment = inheritedEnvironment();
    QStringList path{folderOf(package.commandPath), joinedHome(home, QStringLiteral(".local/bin")),
                     joinedHome(home, QStringLiteral(".cargo/bin"))};
    path.append(fixedPathTail());
    environment.insert(QStringLiteral("PATH"), path.join(u':'));
    switch (package.manager) {
    case CLIPackageManager::homebrewFormula:
    case CLIPackageManager::homebrewCask:
        // For both Homebrew kinds the source label holds the prefix path, which is what
        // HOMEBREW_PREFIX needs.
        addHomebrewVariables(environment, package.sourceLabel);
        break;
    case CLIPackageManager::npm:
        // npm reads npm_config_ variables as settings; this one answers its prompts with yes,
        // since nobody is there to reply.
        environment.insert(QStringLiteral("npm_config_yes"), QStringLiteral("true"));
        break;
    case CLIPackageManager::pipx:
    case CLIPackageManager::cargo:
        break;
    }
    return environment;
}

qint64 allocatedSize(const QString &path, const std::function<bool()> &isCancelled)
{
    struct stat status
    { };
    if (path.isEmpty() || ::lstat(NativePath::encode(path).constData(), &status) != 0)
        return 0;
    if (S_ISDIR(status.st_mode)) {
        // An empty test means "never stop" here, not the walker's thread default.
        const FileSize::CancelTest test = isCancelled ? FileSize::CancelTest(isCancelled) : [] { return false; };
        return FileSize::directoryStats(path, test).bytes;
    }
    // st_blocks counts units of 512 bytes whatever the file system's block size, so 8 blocks are
    // 4096 bytes. This is space occupied, not length: a sparse file counts for less than its size.
    return saturatingMul(qint64(status.st_blocks), qint64(512));
}

std::optional<QDateTime> modificationDate(const QString &path)
{
    struct stat status
    { };
    if (path.isEmpty() || ::lstat(NativePath::encode(path).constData(), &status) != 0)
        return std::nullopt;
    // Seconds and nanoseconds both become milliseconds, the rest being cut off: 1 s and 500000000
    // ns give 1500.
    return QDateTime::fromMSecsSinceEpoch(qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000,
                                          Qt::UTC);
}

// Compares text only and never touches the disk, so links are not resolved and neither path has to
// exist.
bool isInside(const QString &path, const QString &folder)
{
    const QString cleanPath = QDir::cleanPath(path);
    const QString cleanFolder = QDir::cleanPath(folder);
    // The root needs its own case: adding "/" to it below would give "//", which no cleaned
    // absolute path on this platform starts with.
    if (cleanFolder == u"/")
        return cleanPath.startsWith(u'/');
    // The added "/" keeps siblings out: "/opt/homebrew-old" starts with "/opt/homebrew" but is not
    // inside it.
    return cleanPath == cleanFolder || cleanPath.startsWith(cleanFolder + u'/');
}

std::optional<QString> firstExecutable(const QStringList &paths)
{
    for (const QString &path : paths) {
        const QByteArray encoded = NativePath::encode(path);
        struct stat status
        { };
        // stat follows links, so a link to a program counts by its target. The regular-file test
        // is needed because folders usually pass the X_OK check too, and relative paths are
        // skipped because they depend on the working folder.
        if (!path.startsWith(u'/') || ::stat(encoded.constData(), &status) != 0 || !S_ISREG(status.st_mode))
            continue;
        if (::access(encoded.constData(), X_OK) == 0)
            return path;
    }
    return std::nullopt;
}

} // namespace CLIProcess
