#pragma once

#include "Platform/LazyLibrary.h"

#include <QString>

#include <sqlite3.h>

// The functions of SQLite's C library that the read-only browser queries call, from
// libsqlite3.so.0 opened on first use (LazyLibrary).
struct LibSqlite
{
    decltype(&::sqlite3_open_v2) sqlite3_open_v2;
    decltype(&::sqlite3_prepare_v2) sqlite3_prepare_v2;
    decltype(&::sqlite3_step) sqlite3_step;
    decltype(&::sqlite3_column_count) sqlite3_column_count;
    decltype(&::sqlite3_column_text) sqlite3_column_text;
    decltype(&::sqlite3_column_bytes) sqlite3_column_bytes;
    decltype(&::sqlite3_finalize) sqlite3_finalize;
    decltype(&::sqlite3_close) sqlite3_close;

    static constexpr char soname[] = "libsqlite3.so.0";

    // The table; nullptr when the library or one of the functions is missing. The first call
    // opens the library; any thread.
    static const LibSqlite *get();
    // Why get() gives nullptr.
    static QString errorString();
    // Fills every member from an open library.
    static void resolve(LazyLibrary::Resolver &resolve, LibSqlite &functions);
};
