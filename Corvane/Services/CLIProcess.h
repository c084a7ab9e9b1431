#pragma once

#include "Foundation/Expected.h"
#include "Services/CLIPackage.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>

// The package managers' side of the one process runner (Common/ProcessRunner): their
// environments, time limits and the texts of a failed run. Every call here blocks its
// thread: run them on the pool, never on the UI thread.

// The outcome of one finished run of a package manager.
struct CLIProcessResult
{
    std::string stdoutBytes; // as the tool wrote them
    QString stderrText;
    int status = -1; // exit code, or the number of the signal that ended the child
    bool timedOut = false;

    // stderr trimmed, else stdout trimmed, cut to 600 characters plus "…"; when both are
    // empty, a generic text naming the exit status (never an empty message).
    QString failureSummary() const;

    // The standard output as text; empty when the bytes are not valid UTF-8.
    QString stdoutText() const;
    // The standard output, borrowed: valid while this result lives and is not changed.
    QByteArray stdoutData() const;

    bool operator==(const CLIProcessResult &) const = default;
};

// Time limits in seconds, by use.
struct CLITimeLimits
{
    double brewQuery = 8;
    double brewList = 30;
    double du = 30;
    double npmRoot = 12;
    double npmList = 20;
    double pipxList = 25;
    double cargoList = 25;
    double uninstall = 120;
    // Between SIGTERM and SIGKILL.
    double grace = 2;
};

// Where the providers look for their tools, and how long the tools may run. The defaults
// are the places users have them; tests point everything at fake tools.
struct CLIPackageSetup
{
    QString home; // empty: HomeFolder::real()
    std::optional<QStringList> brewCandidates;
    std::optional<QStringList> npmCandidates;
    std::optional<QStringList> pipxCandidates;
    std::optional<QStringList> cargoCandidates;
    // Folders searched for npm, pipx and cargo after the fixed candidates; unset: $PATH.
    std::optional<QStringList> searchPath;
    QString duPath = QStringLiteral("/usr/bin/du");
    CLITimeLimits limits;
    // Asked by folder walks; true stops them with the sizes so far.
    std::function<bool()> isCancelled;

    QString homeFolder() const;
    QStringList brewPaths() const;
    QStringList npmPaths() const; // fixed candidates only; nvm and the search path follow
    QStringList pipxPaths() const;
    QStringList cargoPaths() const;
    QStringList searchFolders() const;
};

namespace CLIProcess {

using Environment = QHash<QString, QString>;

// Why a run gave no result; `message` is the text to show.
struct Failure
{
    enum class Kind {
        launch,         // the program could not be started
        outputTooLarge, // an output passed the cap: the program was stopped
    };
    Kind kind = Kind::launch;
    QString message;
};

// The most each output of a run may hold.
inline constexpr qint64 maximumOutputBytes = qint64(64) << 20;

// Runs `executable` with `arguments` (argv, never a shell) in its own process group; at the
// limit the group gets SIGTERM, SIGKILL `grace` seconds later. Outputs are read as they
// come (a grandchild holding them cannot stall the run), at most `maximumOutputBytes`
// each: a program that writes more is stopped and the run fails, so a cut listing is
// never taken for a whole one. `environment` unset: inherited.
Expected<CLIProcessResult, Failure> run(const QString &executable, const QStringList &arguments,
                                        const std::optional<Environment> &environment, double timeout,
                                        double grace = CLITimeLimits{}.grace);

// The application's environment with PATH = the executable's folder, then home/homeSubpath
// when given, then the fixed tail.
Environment toolEnvironment(const QString &executable, const QString &home = {}, const QString &homeSubpath = {});
Environment homebrewEnvironment(const HomebrewInstallation &installation);
Environment uninstallEnvironment(const CLIPackage &package, const QString &home);

// The fixed tail of every PATH built here.
const QStringList &fixedPathTail();

// Bytes on disk of a file or folder (links not followed); 0 when nothing can be learned.
qint64 allocatedSize(const QString &path, const std::function<bool()> &isCancelled = {});

// Content modification date of the entry itself (links not followed); nothing when unreadable.
std::optional<QDateTime> modificationDate(const QString &path);

// Whether `path`, with "." and ".." removed, is `folder` itself or lies below it.
bool isInside(const QString &path, const QString &folder);

// The first executable file among `paths`, as given (links not resolved).
std::optional<QString> firstExecutable(const QStringList &paths);

} // namespace CLIProcess
