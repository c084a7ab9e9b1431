#include "Platform/LazyLibrary.h"

#include <dlfcn.h>

void *LazyLibrary::Resolver::address(const char *name)
{
    void *const found = ::dlsym(m_handle, name);
    if (!found) {
        if (!m_missing.isEmpty())
            m_missing += QLatin1String(", ");
        m_missing += QLatin1String(name);
    }
    return found;
}

void *LazyLibrary::open()
{
    // Bound at once, so that a function the library lacks shows now rather than at its call;
    // local, so that its symbols resolve nothing else.
    void *const handle = ::dlopen(m_soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *const reason = ::dlerror();
        m_error = QLatin1String("cannot load ") + QLatin1String(m_soname) + QLatin1String(": ")
                  + (reason ? QString::fromLocal8Bit(reason) : QStringLiteral("unknown error"));
    }
    return handle;
}

void LazyLibrary::finish(void *handle, const Resolver &resolver)
{
    m_usable = resolver.m_missing.isEmpty();
    if (m_usable)
        return;
    m_error = QLatin1String(m_soname) + QLatin1String(" lacks ") + resolver.m_missing;
    ::dlclose(handle);
}
