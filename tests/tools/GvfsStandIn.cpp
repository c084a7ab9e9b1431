// A stand-in for gvfs's GIO module (gvfs 1.50.3 on Debian 12), loaded from GIO's module folder
// (GIO_MODULE_DIR) or through GIO_EXTRA_MODULES: a VFS of the same priority (10, above GIO's local
// one), so that GIO takes it unless told to use the local VFS. It does to the files what the real
// one did. Loaded (GIO loads every VFS module once a program asks for any VFS, the local one
// too), it looks for a session bus, and without DBUS_SESSION_BUS_ADDRESS for the socket "bus" in
// GLib's runtime folder, which makes the user's cache folder where XDG_RUNTIME_DIR is unset (with
// the real module, as root: mkdir("$HOME/.cache", 0700), then stat("$HOME/.cache/bus")); without
// a bus it registers nothing. Taken as the VFS with a session bus (its client starts gvfsd there),
// the folders "gvfs" and "gvfsd" appear in gvfsd's runtime folder, which is the user's cache
// folder without XDG_RUNTIME_DIR. Files themselves are the local VFS's.

#include <gio/gio.h>
#include <glib/gstdio.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

struct StandInVfs
{
    GVfs parent;
};
struct StandInVfsClass
{
    GVfsClass parent;
};

GType standInVfsType = 0;

gboolean isActive(GVfs *)
{
    return TRUE;
}

GFile *fileForPath(GVfs *, const char *path)
{
    return g_vfs_get_file_for_path(g_vfs_get_local(), path);
}

GFile *fileForUri(GVfs *, const char *uri)
{
    return g_vfs_get_file_for_uri(g_vfs_get_local(), uri);
}

const gchar *const *supportedSchemes(GVfs *)
{
    return g_vfs_get_supported_uri_schemes(g_vfs_get_local());
}

GFile *parseName(GVfs *, const char *name)
{
    return g_vfs_parse_name(g_vfs_get_local(), name);
}

void classInit(gpointer klass, gpointer)
{
    auto *vfs = static_cast<GVfsClass *>(klass);
    vfs->is_active = isActive;
    vfs->get_file_for_path = fileForPath;
    vfs->get_file_for_uri = fileForUri;
    vfs->get_supported_uri_schemes = supportedSchemes;
    vfs->parse_name = parseName;
}

// The session's environment, as the program started: what gvfsd, started by the session bus,
// shares with it (not what the program set for itself since).
std::string sessionVariable(const char *name)
{
    gchar *environ = nullptr;
    gsize length = 0;
    if (!g_file_get_contents("/proc/self/environ", &environ, &length, nullptr))
        return {};
    const std::string all(environ, length);
    g_free(environ);
    const std::string key = std::string(name) + '=';
    for (std::size_t at = 0; at < all.size();) {
        const std::size_t end = all.find('\0', at);
        const std::string entry = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (entry.rfind(key, 0) == 0)
            return entry.substr(key.size());
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return {};
}

void instanceInit(GTypeInstance *, gpointer)
{
    GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
        return;
    g_object_unref(bus);
    // gvfsd's runtime folder: XDG_RUNTIME_DIR, else the cache folder (GLib's fallback).
    std::string runtime = sessionVariable("XDG_RUNTIME_DIR");
    if (runtime.empty())
        runtime = sessionVariable("XDG_CACHE_HOME");
    if (runtime.empty())
        runtime = sessionVariable("HOME") + "/.cache";
    for (const char *folder : {"/gvfs", "/gvfsd"})
        g_mkdir_with_parents((runtime + folder).c_str(), 0700);
}

// gvfs's own test for a session bus, as its module makes it on loading.
bool haveSessionBus()
{
    if (g_getenv("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    gchar *bus = g_build_filename(g_get_user_runtime_dir(), "bus", nullptr);
    GStatBuf info;
    const bool found = g_stat(bus, &info) == 0 && info.st_uid == geteuid() && S_ISSOCK(info.st_mode);
    g_free(bus);
    return found;
}

} // namespace

extern "C" {

G_MODULE_EXPORT void g_io_module_load(GIOModule *module)
{
    if (!haveSessionBus())
        return;
    const GTypeInfo info = {sizeof(StandInVfsClass), nullptr, nullptr,      classInit, nullptr, nullptr,
                            sizeof(StandInVfs),      0,       instanceInit, nullptr};
    standInVfsType =
        g_type_module_register_type(G_TYPE_MODULE(module), G_TYPE_VFS, "CorvaneGvfsStandIn", &info, GTypeFlags(0));
    g_io_extension_point_implement(G_VFS_EXTENSION_POINT_NAME, standInVfsType, "gvfs", 10);
}

G_MODULE_EXPORT void g_io_module_unload(GIOModule *) { }

G_MODULE_EXPORT char **g_io_module_query()
{
    char *points[] = {const_cast<char *>(G_VFS_EXTENSION_POINT_NAME), nullptr};
    return g_strdupv(points);
}
}
