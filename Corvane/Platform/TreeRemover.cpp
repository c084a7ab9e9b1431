#include "Platform/TreeRemover.h"

#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace TreeRemover {

namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// One folder on the way down: its descriptor (-1 while let go), identity and what is left
// of its listing.
struct Folder
{
    int fd = -1;
    struct stat identity{};
    QByteArray name;
    QString path;
    bool listed = false;
    bool incomplete = false; // something inside stays
    std::vector<QByteArray> children;
    size_t next = 0;
};

class Walk
{
public:
    Walk(int parentFd, const Options &options) : m_parentFd(parentFd), m_options(options) {}
    ~Walk()
    {
        for (Folder &folder : m_stack)
            closeFolder(folder);
    }
    Walk(const Walk &) = delete;
    Walk &operator=(const Walk &) = delete;

    Result run(const QByteArray &name, const struct stat &seen, const QString &path)
    {
        if (!S_ISDIR(seen.st_mode)) {
            if (::unlinkat(m_parentFd, name.constData(), 0) == 0)
                removedOne();
            else
                fail(Failure::Kind::failed, errno, path);
            return std::move(m_result);
        }
        if (!descend(m_parentFd, name, seen, path))
            return std::move(m_result);
        while (!m_stack.empty() && !m_stopped)
            step();
        return std::move(m_result);
    }

private:
    void step()
    {
        Folder &folder = m_stack.back();
        if (!folder.listed) {
            list(folder);
            return;
        }
        if (folder.next < folder.children.size()) {
            if (m_options.cancel && m_options.cancel->isCancelled()) {
                fail(Failure::Kind::cancelled, ECANCELED, folder.path);
                m_stopped = true;
                return;
            }
            const QByteArray child = folder.children[folder.next++];
            removeChild(folder.fd, child, folder.path + QLatin1Char('/') + QFile::decodeName(child));
            return;
        }
        ascend();
    }

    // Removes a file or link at once; opens a folder and goes down into it.
    void removeChild(int fd, const QByteArray &name, const QString &path)
    {
        struct stat seen{};
        if (::fstatat(fd, name.constData(), &seen, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                fail(Failure::Kind::failed, errno, path);
            return;
        }
        if (S_ISDIR(seen.st_mode)) {
            descend(fd, name, seen, path);
            return;
        }
        if (::unlinkat(fd, name.constData(), 0) == 0)
            removedOne();
        else if (errno != ENOENT)
            fail(Failure::Kind::failed, errno, path);
    }

    // Opens the folder `name` below `fd`, which must be the one `seen` describes, and puts
    // it on the stack.
    bool descend(int fd, const QByteArray &name, const struct stat &seen, const QString &path)
    {
        const int opened = ::openat(fd, name.constData(), folderFlags);
        if (opened < 0) {
            const int error = errno;
            fail(error == ELOOP || error == ENOTDIR ? Failure::Kind::changed : Failure::Kind::failed, error, path);
            return false;
        }
        struct stat now{};
        if (::fstat(opened, &now) != 0 || !sameFile(now, seen)) {
            ::close(opened);
            fail(Failure::Kind::changed, ESTALE, path);
            return false;
        }
        letGoOfOneIfNeeded();
        Folder folder;
        folder.fd = opened;
        folder.identity = now;
        folder.name = name;
        folder.path = path;
        m_stack.push_back(std::move(folder));
        ++m_open;
        return true;
    }

    // Makes room for one more folder by letting go of the highest one still open; one
    // descriptor stays spare for a listing or for opening a parent again.
    void letGoOfOneIfNeeded()
    {
        if (m_open < maximumOpenFolders - 1)
            return;
        for (Folder &folder : m_stack) {
            if (folder.fd >= 0) {
                closeFolder(folder);
                return;
            }
        }
    }

    void closeFolder(Folder &folder)
    {
        if (folder.fd >= 0) {
            ::close(folder.fd);
            folder.fd = -1;
            --m_open;
        }
    }

    void list(Folder &folder)
    {
        folder.listed = true;
        if (folder.identity.st_uid == ::geteuid() && (folder.identity.st_mode & S_IRWXU) != S_IRWXU)
            ::fchmod(folder.fd, (folder.identity.st_mode | S_IRWXU) & 07777);
        // Its own descriptor for reading, so the folder's stays usable.
        const int listFd = ::openat(folder.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR *dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
        if (!dir) {
            fail(Failure::Kind::failed, errno, folder.path);
            if (listFd >= 0)
                ::close(listFd);
            return;
        }
        errno = 0;
        while (const dirent *entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                folder.children.push_back(name);
            errno = 0;
        }
        const int error = errno;
        ::closedir(dir);
        if (error != 0)
            fail(Failure::Kind::failed, error, folder.path);
    }

    // Everything inside the top folder is dealt with: removes it from its parent.
    void ascend()
    {
        Folder done = std::move(m_stack.back());
        m_stack.pop_back();
        const int parentFd = m_stack.empty() ? m_parentFd : reachParent(done);
        closeFolder(done);
        if (parentFd < 0)
            return;
        if (done.incomplete)
            return;
        if (::unlinkat(parentFd, done.name.constData(), AT_REMOVEDIR) == 0)
            removedOne();
        else
            fail(Failure::Kind::failed, errno, done.path);
    }

    // The descriptor of the folder now on top of the stack, opened again through ".." of
    // its child when it was let go; -1 (and the walk stops) when ".." is another folder.
    int reachParent(const Folder &child)
    {
        Folder &parent = m_stack.back();
        if (parent.fd >= 0)
            return parent.fd;
        const int opened = ::openat(child.fd, "..", folderFlags);
        struct stat now{};
        if (opened < 0 || ::fstat(opened, &now) != 0 || !sameFile(now, parent.identity)) {
            const int error = opened < 0 ? errno : ESTALE;
            if (opened >= 0)
                ::close(opened);
            fail(Failure::Kind::changed, error, parent.path);
            m_stopped = true;
            return -1;
        }
        ++m_open; // the child's goes next
        parent.fd = opened;
        return opened;
    }

    void removedOne()
    {
        ++m_result.removedCount;
        if (m_options.removed)
            m_options.removed(m_result.removedCount);
    }

    void fail(Failure::Kind kind, int error, const QString &path)
    {
        m_result.failures.push_back({kind, error, path});
        for (Folder &folder : m_stack)
            folder.incomplete = true;
        if (!m_options.continueOnError)
            m_stopped = true;
    }

    const int m_parentFd;
    const Options &m_options;
    std::vector<Folder> m_stack;
    int m_open = 0;
    bool m_stopped = false;
    Result m_result;
};

} // namespace

Result removeEntry(int parentFd, const QByteArray &name, const QString &path, const Options &options)
{
    struct stat seen{};
    if (::fstatat(parentFd, name.constData(), &seen, AT_SYMLINK_NOFOLLOW) != 0)
        return Result{0, {{Failure::Kind::failed, errno, path}}};
    return removeEntry(parentFd, name, seen, path, options);
}

Result removeEntry(int parentFd, const QByteArray &name, const struct stat &seen, const QString &path,
                   const Options &options)
{
    Walk walk(parentFd, options);
    return walk.run(name, seen, path);
}

} // namespace TreeRemover
