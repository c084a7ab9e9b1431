#pragma once

// The private folder of one process run: made fresh with mode 0700 (never an existing
// folder), held open by descriptor, its files created inside it through that
// descriptor, and removed with its files when the object goes.

#include "ProcessRunner.h"

#include <string>
#include <variant>
#include <vector>

class RunFolder
{
public:
    // Makes `root`/`name`; fails with `folderCreation` when it exists or cannot be made.
    static std::variant<RunFolder, ProcessRunError> create(const std::string &root, const std::string &name);

    RunFolder(RunFolder &&other) noexcept;
    RunFolder &operator=(RunFolder &&) = delete;
    RunFolder(const RunFolder &) = delete;
    RunFolder &operator=(const RunFolder &) = delete;
    ~RunFolder();

    const std::string &path() const { return m_path; }

    // A new empty file opened for reading and writing (close-on-exec, never a link or
    // an existing file). The descriptor is the caller's; it is never 0, 1 or 2.
    std::variant<int, ProcessRunError> createFile(const std::string &name);

private:
    RunFolder(std::string path, int descriptor);

    std::string m_path;
    int m_descriptor = -1;
    std::vector<std::string> m_files;
};

// A fresh random (version 4) UUID in its upper-case text form.
std::string newUuidText();
