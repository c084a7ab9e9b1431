/*
 * Runs test code without root's rights and prepares folders that such code can use. A forked child
 * drops to id 65534 if it starts as root, runs the body and sends its bytes back through a pipe;
 * the parent accepts them only after exit status 0. The folder class looks for a base that
 * everyone can reach and hands a new folder there to the same id.
 */
#include "support/Unprivileged.h"

#include "support/ForkAlone.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <filesystem>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

std::optional<QByteArray> runAsNobody(const std::function<QByteArray()> &body)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return std::nullopt;
    const pid_t child = forkAlone();
    if (child < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(pipeFds[0]);
        // Groups go first and the user id last: once root is given up, the other two calls would
        // be refused. Without root, the body runs as the current user.
        if (::geteuid() == 0
            && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0
                || ::setresuid(65534, 65534, 65534) != 0))
            ::_exit(2);
        const QByteArray answer = body();
        ::_exit(::write(pipeFds[1], answer.constData(), std::size_t(answer.size())) == answer.size() ? 0 : 4);
    }
    ::close(pipeFds[1]);
    // Reading comes before waitpid, since a child whose answer overfills the pipe blocks until it
    // is drained.
    QByteArray answer;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, got);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return answer;
}

void openTreeForEveryone(const QString &root)
{
    ::chmod(QFile::encodeName(root).constData(), 0755);
    for (const QFileInfo &info : QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        // chmod follows links, so a linked folder could lead out of the tree.
        if (!info.isSymLink())
            openTreeForEveryone(info.filePath());
    }
}

namespace {

// Whether someone outside the owners and groups may search every folder from `path` up.
bool everyoneReaches(std::string path)
{
    // For /tmp/a this checks /tmp/a, then /tmp, then /.
    for (;;) {
        struct stat info
        { };
        if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || !(info.st_mode & S_IXOTH))
            return false;
        const auto slash = path.find_last_of('/');
        if (path == "/" || slash == std::string::npos)
            return true;
        path = slash == 0 ? std::string("/") : path.substr(0, slash);
    }
}

} // namespace

NobodysTemporaryFolder::NobodysTemporaryFolder()
{
    const char *temporary = std::getenv("TMPDIR");
    for (const std::string &base : {std::string(temporary ? temporary : ""), std::string("/tmp")}) {
        if (base.empty() || base.front() != '/' || !everyoneReaches(base))
            continue;
        std::string pattern = base + "/corvane-nobody-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            continue;
        // mkdtemp gives mode 0700, so the id can enter only as owner. If chown fails, the next
        // base is tried; m_path stays empty when none works.
        if (::chown(pattern.c_str(), 65534, 65534) == 0) {
            m_path = pattern;
            return;
        }
        ::rmdir(pattern.c_str());
    }
}

NobodysTemporaryFolder::~NobodysTemporaryFolder()
{
    std::error_code ignored;
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ignored);
}
