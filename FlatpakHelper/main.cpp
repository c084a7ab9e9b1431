// corvane-flatpak: Flatpak through libflatpak, for the uninstaller. The application starts it
// through its process runner, so libflatpak and what it loads stay out of the application.
//
//   corvane-flatpak list                        installed apps of the user and system installations
//   corvane-flatpak running                     the running instances' refs
//   corvane-flatpak updates [SECONDS]           the installed app refs with an update in their remote,
//                                               and the remotes that could not be reached: a remote
//                                               that has not answered within SECONDS (default 15)
//                                               counts as not answering
//   corvane-flatpak uninstall user|system REF   removes REF ("app/ID/ARCH/BRANCH") in one transaction,
//                                               interaction left on so that polkit asks the agent
//
// Standard output is one compact JSON object (text fields are JSON strings, so no field can carry
// a separator):
//   list       {"apps":[{"installation":I,"id":S,"arch":S,"branch":S,"name":S,"version":S,
//                        "bytes":N,"deploy":S}],"unreadable":[{"installation":I,"message":S}]}
//   running    {"running":[{"installation":I,"id":S,"arch":S,"branch":S}]}, I "" when the app runs
//              from a folder of neither installation
//   updates    {"updates":[{"installation":I,"remote":S,"id":S,"arch":S,"branch":S}],"unreadable":[…],
//               "unreachable":[{"installation":I,"remote":S,"url":S,"answered":B,"seconds":N,
//                               "error":{"domain":S,"code":N,"message":S}}]}
//              "answered" false: no answer within "seconds" (error G_IO_ERROR_TIMED_OUT).
//   uninstall  {"removed":true}
//   failure    {"error":{"domain":S,"code":N,"message":S,"operation":{"domain":S,"code":N,"message":S}}}
//              "operation" is the error flatpak reported for the ref itself (the run then ends
//              with FLATPAK_ERROR_ABORTED).
// Exit 0 with the answer, 1 with a failure, 2 for wrong arguments. SIGTERM (the application's
// time-out), SIGINT and SIGHUP end the run: it removes what it made, answers nothing and ends by
// that signal, at once for a read (libflatpak's downloads do not heed a cancellation while a
// server stays silent), for a removal once libflatpak has stopped it. An installation without its repository is not
// opened (libflatpak would make one): it lists nothing. GIO loads no module and files go through its local VFS only, so
// no module starts a daemon (gvfsd) on the session bus or makes a folder in the home.

#include "Common/TreeRemoval.h"
#include "Common/WriteAll.h"

#include <flatpak.h>
#include <glib-unix.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The signal that ended the run, 0 while none came.
std::atomic<int> terminatedBy{0};

// Work that the run left behind on threads of its own (a remote that never answered): the
// process then ends without running the destructors of what those threads may still use.
std::atomic<bool> leftRunning{false};

// Ends the process by `signal` as its default action does, so that whoever started it sees
// that signal as the end.
[[noreturn]] void endBy(int signal)
{
    struct sigaction action
    { };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

// The scratch folder of the run (SystemCache), removed once, by the run's end or by a signal.
std::mutex scratchMutex;
std::function<void()> removeScratch; // guarded by scratchMutex; empty when there is none

// Removes the scratch folder and ends by `signal`; the folder's lock stays held, so the run's
// own end cannot come between.
[[noreturn]] void endNow(int signal)
{
    scratchMutex.lock();
    if (removeScratch)
        std::exchange(removeScratch, {})();
    endBy(signal);
}

// Watches SIGTERM, SIGINT and SIGHUP (GLib's signal sources, on a thread of its own, so what
// runs there is ordinary code, not a signal handler) from its construction to its destruction:
// the first one cancels `cancellable`, which every libflatpak call of the run is given, and
// with `atOnce` removes the scratch folder and ends the process by that signal right there.
class Termination
{
public:
    explicit Termination(bool atOnce)
        : m_atOnce(atOnce), m_context(g_main_context_new()), m_cancellable(g_cancellable_new())
    {
        for (Watch &watch : m_watches) {
            watch.termination = this;
            watch.source = g_unix_signal_source_new(watch.signal);
            g_source_set_callback(watch.source, &Termination::received, &watch, nullptr);
            g_source_attach(watch.source, m_context);
        }
        m_thread = std::thread([this] {
            while (!m_stopping.load())
                g_main_context_iteration(m_context, TRUE);
        });
    }
    ~Termination()
    {
        m_stopping.store(true);
        g_main_context_wakeup(m_context);
        m_thread.join();
        for (Watch &watch : m_watches) {
            g_source_destroy(watch.source);
            g_source_unref(watch.source);
        }
        g_object_unref(m_cancellable);
        g_main_context_unref(m_context);
    }
    Termination(const Termination &) = delete;
    Termination &operator=(const Termination &) = delete;

    GCancellable *cancellable() const { return m_cancellable; }

private:
    struct Watch
    {
        int signal;
        Termination *termination = nullptr;
        GSource *source = nullptr;
    };
    static gboolean received(gpointer data)
    {
        const auto *watch = static_cast<const Watch *>(data);
        int none = 0;
        terminatedBy.compare_exchange_strong(none, watch->signal);
        g_cancellable_cancel(watch->termination->m_cancellable);
        if (watch->termination->m_atOnce)
            endNow(terminatedBy.load());
        return G_SOURCE_CONTINUE;
    }

    const bool m_atOnce;
    GMainContext *m_context;
    GCancellable *m_cancellable;
    Watch m_watches[3] = {{SIGTERM}, {SIGINT}, {SIGHUP}};
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

QString text(const char *value)
{
    return value ? QString::fromUtf8(value) : QString();
}

int answer(const QJsonObject &object, int status)
{
    if (terminatedBy.load() != 0)
        return status; // a cancelled run has nothing to say
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    return ::writeAll(STDOUT_FILENO, bytes.constData(), std::size_t(bytes.size())) ? status : 3;
}

QJsonObject errorObject(const GError *error)
{
    return {{QStringLiteral("domain"), text(g_quark_to_string(error->domain))},
            {QStringLiteral("code"), error->code},
            {QStringLiteral("message"), text(error->message)}};
}

int failure(const GError *error, const QJsonObject &operation = {})
{
    QJsonObject object = errorObject(error);
    if (!operation.isEmpty())
        object.insert(QStringLiteral("operation"), operation);
    return answer({{QStringLiteral("error"), object}}, 1);
}

// The folder libflatpak keeps the installation in, as it finds it: FLATPAK_USER_DIR when not
// empty, else GLib's user data folder (XDG_DATA_HOME, else ~/.local/share) with "flatpak";
// FLATPAK_SYSTEM_DIR when set, else the system folder of Debian's build.
std::string installationFolder(const char *name)
{
    if (std::strcmp(name, "user") == 0) {
        const char *folder = g_getenv("FLATPAK_USER_DIR");
        if (folder && *folder)
            return folder;
        return std::string(g_get_user_data_dir()) + "/flatpak";
    }
    const char *folder = g_getenv("FLATPAK_SYSTEM_DIR");
    return folder ? folder : "/var/lib/flatpak";
}

// Opening an installation whose repository is missing makes it (for the user's, with the folders
// above it and ".changed"; for the system's through the system helper): such an installation
// holds nothing, and a read never writes, so it is not opened.
bool exists(const char *name)
{
    return g_file_test((installationFolder(name) + "/repo").c_str(), G_FILE_TEST_EXISTS);
}

// GLib's user cache folder, worked out as GLib does it, without fixing GLib's own answer.
std::string userCacheFolder()
{
    const char *folder = g_getenv("XDG_CACHE_HOME");
    if (folder && *folder)
        return folder;
    return std::string(g_get_home_dir()) + "/.cache";
}

// A scratch cache folder: "corvane-flatpak-" and g_dir_make_tmp's six letters or digits, in the
// temporary folder.
constexpr char scratchPrefix[] = "corvane-flatpak-";

bool isScratchName(const char *name)
{
    const std::size_t prefix = sizeof scratchPrefix - 1;
    if (std::strncmp(name, scratchPrefix, prefix) != 0 || std::strlen(name) != prefix + 6)
        return false;
    for (const char *c = name + prefix; *c; ++c) {
        if (!g_ascii_isalnum(*c))
            return false;
    }
    return true;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the folder `name` of `parentFd` by descriptor, never following a link, as long as it is
// still the folder `seen`.
void removeFolder(int parentFd, const std::string &parent, const std::string &name, const struct stat &seen)
{
    TreeRemoval::Options options;
    options.continueOnError = true;
    options.stayOnFileSystem = true;
    TreeRemoval::removeEntry(parentFd, name, seen, parent + '/' + name, options);
}

// For a user other than root, libflatpak gives the system installation a cache in the user's
// cache folder ("flatpak/system-cache") and makes it, on a read as on a removal, refused or not
// (FLATPAK_SYSTEM_CACHE_DIR does not move it). Where it is missing the run gets a scratch cache
// folder in the temporary folder instead (XDG_CACHE_HOME), removed at the end. The run holds an
// exclusive lock (flock) on the folder while it lives, so that a run killed before its end
// (SIGKILL) leaves one that the next run of the user can tell from a live run's.
class SystemCache
{
public:
    SystemCache()
    {
        if (::getuid() == 0 || !exists("system")
            || g_file_test((userCacheFolder() + "/flatpak/system-cache").c_str(), G_FILE_TEST_EXISTS))
            return;
        // Between its making and its lock another run may find the folder unheld and remove it:
        // then it is no longer the one the name gives, and another is made.
        for (int attempt = 0; attempt < 3 && m_lock < 0; ++attempt) {
            char *made = g_dir_make_tmp((std::string(scratchPrefix) + "XXXXXX").c_str(), nullptr);
            if (!made)
                return;
            const std::string path = made;
            g_free(made);
            const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            struct stat held
            { };
            struct stat named
            { };
            if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0
                && ::lstat(path.c_str(), &named) == 0 && sameFile(held, named)) {
                m_lock = fd;
                m_scratch = path;
                m_held = held;
            } else if (fd >= 0) {
                ::close(fd);
            }
        }
        if (m_lock < 0)
            return;
        g_setenv("XDG_CACHE_HOME", m_scratch.c_str(), TRUE);
        const std::lock_guard<std::mutex> lock(scratchMutex);
        removeScratch = [this] { remove(); };
    }
    ~SystemCache()
    {
        if (m_lock < 0)
            return;
        const std::lock_guard<std::mutex> lock(scratchMutex);
        if (removeScratch)
            std::exchange(removeScratch, {})();
    }
    SystemCache(const SystemCache &) = delete;
    SystemCache &operator=(const SystemCache &) = delete;

private:
    void remove() const
    {
        char *parent = g_path_get_dirname(m_scratch.c_str());
        char *name = g_path_get_basename(m_scratch.c_str());
        const int parentFd = ::open(parent, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (parentFd >= 0) {
            removeFolder(parentFd, parent, name, m_held);
            ::close(parentFd);
        }
        g_free(name);
        g_free(parent);
        ::close(m_lock);
    }

    std::string m_scratch;
    int m_lock = -1;
    struct stat m_held
    { };
};

// The scratch cache folders of this user in the temporary folder that no live run holds: what
// runs killed before their end left. Links and folders of other users stay.
void removeStaleScratchFolders()
{
    if (::getuid() == 0)
        return;
    const std::string temporary = g_get_tmp_dir();
    const int temporaryFd = ::open(temporary.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (temporaryFd < 0)
        return;
    std::vector<std::string> names;
    if (DIR *listing = ::fdopendir(::fcntl(temporaryFd, F_DUPFD_CLOEXEC, 0))) {
        while (const dirent *entry = ::readdir(listing)) {
            if (isScratchName(entry->d_name))
                names.emplace_back(entry->d_name);
        }
        ::closedir(listing);
    }
    for (const std::string &name : names) {
        struct stat seen
        { };
        if (::fstatat(temporaryFd, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(seen.st_mode)
            || seen.st_uid != ::getuid())
            continue;
        const int fd = ::openat(temporaryFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened
        { };
        if (::fstat(fd, &opened) == 0 && sameFile(opened, seen) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            removeFolder(temporaryFd, temporary, name, opened);
        ::close(fd);
    }
    ::close(temporaryFd);
}

FlatpakInstallation *installation(const char *name, GCancellable *cancellable, GError **error)
{
    if (std::strcmp(name, "user") == 0)
        return flatpak_installation_new_user(cancellable, error);
    if (std::strcmp(name, "system") == 0)
        return flatpak_installation_new_system(cancellable, error);
    return nullptr;
}

int list(GCancellable *cancellable)
{
    const SystemCache cache;
    QJsonArray apps;
    QJsonArray unreadable;
    for (const char *name : {"user", "system"}) {
        if (!exists(name))
            continue;
        GError *error = nullptr;
        FlatpakInstallation *found = installation(name, cancellable, &error);
        GPtrArray *refs =
            found ? flatpak_installation_list_installed_refs_by_kind(found, FLATPAK_REF_KIND_APP, cancellable, &error)
                  : nullptr;
        if (!refs) {
            unreadable.append(QJsonObject{{QStringLiteral("installation"), QString::fromLatin1(name)},
                                          {QStringLiteral("message"), error ? text(error->message) : QString()}});
            g_clear_error(&error);
            g_clear_object(&found);
            continue;
        }
        for (guint i = 0; i < refs->len; ++i) {
            auto *ref = FLATPAK_INSTALLED_REF(g_ptr_array_index(refs, i));
            apps.append(QJsonObject{
                {QStringLiteral("installation"), QString::fromLatin1(name)},
                {QStringLiteral("id"), text(flatpak_ref_get_name(FLATPAK_REF(ref)))},
                {QStringLiteral("arch"), text(flatpak_ref_get_arch(FLATPAK_REF(ref)))},
                {QStringLiteral("branch"), text(flatpak_ref_get_branch(FLATPAK_REF(ref)))},
                {QStringLiteral("name"), text(flatpak_installed_ref_get_appdata_name(ref))},
                {QStringLiteral("version"), text(flatpak_installed_ref_get_appdata_version(ref))},
                // Sizes stay far below 2^53, where a JSON number is still exact.
                {QStringLiteral("bytes"), double(flatpak_installed_ref_get_installed_size(ref))},
                {QStringLiteral("deploy"), text(flatpak_installed_ref_get_deploy_dir(ref))},
            });
        }
        g_ptr_array_unref(refs);
        g_object_unref(found);
    }
    return answer({{QStringLiteral("apps"), apps}, {QStringLiteral("unreadable"), unreadable}}, 0);
}

// ---- updates

// How long `updates` waits for the remotes unless told otherwise: for their answers, and then
// for the look at what an update would do.
constexpr int defaultAnswerSeconds = 15;

using Clock = std::chrono::steady_clock;

// Work on a detached thread of its own, with its one result: the caller waits for it until a
// deadline and may leave it running (a remote that never answers keeps libflatpak's download
// waiting for minutes, whatever the cancellable says).
template <typename Result>
class Detached
{
public:
    template <typename Work>
    explicit Detached(Work work) : m_state(std::make_shared<State>())
    {
        std::thread([state = m_state, work = std::move(work)]() mutable {
            Result result = work();
            const std::lock_guard<std::mutex> lock(state->mutex);
            state->result = std::move(result);
            state->changed.notify_all();
        }).detach();
    }

    // The result once the work ended by `deadline`; nothing while it still runs, and then it
    // is left running.
    std::optional<Result> waitUntil(Clock::time_point deadline)
    {
        std::unique_lock<std::mutex> lock(m_state->mutex);
        m_state->changed.wait_until(lock, deadline, [&] { return m_state->result.has_value(); });
        if (!m_state->result)
            leftRunning.store(true);
        return m_state->result;
    }

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable changed;
        std::optional<Result> result;
    };
    std::shared_ptr<State> m_state;
};

// A GError's words as the answer carries them; an empty object for none.
struct ErrorWords
{
    std::string domain;
    int code = 0;
    std::string message;

    static ErrorWords of(const GError *error)
    {
        if (!error)
            return {};
        return {g_quark_to_string(error->domain), error->code, error->message ? error->message : ""};
    }
    QJsonObject json() const
    {
        return {{QStringLiteral("domain"), QString::fromStdString(domain)},
                {QStringLiteral("code"), code},
                {QStringLiteral("message"), QString::fromStdString(message)}};
    }
};

// One remote that installed refs came from.
struct Origin
{
    std::string name;
    std::string url;
};

// The remotes the installed refs came from, each once, in the order of the refs. A remote that
// is gone or disabled is not asked: libflatpak's own update passes over its refs.
std::vector<Origin> originsOf(FlatpakInstallation *found, GPtrArray *installed, GCancellable *cancellable)
{
    std::vector<Origin> origins;
    std::vector<std::string> seen;
    for (guint i = 0; i < installed->len; ++i) {
        const char *origin = flatpak_installed_ref_get_origin(FLATPAK_INSTALLED_REF(g_ptr_array_index(installed, i)));
        if (!origin || std::find(seen.cbegin(), seen.cend(), origin) != seen.cend())
            continue;
        seen.emplace_back(origin);
        FlatpakRemote *remote = flatpak_installation_get_remote_by_name(found, origin, cancellable, nullptr);
        if (!remote)
            continue;
        if (!flatpak_remote_get_disabled(remote)) {
            char *url = flatpak_remote_get_url(remote);
            origins.push_back({origin, url ? url : ""});
            g_free(url);
        }
        g_object_unref(remote);
    }
    return origins;
}

// Asks `remote` of the installation `name` for its refs, as `flatpak remote-ls REMOTE` does:
// its summary, fetched anew. Nothing when it answered, else libflatpak's error.
std::optional<ErrorWords> ask(const std::string &name, const std::string &remote, GCancellable *cancellable)
{
    GError *error = nullptr;
    FlatpakInstallation *own = installation(name.c_str(), cancellable, &error);
    GPtrArray *refs =
        own ? flatpak_installation_list_remote_refs_sync_full(own, remote.c_str(), FLATPAK_QUERY_FLAGS_NONE,
                                                              cancellable, &error)
            : nullptr;
    std::optional<ErrorWords> failed;
    if (refs)
        g_ptr_array_unref(refs);
    else
        failed = error ? ErrorWords::of(error) : ErrorWords{"", 0, "no answer"};
    g_clear_error(&error);
    g_clear_object(&own);
    return failed;
}

// An installed app ref that an update would change.
struct Waiting
{
    std::string remote;
    std::string id;
    std::string arch;
    std::string branch;
};

// What a transaction would do, looked at before it asks for anything and then stopped.
struct Look
{
    std::vector<std::pair<std::string, std::vector<std::string>>> operations; // ref, the refs it serves
    std::vector<std::string> rebased;
};

gboolean lookAtOperations(FlatpakTransaction *transaction, gpointer data)
{
    auto *look = static_cast<Look *>(data);
    GList *operations = flatpak_transaction_get_operations(transaction);
    for (GList *l = operations; l; l = l->next) {
        auto *operation = FLATPAK_TRANSACTION_OPERATION(l->data);
        // An update may leave a runtime unused: its removal is no update.
        if (flatpak_transaction_operation_get_operation_type(operation) == FLATPAK_TRANSACTION_OPERATION_UNINSTALL)
            continue;
        std::vector<std::string> serves;
        if (GPtrArray *related = flatpak_transaction_operation_get_related_to_ops(operation)) {
            for (guint i = 0; i < related->len; ++i)
                serves.emplace_back(flatpak_transaction_operation_get_ref(
                    FLATPAK_TRANSACTION_OPERATION(g_ptr_array_index(related, i))));
        }
        look->operations.emplace_back(flatpak_transaction_operation_get_ref(operation), std::move(serves));
    }
    g_list_free_full(operations, g_object_unref);
    return FALSE; // stopped: only what it would do counts
}

gboolean lookAtRebase(FlatpakTransaction *, const char *remote, const char *ref, const char *, const char *rebasedTo,
                      const char **, gpointer data)
{
    if (remote && rebasedTo)
        static_cast<Look *>(data)->rebased.emplace_back(ref);
    return TRUE;
}

// The installed app refs of `installed` whose remote is in `answered` that an update would
// change, as flatpak_installation_list_installed_refs_for_update finds them (an update waiting in
// the remote, a missing runtime or related ref, an end of life with a rebase), asking only those
// remotes; libflatpak's error when it could not tell.
using WaitingOrError = std::pair<std::vector<Waiting>, std::optional<ErrorWords>>;

WaitingOrError waitingUpdates(FlatpakInstallation *found, GPtrArray *installed,
                              const std::vector<std::string> &answered, GCancellable *cancellable)
{
    std::vector<std::pair<std::string, FlatpakInstalledRef *>> byRef;
    for (guint i = 0; i < installed->len; ++i) {
        auto *ref = FLATPAK_INSTALLED_REF(g_ptr_array_index(installed, i));
        const char *origin = flatpak_installed_ref_get_origin(ref);
        if (origin && std::find(answered.cbegin(), answered.cend(), origin) != answered.cend())
            byRef.emplace_back(flatpak_ref_format_ref_cached(FLATPAK_REF(ref)), ref);
    }
    if (byRef.empty())
        return {};
    GError *error = nullptr;
    FlatpakTransaction *transaction = flatpak_transaction_new_for_installation(found, cancellable, &error);
    if (!transaction) {
        const ErrorWords words = ErrorWords::of(error);
        g_clear_error(&error);
        return {{}, words};
    }
    // As the command line's transactions, and libflatpak's own look for updates.
    flatpak_transaction_add_default_dependency_sources(transaction);
    for (const auto &[text, ref] : byRef) {
        if (flatpak_transaction_add_update(transaction, text.c_str(), nullptr, nullptr, &error))
            continue;
        if (!g_error_matches(error, FLATPAK_ERROR, FLATPAK_ERROR_REMOTE_NOT_FOUND)) {
            const ErrorWords words = ErrorWords::of(error);
            g_clear_error(&error);
            g_object_unref(transaction);
            return {{}, words};
        }
        g_clear_error(&error);
    }
    Look look;
    g_signal_connect(transaction, "ready-pre-auth", G_CALLBACK(lookAtOperations), &look);
    g_signal_connect(transaction, "end-of-lifed-with-rebase", G_CALLBACK(lookAtRebase), &look);
    const bool ran = flatpak_transaction_run(transaction, cancellable, &error);
    g_object_unref(transaction);
    // An update with nothing to do ends without a look; a look ends in FLATPAK_ERROR_ABORTED.
    if (!ran && !g_error_matches(error, FLATPAK_ERROR, FLATPAK_ERROR_ABORTED)) {
        const ErrorWords words = ErrorWords::of(error);
        g_clear_error(&error);
        return {{}, words};
    }
    g_clear_error(&error);

    std::vector<std::string> affected;
    const auto add = [&](const std::string &ref) {
        const bool installedHere =
            std::any_of(byRef.cbegin(), byRef.cend(), [&](const auto &r) { return r.first == ref; });
        if (installedHere && std::find(affected.cbegin(), affected.cend(), ref) == affected.cend())
            affected.push_back(ref);
        return installedHere;
    };
    for (const auto &[ref, serves] : look.operations) {
        // An operation on a ref not installed (a missing runtime or related ref) is for the
        // installed refs it serves.
        if (!add(ref)) {
            for (const std::string &served : serves)
                add(served);
        }
    }
    for (const std::string &ref : look.rebased)
        add(ref);
    std::sort(affected.begin(), affected.end());

    std::vector<Waiting> waiting;
    for (const std::string &text : affected) {
        const auto found = std::find_if(byRef.cbegin(), byRef.cend(), [&](const auto &r) { return r.first == text; });
        FlatpakRef *ref = FLATPAK_REF(found->second);
        if (flatpak_ref_get_kind(ref) != FLATPAK_REF_KIND_APP)
            continue;
        waiting.push_back({flatpak_installed_ref_get_origin(found->second), flatpak_ref_get_name(ref),
                           flatpak_ref_get_arch(ref), flatpak_ref_get_branch(ref)});
    }
    return {waiting, std::nullopt};
}

// Asks every remote the installed refs came from, all at once, each on its own installation
// object; names those that failed or did not answer within `seconds`, and looks at what an
// update would do for the refs of the others.
int updates(int seconds, GCancellable *cancellable)
{
    const SystemCache cache;
    struct Opened
    {
        const char *name;
        FlatpakInstallation *found;
        GPtrArray *installed;
        std::vector<Origin> origins;
    };
    std::vector<Opened> opened;
    QJsonArray refs;
    QJsonArray unreadable;
    QJsonArray unreachable;
    const auto failedToRead = [&](const char *name, const QString &message) {
        unreadable.append(QJsonObject{{QStringLiteral("installation"), QString::fromLatin1(name)},
                                      {QStringLiteral("message"), message}});
    };
    for (const char *name : {"user", "system"}) {
        if (!exists(name))
            continue;
        GError *error = nullptr;
        FlatpakInstallation *found = installation(name, cancellable, &error);
        GPtrArray *installed = found ? flatpak_installation_list_installed_refs(found, cancellable, &error) : nullptr;
        if (!installed) {
            failedToRead(name, error ? text(error->message) : QString());
            g_clear_error(&error);
            g_clear_object(&found);
            continue;
        }
        opened.push_back({name, found, installed, originsOf(found, installed, cancellable)});
    }

    const auto waitFor = [seconds] { return Clock::now() + std::chrono::seconds(seconds); };
    std::vector<std::vector<Detached<std::optional<ErrorWords>>>> asked;
    for (const Opened &each : opened) {
        auto &forInstallation = asked.emplace_back();
        for (const Origin &origin : each.origins)
            forInstallation.emplace_back(
                [name = std::string(each.name), remote = origin.name, cancellable = g_object_ref(cancellable)] {
                    auto answer = ask(name, remote, cancellable);
                    g_object_unref(cancellable);
                    return answer;
                });
    }
    const Clock::time_point answersBy = waitFor();
    const ErrorWords timedOut{g_quark_to_string(G_IO_ERROR), G_IO_ERROR_TIMED_OUT,
                              "no answer within " + std::to_string(seconds) + " s"};
    for (std::size_t i = 0; i < opened.size(); ++i) {
        Opened &each = opened[i];
        std::vector<std::string> answered;
        for (std::size_t j = 0; j < each.origins.size(); ++j) {
            const std::optional<std::optional<ErrorWords>> outcome = asked[i][j].waitUntil(answersBy);
            if (outcome && !*outcome) {
                answered.push_back(each.origins[j].name);
                continue;
            }
            unreachable.append(QJsonObject{
                {QStringLiteral("installation"), QString::fromLatin1(each.name)},
                {QStringLiteral("remote"), QString::fromStdString(each.origins[j].name)},
                {QStringLiteral("url"), QString::fromStdString(each.origins[j].url)},
                {QStringLiteral("answered"), outcome.has_value()},
                {QStringLiteral("seconds"), seconds},
                {QStringLiteral("error"), (outcome ? **outcome : timedOut).json()},
            });
        }
        // The look runs on a thread of its own too: for a missing runtime it may still ask a
        // remote that did not answer. The installation is left to it then.
        Detached<WaitingOrError> look(
            [found = each.found, installed = each.installed, answered, cancellable = g_object_ref(cancellable)] {
                WaitingOrError waiting = waitingUpdates(found, installed, answered, cancellable);
                g_object_unref(cancellable);
                return waiting;
            });
        const std::optional<WaitingOrError> looked = look.waitUntil(waitFor());
        if (!looked) {
            failedToRead(each.name, QString::fromStdString(timedOut.message));
            continue;
        }
        g_ptr_array_unref(each.installed);
        g_object_unref(each.found);
        if (looked->second) {
            failedToRead(each.name, QString::fromStdString(looked->second->message));
            continue;
        }
        for (const Waiting &ref : looked->first)
            refs.append(QJsonObject{{QStringLiteral("installation"), QString::fromLatin1(each.name)},
                                    {QStringLiteral("remote"), QString::fromStdString(ref.remote)},
                                    {QStringLiteral("id"), QString::fromStdString(ref.id)},
                                    {QStringLiteral("arch"), QString::fromStdString(ref.arch)},
                                    {QStringLiteral("branch"), QString::fromStdString(ref.branch)}});
    }
    return answer({{QStringLiteral("updates"), refs},
                   {QStringLiteral("unreadable"), unreadable},
                   {QStringLiteral("unreachable"), unreachable}},
                  0);
}

// The installation whose app folder holds the folder the instance runs its app from
// (original-app-path when it was run from another one); "" for neither.
QString instanceInstallation(FlatpakInstance *instance)
{
    GKeyFile *info = flatpak_instance_get_info(instance);
    if (!info)
        return {};
    char *path = g_key_file_get_string(info, "Instance", "original-app-path", nullptr);
    if (!path)
        path = g_key_file_get_string(info, "Instance", "app-path", nullptr);
    g_key_file_unref(info);
    QString found;
    for (const char *name : {"user", "system"}) {
        const std::string folder = installationFolder(name);
        char *real = ::realpath(folder.c_str(), nullptr);
        for (const std::string &apps : {folder + "/app/", real ? std::string(real) + "/app/" : std::string()}) {
            if (path && !apps.empty() && g_str_has_prefix(path, apps.c_str()))
                found = QString::fromLatin1(name);
        }
        std::free(real);
        if (!found.isEmpty())
            break;
    }
    g_free(path);
    return found;
}

int running()
{
    QJsonArray refs;
    // Without XDG_RUNTIME_DIR GLib takes the user cache folder for it and makes that: where it
    // is missing, no instance runs.
    const char *runtime = g_getenv("XDG_RUNTIME_DIR");
    if ((!runtime || !*runtime) && !g_file_test(userCacheFolder().c_str(), G_FILE_TEST_EXISTS))
        return answer({{QStringLiteral("running"), refs}}, 0);
    GPtrArray *instances = flatpak_instance_get_all();
    for (guint i = 0; instances && i < instances->len; ++i) {
        auto *instance = FLATPAK_INSTANCE(g_ptr_array_index(instances, i));
        // As `flatpak ps` lists them: an instance whose monitor is gone may still run its app.
        if (!flatpak_instance_get_app(instance))
            continue;
        refs.append(QJsonObject{{QStringLiteral("installation"), instanceInstallation(instance)},
                                {QStringLiteral("id"), text(flatpak_instance_get_app(instance))},
                                {QStringLiteral("arch"), text(flatpak_instance_get_arch(instance))},
                                {QStringLiteral("branch"), text(flatpak_instance_get_branch(instance))}});
    }
    if (instances)
        g_ptr_array_unref(instances);
    return answer({{QStringLiteral("running"), refs}}, 0);
}

gboolean keepOperationError(FlatpakTransaction *, FlatpakTransactionOperation *, GError *error, gint,
                            gpointer user_data)
{
    auto *operation = static_cast<QJsonObject *>(user_data);
    if (operation->isEmpty())
        *operation = errorObject(error);
    return FALSE; // stop: one ref, nothing to go on with
}

int uninstall(const char *name, const char *ref, GCancellable *cancellable)
{
    GError *error = nullptr;
    if (!exists(name)) {
        // What libflatpak says of a ref its installation lacks.
        g_set_error(&error, FLATPAK_ERROR, FLATPAK_ERROR_NOT_INSTALLED, "%s not installed",
                    std::strncmp(ref, "app/", 4) == 0 ? ref + 4 : ref);
        const int status = failure(error);
        g_error_free(error);
        return status;
    }
    std::optional<SystemCache> cache;
    if (std::strcmp(name, "system") == 0)
        cache.emplace();
    FlatpakInstallation *target = installation(name, cancellable, &error);
    if (!target)
        return error ? failure(error) : 2;
    FlatpakTransaction *transaction = flatpak_transaction_new_for_installation(target, cancellable, &error);
    g_object_unref(target);
    if (!transaction)
        return failure(error);
    QJsonObject operation;
    g_signal_connect(transaction, "operation-error", G_CALLBACK(keepOperationError), &operation);
    if (!flatpak_transaction_add_uninstall(transaction, ref, &error)
        || !flatpak_transaction_run(transaction, cancellable, &error)) {
        const int status = failure(error, operation);
        g_error_free(error);
        g_object_unref(transaction);
        return status;
    }
    g_object_unref(transaction);
    return answer({{QStringLiteral("removed"), true}}, 0);
}

int run(int argc, char **argv, GCancellable *cancellable)
{
    if (argc == 2 && std::strcmp(argv[1], "list") == 0)
        return list(cancellable);
    if (argc == 2 && std::strcmp(argv[1], "running") == 0)
        return running();
    if (argc >= 2 && argc <= 3 && std::strcmp(argv[1], "updates") == 0) {
        int seconds = defaultAnswerSeconds;
        if (argc == 3) {
            char *end = nullptr;
            errno = 0;
            const long given = std::strtol(argv[2], &end, 10);
            if (errno != 0 || end == argv[2] || *end != '\0' || given < 1 || given > 3600)
                return 2;
            seconds = int(given);
        }
        return updates(seconds, cancellable);
    }
    if (argc == 4 && std::strcmp(argv[1], "uninstall") == 0
        && (std::strcmp(argv[2], "user") == 0 || std::strcmp(argv[2], "system") == 0))
        return uninstall(argv[2], argv[3], cancellable);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    // Before any use of GIO: GIO would load its modules, gvfs's among them where it is installed,
    // and gvfs's module asks for the runtime folder to find the session bus, which without
    // XDG_RUNTIME_DIR makes the home's cache folder; gvfs's VFS would start gvfsd on the session
    // bus, which makes its folders there. The helper needs no module.
    g_setenv("GIO_MODULE_DIR", "", TRUE);
    g_unsetenv("GIO_EXTRA_MODULES");
    g_setenv("GIO_USE_VFS", "local", TRUE);
    g_setenv("GIO_USE_VOLUME_MONITOR", "unix", TRUE);
    int status = 0;
    {
        // A removal ends once libflatpak has stopped it; a read at once.
        const Termination termination(argc < 2 || std::strcmp(argv[1], "uninstall") != 0);
        removeStaleScratchFolders();
        status = run(argc, argv, termination.cancellable());
    }
    if (const int signal = terminatedBy.load())
        endBy(signal);
    if (leftRunning.load())
        ::_exit(status);
    return status;
}
