/*
 * Starts a program with posix_spawn, in its own session and with clean signal state, and leaves a
 * detached thread to collect its exit status. Arguments, file actions and attributes are all
 * prepared before the spawn, and the latter two are destroyed whether or not it succeeds.
 */
#include "Platform/DetachedProcess.h"
#include "Platform/NativePath.h"

#include <cerrno>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace DetachedProcess {

bool start(const QString &executable, const QStringList &arguments)
{
    // posix_spawn does not search PATH, so a relative name would depend on the current folder.
    if (!executable.startsWith(QLatin1Char('/')))
        return false;
    std::vector<std::string> texts;
    texts.push_back(NativePath::encode(executable).toStdString());
    for (const QString &argument : arguments)
        texts.push_back(argument.toStdString());
    // The pointers lead into the strings of `texts`, which must not grow or change from here until
    // the spawn.
    std::vector<char *> argv;
    for (std::string &text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    const int result = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0)
        return false;
    // Without this wait the ended child would stay a zombie while this program runs.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

} // namespace DetachedProcess
