#pragma once

// A file that not even root may remove while it is marked immutable (chattr +i), for removals
// that must fail part way. The file is held open, so the mark comes off again when the object
// goes wherever the file was moved meanwhile.

#include <fcntl.h>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

class ImmutableFile
{
public:
    // False from `marked()` where the file system or the process cannot set the mark (not
    // root, no CAP_LINUX_IMMUTABLE, a file system without it).
    explicit ImmutableFile(const std::string &path) : m_fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC))
    {
        m_marked = setMark(true);
    }
    ~ImmutableFile()
    {
        if (m_marked)
            (void)setMark(false);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ImmutableFile(const ImmutableFile &) = delete;
    ImmutableFile &operator=(const ImmutableFile &) = delete;

    bool marked() const { return m_marked; }

private:
    bool setMark(bool on)
    {
        int flags = 0;
        if (m_fd < 0 || ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) != 0)
            return false;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        return ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags) == 0;
    }

    int m_fd = -1;
    bool m_marked = false;
};
