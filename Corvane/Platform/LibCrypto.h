#pragma once

#include "Platform/LazyLibrary.h"

#include <QString>

#include <openssl/evp.h>

// The functions of OpenSSL's libcrypto that the SHA-256 digests call, from libcrypto.so.3
// opened on first use (LazyLibrary).
struct LibCrypto
{
    decltype(&::EVP_MD_fetch) EVP_MD_fetch;
    decltype(&::EVP_sha256) EVP_sha256;
    decltype(&::EVP_MD_CTX_new) EVP_MD_CTX_new;
    decltype(&::EVP_MD_CTX_free) EVP_MD_CTX_free;
    decltype(&::EVP_MD_CTX_copy_ex) EVP_MD_CTX_copy_ex;
    decltype(&::EVP_DigestInit_ex2) EVP_DigestInit_ex2;
    decltype(&::EVP_DigestUpdate) EVP_DigestUpdate;
    decltype(&::EVP_DigestFinal_ex) EVP_DigestFinal_ex;

    static constexpr char soname[] = "libcrypto.so.3";

    // The table; nullptr when the library or one of the functions is missing. The first call
    // opens the library; any thread.
    static const LibCrypto *get();
    // Why get() gives nullptr.
    static QString errorString();
    // Fills every member from an open library.
    static void resolve(LazyLibrary::Resolver &resolve, LibCrypto &functions);
};
