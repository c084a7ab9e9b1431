#pragma once

#include "Services/CLIPackage.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The package managers' side of the one process runner (Common/ProcessRunner): their
// environments, time limits and the texts of a failed run. Every call here blocks its
// thread: run them on the pool, never on the UI thread.

// The outcome of one finished run of a package manager.
struct CLIProcessResult
{
    QString stdoutText; // empty when the bytes are not valid UTF-8
    QString stderrText;
    int status = -1; // exit code, or the number of the signal that ended the child
    bool timedOut = false;

    // stderr trimmed, else stdout trimmed, cut to 600 characters plus "…"; when both are
    // empty, a generic text naming the exit status (never an empty message).
    QString failureSummary() const;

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

// Runs `executable` with `arguments` (argv, never a shell) in its own process group; at the
// limit the group gets SIGTERM, SIGKILL `grace` seconds later. Outputs are captured to
// files (a grandchild holding them cannot stall the run) and kept up to 64 MiB each.
// Nothing when the program cannot be started. `environment` unset: inherited.
std::optional<CLIProcessResult> run(const QString &executable, const QStringList &arguments,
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
