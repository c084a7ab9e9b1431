#pragma once

// The layout of a machine with /home on a partition of its own, for tests: a home with an empty
// Trash ("<home>/.local/share/Trash/files") in a new folder of /dev/shm (a file system apart from
// the one that holds "/"), beside an application folder on the file system that holds "/". The
// folder goes with the object. Plain C++ and POSIX.

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

class HomeOnItsOwnDisk
{
public:
    // `besides`: the folder the test's applications lie in.
    explicit HomeOnItsOwnDisk(const std::string &besides)
    {
        struct stat root
        { };
        struct stat here
        { };
        struct stat shm
        { };
        if (::stat("/", &root) != 0 || ::stat(besides.c_str(), &here) != 0 || here.st_dev != root.st_dev) {
            m_problem = "the temporary folder is not on the file system that holds /, so no application here is";
            return;
        }
        std::string folder = "/dev/shm/corvane-home-XXXXXX";
        if (::stat("/dev/shm", &shm) != 0 || shm.st_dev == root.st_dev || ::access("/dev/shm", W_OK) != 0
            || !::mkdtemp(folder.data())) {
            m_problem = "no writable /dev/shm of its own to hold a home on another file system";
            return;
        }
        m_folder = folder;
        std::error_code error;
        std::filesystem::create_directories(home() + "/.local/share/Trash/files", error);
        if (error)
            m_problem = "cannot make a home in " + m_folder + ": " + error.message();
    }
    ~HomeOnItsOwnDisk()
    {
        std::error_code ignored;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ignored);
    }
    HomeOnItsOwnDisk(const HomeOnItsOwnDisk &) = delete;
    HomeOnItsOwnDisk &operator=(const HomeOnItsOwnDisk &) = delete;

    // Why the layout cannot be made here; empty when it stands.
    const std::string &problem() const { return m_problem; }
    std::string home() const { return m_folder + "/home"; }

private:
    std::string m_folder;
    std::string m_problem;
};
