/*
 * Supplies process tests with scratch folders, executable scripts, whole-file reading and writing,
 * scoped environment variables and a search for child processes. The search lists /proc and parses
 * each process's stat file through the same folder and file helpers that tests can call directly.
 * Failures mostly show in the return value, but a scratch folder that cannot be made throws.
 */
#include "ProcessFixtures.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

ScratchFolder::ScratchFolder()
{
    const char *root = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp replaces the six X characters in place, so
    // afterwards the pattern is the real path.
    std::string pattern = std::string(root && *root ? root : "/tmp") + "/corvane-process-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed for " + pattern);
    m_path = pattern;
}

ScratchFolder::~ScratchFolder()
{
    // The overload taking an error code reports failure without throwing a filesystem error out of
    // the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string ScratchFolder::folder(const std::string &name) const
{
    const std::string path = file(name);
    ::mkdir(path.c_str(), 0755);
    return path;
}

std::string ScratchFolder::script(const std::string &name, const std::string &body) const
{
    const std::string path = file(name);
    writeWholeFile(path, "#!/bin/sh\n" + body + "\n", 0755);
    return path;
}

std::vector<int> childrenNamed(const std::string &namePrefix, int parent)
{
    std::vector<int> children;
    const int self = parent >= 0 ? parent : int(::getpid());
    for (const std::string &entry : folderEntries("/proc")) {
        if (entry.empty() || entry.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // A process may exit between the listing and this read, so a missing file is skipped.
        const auto text = readWholeFile("/proc/" + entry + "/stat");
        if (!text)
            continue;
        // "PID (comm) STATE PPID ..."; the name may hold spaces and parentheses.
        const size_t open = text->find('(');
        // Searching for the last parenthesis keeps odd names whole: in "42 (a) b) S 7" the name is
        // "a) b", and the parent read after it is 7.
        const size_t close = text->rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open)
            continue;
        std::istringstream rest(text->substr(close + 1));
        std::string state;
        int parentOf = 0;
        // The length test stops a prefix from matching beyond the name: "ab)" would otherwise
        // match the text of "(ab) S".
        if (rest >> state >> parentOf && parentOf == self && text->compare(open + 1, namePrefix.size(), namePrefix) == 0
            && close - open - 1 >= namePrefix.size())
            children.push_back(std::stoi(entry));
    }
    return children;
}

std::vector<std::string> folderEntries(const std::string &path)
{
    std::vector<std::string> names;
    DIR *dir = ::opendir(path.c_str());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    // readdir promises no order, so sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> readWholeFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream content;
    // Reading to the end rather than by file size matters for /proc files, which report a size of
    // zero. An empty file gives an empty string, not nullopt.
    content << in.rdbuf();
    return content.str();
}

bool writeWholeFile(const std::string &path, const std::string &content, unsigned mode)
{
    {
        // The inner block closes the file before the function returns; Linux refuses to execute a
        // script or program still open for writing.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out << content;
        if (!out)
            return false;
    }
    // The umask limits the mode a new file gets, and an existing file keeps its old one, so the
    // mode is set explicitly.
    return ::chmod(path.c_str(), static_cast<mode_t>(mode)) == 0;
}

ScopedEnvironmentVariable::ScopedEnvironmentVariable(const char *name, const std::optional<std::string> &value)
    : m_name(name)
{
    // The value is copied at once, because the setenv or unsetenv below may invalidate the
    // pointer.
    if (const char *previous = std::getenv(name))
        m_previous = previous;
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable()
{
    if (m_previous)
        ::setenv(m_name.c_str(), m_previous->c_str(), 1);
    else
        ::unsetenv(m_name.c_str());
}
