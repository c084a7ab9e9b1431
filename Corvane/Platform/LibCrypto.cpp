/*
 * Keeps one process-wide table of libcrypto functions; get() and errorString() both reach it
 * through library(), so the first call of either opens the library.
 */
#include "Platform/LibCrypto.h"

namespace {

LazyFunctions<LibCrypto> &library()
{
    static LazyFunctions<LibCrypto> functions(LibCrypto::soname, &LibCrypto::resolve);
    return functions;
}

} // namespace

const LibCrypto *LibCrypto::get()
{
    return library().get();
}

QString LibCrypto::errorString()
{
    return library().errorString();
}

void LibCrypto::resolve(LazyLibrary::Resolver &resolve, LibCrypto &functions)
{
    // A member added to the table needs a line here too: without one it stays null while get()
    // still hands the table out.
    LAZY_LIBRARY_RESOLVE(resolve, functions, EVP_MD_fetch);
    LAZY_LIBRARY_RESOLVE(resolve, functions, EVP_sha256);
    LAZY_LIBRARY_RESOLVE(resolve, functions, EVP_MD_CTX_new);
    LAZY_LIBRARY_RESOLVE(resolve, functions, EVP_MD_CTX_free);
    LAZY_LIBRARY_RESOLVE(resolve, functions, EVP_MD_CTX_copy_ex);
    LAZY_LIBRARY_RESOLVE(resolve, functions, EVP_DigestInit_ex2);
    LAZY_LIBRARY_RESOLVE(resolve, functions, EVP_DigestUpdate);
    LAZY_LIBRARY_RESOLVE(resolve, functions, EVP_DigestFinal_ex);
}
