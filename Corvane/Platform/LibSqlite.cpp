/*
 * Serves SQLite's C functions from a single table per process, filled through resolve() on the
 * first get() or errorString() and shared by later calls.
 */
#include "Platform/LibSqlite.h"

namespace {

LazyFunctions<LibSqlite> &library()
{
    static LazyFunctions<LibSqlite> functions(LibSqlite::soname, &LibSqlite::resolve);
    return functions;
}

} // namespace

const LibSqlite *LibSqlite::get()
{
    return library().get();
}

QString LibSqlite::errorString()
{
    return library().errorString();
}

void LibSqlite::resolve(LazyLibrary::Resolver &resolve, LibSqlite &functions)
{
    // One name the library lacks makes get() return nullptr for the whole table, so add here just
    // functions that its callers need.
    LAZY_LIBRARY_RESOLVE(resolve, functions, sqlite3_open_v2);
    LAZY_LIBRARY_RESOLVE(resolve, functions, sqlite3_prepare_v2);
    LAZY_LIBRARY_RESOLVE(resolve, functions, sqlite3_step);
    LAZY_LIBRARY_RESOLVE(resolve, functions, sqlite3_column_count);
    LAZY_LIBRARY_RESOLVE(resolve, functions, sqlite3_column_text);
    LAZY_LIBRARY_RESOLVE(resolve, functions, sqlite3_column_bytes);
    LAZY_LIBRARY_RESOLVE(resolve, functions, sqlite3_finalize);
    LAZY_LIBRARY_RESOLVE(resolve, functions, sqlite3_close);
}
