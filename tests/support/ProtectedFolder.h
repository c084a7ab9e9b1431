#pragma once

// Folders that the peer checks trust (isOwnedAndProtected), wherever the checkout lies: a
// checkout under /tmp sits below a world-writable folder, so tests that name their own
// program as a trusted client run it from a copy in a folder of their own. Plain C++ and
// POSIX, for the engine's and the daemons' tests alike.

#include "Common/PeerCredentials.h"
#include "support/TestRerun.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace ProtectedFolder {

using TestRerun::selfExecutable;

// A new folder (mode 0755) that isOwnedAndProtected accepts for this user, made under the first
// of the runtime folder, /run (for root) and the home folder that qualifies; empty when none
// does.
inline std::string make(const std::string &prefix)
{
    std::string bases[3];
    if (const char *runtime = std::getenv("XDG_RUNTIME_DIR"))
        bases[0] = runtime;
    // Root's home is closed to others; /run lets a test's child running as nobody in.
    if (::geteuid() == 0)
        bases[1] = "/run";
    if (const char *home = std::getenv("HOME"))
        bases[2] = home;
    for (const std::string &base : bases) {
        if (base.empty() || !isOwnedAndProtected(base, ::geteuid()))
            continue;
        std::string pattern = base + "/" + prefix + "-XXXXXX";
        if (::mkdtemp(pattern.data()) && ::chmod(pattern.c_str(), 0755) == 0)
            return pattern;
    }
    return {};
}

// Removes a folder made by make() with everything in it.
inline void remove(const std::string &folder)
{
    std::error_code ignored;
    if (!folder.empty())
        std::filesystem::remove_all(folder, ignored);
}

// A copy of this program in a folder made by make(), which it passes the check from, when
// this program does not lie in a protected place: `folder` is removed at the end.
class ProtectedCopy
{
public:
    ProtectedCopy()
    {
        const std::string self = selfExecutable();
        if (self.empty() || isOwnedAndProtected(self, ::geteuid()))
            return;
        m_folder = make("test-program");
        if (m_folder.empty())
            return;
        const std::string copy = m_folder + "/" + std::filesystem::path(self).filename().string();
        struct stat info
        { };
        std::error_code error;
        // A link costs nothing, but only a file of this user's own passes the check.
        bool placed = false;
        if (::stat(self.c_str(), &info) == 0 && info.st_uid == ::geteuid()) {
            std::filesystem::create_hard_link(self, copy, error);
            placed = !error;
        }
        if (!placed) {
            error.clear();
            placed = std::filesystem::copy_file(self, copy, error);
        }
        // The copy passes the check, so it runs the tests itself rather than copying again.
        if (placed && ::chmod(copy.c_str(), 0755) == 0 && isOwnedAndProtected(copy, ::geteuid()))
            m_program = copy;
    }
    ~ProtectedCopy() { remove(m_folder); }
    ProtectedCopy(const ProtectedCopy &) = delete;
    ProtectedCopy &operator=(const ProtectedCopy &) = delete;

    // Empty when this program lies in a protected place, or no copy could be made.
    const std::string &program() const { return m_program; }
    const std::string &folder() const { return m_folder; }

private:
    std::string m_folder;
    std::string m_program;
};

// When this program does not lie in a protected place, runs it again with the same arguments
// and environment from a protected copy, which runs what this run would have run, and answers
// its exit status (128 + signal when killed); nothing when it already lies in one, or no copy
// can be made (the tests that need it then say so).
inline std::optional<int> rerunFromProtectedCopy(char **argv)
{
    const ProtectedCopy copy;
    if (copy.program().empty())
        return std::nullopt;
    std::vector<std::string> arguments;
    for (char **argument = argv; *argument; ++argument)
        arguments.emplace_back(*argument);
    std::vector<std::string> environment;
    for (char **entry = environ; *entry; ++entry)
        environment.emplace_back(*entry);
    return TestRerun::runChild(copy.program(), arguments, environment);
}

// The same for the one test `test` ("Suite.Name"): it must run in the copy, sharding or not.
inline std::optional<int> rerunTestFromProtectedCopy(const std::string &test)
{
    const ProtectedCopy copy;
    if (copy.program().empty())
        return std::nullopt;
    return TestRerun::runOneTest(copy.program(), test, copy.folder(), TestRerun::environmentForOneTest());
}

} // namespace ProtectedFolder
