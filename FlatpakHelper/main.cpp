// corvane-flatpak: Flatpak through libflatpak, for the uninstaller. The application starts it
// through its process runner, so libflatpak and what it loads stay out of the application.
//
//   corvane-flatpak list                        installed apps of the user and system installations
//   corvane-flatpak running                     the running instances' refs
//   corvane-flatpak updates                     the installed app refs with an update in their remote
//   corvane-flatpak uninstall user|system REF   removes REF ("app/ID/ARCH/BRANCH") in one transaction,
//                                               interaction left on so that polkit asks the agent
//
// Standard output is one compact JSON object (text fields are JSON strings, so no field can carry
// a separator):
//   list       {"apps":[{"installation":I,"id":S,"arch":S,"branch":S,"name":S,"version":S,
//                        "bytes":N,"deploy":S}],"unreadable":[{"installation":I,"message":S}]}
//   running    {"running":[{"installation":I,"id":S,"arch":S,"branch":S}]}, I "" when the app runs
//              from a folder of neither installation
//   updates    {"updates":[{"installation":I,"id":S,"arch":S,"branch":S}],"unreadable":[…]}
//   uninstall  {"removed":true}
//   failure    {"error":{"domain":S,"code":N,"message":S,"operation":{"domain":S,"code":N,"message":S}}}
//              "operation" is the error flatpak reported for the ref itself (the run then ends
//              with FLATPAK_ERROR_ABORTED).
// Exit 0 with the answer, 1 with a failure, 2 for wrong arguments. An installation without its
// repository is not opened (libflatpak would make one): it lists nothing. GIO loads no module and
// files go through its local VFS only, so no module starts a daemon (gvfsd) on the session bus or
// makes a folder in the home.

#include "Common/WriteAll.h"

#include <flatpak.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <ftw.h>
#include <unistd.h>

namespace {

QString text(const char *value)
{
    return value ? QString::fromUtf8(value) : QString();
}

int answer(const QJsonObject &object, int status)
{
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

// For a user other than root, libflatpak gives the system installation a cache in the user's
// cache folder ("flatpak/system-cache") and makes it, on a read as on a removal, refused or not
// (FLATPAK_SYSTEM_CACHE_DIR does not move it). Where it is missing the run gets a scratch cache
// folder in the temporary folder instead (XDG_CACHE_HOME), removed at the end.
class SystemCache
{
public:
    SystemCache()
    {
        if (::getuid() == 0 || !exists("system")
            || g_file_test((userCacheFolder() + "/flatpak/system-cache").c_str(), G_FILE_TEST_EXISTS))
            return;
        char *scratch = g_dir_make_tmp("corvane-flatpak-XXXXXX", nullptr);
        if (!scratch)
            return;
        m_scratch = scratch;
        g_free(scratch);
        g_setenv("XDG_CACHE_HOME", m_scratch.c_str(), TRUE);
    }
    ~SystemCache()
    {
        if (!m_scratch.empty())
            ::nftw(
                m_scratch.c_str(),
                [](const char *path, const struct stat *, int, struct FTW *) { return ::remove(path); }, 16,
                FTW_DEPTH | FTW_PHYS);
    }
    SystemCache(const SystemCache &) = delete;
    SystemCache &operator=(const SystemCache &) = delete;

private:
    std::string m_scratch;
};

FlatpakInstallation *installation(const char *name, GError **error)
{
    if (std::strcmp(name, "user") == 0)
        return flatpak_installation_new_user(nullptr, error);
    if (std::strcmp(name, "system") == 0)
        return flatpak_installation_new_system(nullptr, error);
    return nullptr;
}

int list()
{
    const SystemCache cache;
    QJsonArray apps;
    QJsonArray unreadable;
    for (const char *name : {"user", "system"}) {
        if (!exists(name))
            continue;
        GError *error = nullptr;
        FlatpakInstallation *found = installation(name, &error);
        GPtrArray *refs =
            found ? flatpak_installation_list_installed_refs_by_kind(found, FLATPAK_REF_KIND_APP, nullptr, &error)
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

// Asks the remotes (network): what flatpak_installation_list_installed_refs_for_update finds.
int updates()
{
    const SystemCache cache;
    QJsonArray refs;
    QJsonArray unreadable;
    for (const char *name : {"user", "system"}) {
        if (!exists(name))
            continue;
        GError *error = nullptr;
        FlatpakInstallation *found = installation(name, &error);
        GPtrArray *waiting =
            found ? flatpak_installation_list_installed_refs_for_update(found, nullptr, &error) : nullptr;
        if (!waiting) {
            unreadable.append(QJsonObject{{QStringLiteral("installation"), QString::fromLatin1(name)},
                                          {QStringLiteral("message"), error ? text(error->message) : QString()}});
            g_clear_error(&error);
            g_clear_object(&found);
            continue;
        }
        for (guint i = 0; i < waiting->len; ++i) {
            auto *ref = FLATPAK_REF(g_ptr_array_index(waiting, i));
            if (flatpak_ref_get_kind(ref) != FLATPAK_REF_KIND_APP)
                continue;
            refs.append(QJsonObject{{QStringLiteral("installation"), QString::fromLatin1(name)},
                                    {QStringLiteral("id"), text(flatpak_ref_get_name(ref))},
                                    {QStringLiteral("arch"), text(flatpak_ref_get_arch(ref))},
                                    {QStringLiteral("branch"), text(flatpak_ref_get_branch(ref))}});
        }
        g_ptr_array_unref(waiting);
        g_object_unref(found);
    }
    return answer({{QStringLiteral("updates"), refs}, {QStringLiteral("unreadable"), unreadable}}, 0);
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

int uninstall(const char *name, const char *ref)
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
    FlatpakInstallation *target = installation(name, &error);
    if (!target)
        return error ? failure(error) : 2;
    FlatpakTransaction *transaction = flatpak_transaction_new_for_installation(target, nullptr, &error);
    g_object_unref(target);
    if (!transaction)
        return failure(error);
    QJsonObject operation;
    g_signal_connect(transaction, "operation-error", G_CALLBACK(keepOperationError), &operation);
    if (!flatpak_transaction_add_uninstall(transaction, ref, &error)
        || !flatpak_transaction_run(transaction, nullptr, &error)) {
        const int status = failure(error, operation);
        g_error_free(error);
        g_object_unref(transaction);
        return status;
    }
    g_object_unref(transaction);
    return answer({{QStringLiteral("removed"), true}}, 0);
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
    if (argc == 2 && std::strcmp(argv[1], "list") == 0)
        return list();
    if (argc == 2 && std::strcmp(argv[1], "running") == 0)
        return running();
    if (argc == 2 && std::strcmp(argv[1], "updates") == 0)
        return updates();
    if (argc == 4 && std::strcmp(argv[1], "uninstall") == 0
        && (std::strcmp(argv[2], "user") == 0 || std::strcmp(argv[2], "system") == 0))
        return uninstall(argv[2], argv[3]);
    return 2;
}
