#include "RunFolder.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

std::string errorText(int errorNumber)
{
    return std::generic_category().message(errorNumber);
}

ProcessRunError makeError(ProcessRunError::Kind kind, int errorNumber, const std::string &what)
{
    return ProcessRunError{kind, errorNumber, what + ": " + errorText(errorNumber)};
}

} // namespace

std::string newUuidText()
{
    unsigned char bytes[16];
    size_t filled = 0;
    while (filled < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (n > 0)
            filled += static_cast<size_t>(n);
        else if (n < 0 && errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                  bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

std::variant<RunFolder, ProcessRunError> RunFolder::create(const std::string &root, const std::string &name)
{
    std::string path = root;
    if (path.empty() || path.back() != '/')
        path += '/';
    path += name;
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return makeError(ProcessRunError::Kind::folderCreation, EINVAL, "Could not create the folder " + path);

    // mkdir fails on anything that already exists, so the folder is always our own.
    if (::mkdir(path.c_str(), 0700) != 0)
        return makeError(ProcessRunError::Kind::folderCreation, errno, "Could not create the folder " + path);
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        const int error = errno;
        ::rmdir(path.c_str());
        return makeError(ProcessRunError::Kind::folderCreation, error, "Could not open the folder " + path);
    }
    // A restrictive umask must not leave the folder unusable for its owner.
    ::fchmod(descriptor, 0700);
    return RunFolder(std::move(path), descriptor);
}

RunFolder::RunFolder(std::string path, int descriptor) : m_path(std::move(path)), m_descriptor(descriptor) { }

RunFolder::RunFolder(RunFolder &&other) noexcept
    : m_path(std::move(other.m_path)), m_descriptor(other.m_descriptor), m_files(std::move(other.m_files))
{
    other.m_descriptor = -1;
    other.m_path.clear();
    other.m_files.clear();
}

RunFolder::~RunFolder()
{
    if (m_descriptor < 0)
        return;
    for (const std::string &file : m_files)
        ::unlinkat(m_descriptor, file.c_str(), 0);
    ::close(m_descriptor);
    ::rmdir(m_path.c_str());
}

std::variant<int, ProcessRunError> RunFolder::createFile(const std::string &name)
{
    int descriptor = ::openat(m_descriptor, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return makeError(ProcessRunError::Kind::fileCreation, errno, "Could not create " + m_path + "/" + name);
    m_files.push_back(name);
    // Keep clear of the standard descriptors so that handing them to the child as its
    // output can never overwrite one another.
    if (descriptor <= STDERR_FILENO) {
        const int moved = ::fcntl(descriptor, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        const int error = errno;
        ::close(descriptor);
        if (moved < 0)
            return makeError(ProcessRunError::Kind::fileOpen, error, "Could not open " + m_path + "/" + name);
        descriptor = moved;
    }
    return descriptor;
}
