#pragma once

// The privileged daemon's test build as a child process, listening at `socketPath` through an
// inherited socket and serving this test program as its installed client, on `home`'s Trash,
// with `pkcheck` as its polkit.

#include <memory>
#include <string>

class ChildDaemon;

class SablewickProcess
{
public:
    SablewickProcess(const std::string &socketPath, const std::string &home, const std::string &applications,
                     const std::string &pkcheck);
    ~SablewickProcess();
    SablewickProcess(const SablewickProcess &) = delete;
    SablewickProcess &operator=(const SablewickProcess &) = delete;

    bool isListening() const { return m_listening >= 0; }

private:
    int m_listening = -1;
    std::unique_ptr<ChildDaemon> m_child;
};
