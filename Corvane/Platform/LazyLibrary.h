#pragma once

#include <QString>

#include <mutex>
#include <type_traits>

// A shared library opened by its soname on first use instead of by the loader at every start
// (which maps, relocates and initialises it before main), with the functions a feature needs
// resolved together into a table of typed pointers. A table declares its members with the
// library header's own types (`decltype(&::name) name;`), so the compiler still checks every
// call; only the link goes.
//
// Thread-safe: the first use, from any number of threads at once, opens the library and fills
// the table once; later uses read the finished table without a lock or a lookup. A table that
// lacks any of its functions is unusable as a whole. A library that opened stays loaded until
// the process ends.
class LazyLibrary
{
public:
    // Looks up one table's functions in the open library, noting the names it lacks.
    class Resolver
    {
    public:
        template <typename Function>
        void operator()(Function *&function, const char *name)
        {
            static_assert(std::is_function_v<Function>, "a table holds function pointers");
            function = reinterpret_cast<Function *>(address(name));
        }

    private:
        friend class LazyLibrary;
        explicit Resolver(void *handle) : m_handle(handle) { }
        void *address(const char *name);

        void *m_handle;
        QString m_missing; // comma-separated
    };

    explicit LazyLibrary(const char *soname) : m_soname(soname) { }
    LazyLibrary(const LazyLibrary &) = delete;
    LazyLibrary &operator=(const LazyLibrary &) = delete;

    // The first call opens the library and calls `fill(resolver)`; every call answers whether
    // the library opened and had every function that `fill` asked for.
    template <typename Fill>
    bool load(Fill &&fill)
    {
        std::call_once(m_once, [this, &fill] {
            void *const handle = open();
            if (!handle)
                return;
            Resolver resolver(handle);
            fill(resolver);
            finish(handle, resolver);
        });
        return m_usable;
    }

    // Why load() answered false: the loader's text, or the functions the library lacks. Read
    // only after a call of load() on this thread.
    const QString &errorString() const { return m_error; }

private:
    void *open();
    void finish(void *handle, const Resolver &resolver);

    const char *m_soname;
    std::once_flag m_once;
    bool m_usable = false;
    QString m_error;
};

// The table `Functions` of one library, filled on first use by `fill`, which names every member
// (LAZY_LIBRARY_RESOLVE).
template <typename Functions>
class LazyFunctions
{
public:
    using Fill = void (*)(LazyLibrary::Resolver &resolve, Functions &functions);

    LazyFunctions(const char *soname, Fill fill) : m_library(soname), m_fill(fill) { }

    // The table; nullptr when the library or one of its functions is missing.
    const Functions *get()
    {
        const bool usable = m_library.load([this](LazyLibrary::Resolver &resolve) { m_fill(resolve, m_functions); });
        return usable ? &m_functions : nullptr;
    }

    // Why get() gives nullptr; empty when it gives the table.
    QString errorString()
    {
        get();
        return m_library.errorString();
    }

private:
    LazyLibrary m_library;
    Fill m_fill;
    Functions m_functions{};
};

// Fills the member of a table that is named like the library's function.
#define LAZY_LIBRARY_RESOLVE(resolve, table, function) resolve((table).function, #function)
