#pragma once

#include <optional>
#include <string>
#include <vector>

// A fresh folder under $TMPDIR (else /tmp), removed with its contents at the end.
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    const std::string &path() const { return m_path; }
    std::string file(const std::string &name) const { return m_path + "/" + name; }
    // Makes `name` (and returns its path) as a folder inside this one.
    std::string folder(const std::string &name) const;
    // Writes an executable /bin/sh script and returns its path.
    std::string script(const std::string &name, const std::string &body) const;

private:
    std::string m_path;
};

// The children of this process (or of `parent`) whose command name (as /proc/PID/stat gives
// it, at most 15 characters) begins with `namePrefix`.
std::vector<int> childrenNamed(const std::string &namePrefix, int parent = -1);

// Names of the entries in a folder, sorted; empty when it cannot be read.
std::vector<std::string> folderEntries(const std::string &path);
std::optional<std::string> readWholeFile(const std::string &path);
bool writeWholeFile(const std::string &path, const std::string &content, unsigned mode = 0644);

// Sets (or, with nullopt, unsets) an environment variable for the object's lifetime.
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable(const char *name, const std::optional<std::string> &value);
    ~ScopedEnvironmentVariable();
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable &) = delete;
    ScopedEnvironmentVariable &operator=(const ScopedEnvironmentVariable &) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_previous;
};

// Runs `attempt(limit)` with a time limit of `first` seconds, doubled (up to `upper`) while
// `tooSoon(result)` says the limit ended before the child got where the test needs it: a
// loaded machine may start a child late. Answers the last result.
template <typename Attempt, typename TooSoon>
auto withGrowingTimeLimit(double first, Attempt attempt, TooSoon tooSoon, double upper = 10)
{
    double limit = first;
    auto result = attempt(limit);
    while (tooSoon(result) && limit * 2 <= upper) {
        limit *= 2;
        result = attempt(limit);
    }
    return result;
}
