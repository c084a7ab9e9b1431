#pragma once

// A stranger's flood of connections: threads of this process that connect to a daemon's socket
// and close again at once, as fast as they can, until the flood is stopped. Each connection
// is made without blocking, so a full queue holds no thread. Plain C++ and POSIX.

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

class ConnectionFlood
{
public:
    ConnectionFlood(const std::string &socketPath, int threads)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (socketPath.size() >= sizeof address.sun_path)
            return;
        std::strcpy(address.sun_path, socketPath.c_str());
        for (int i = 0; i < threads; ++i) {
            m_threads.emplace_back([this, address] {
                while (!m_stopped) {
                    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
                    if (fd < 0)
                        continue;
                    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
                        ++m_connected;
                    ::close(fd);
                }
            });
        }
    }
    ~ConnectionFlood() { stop(); }
    ConnectionFlood(const ConnectionFlood &) = delete;
    ConnectionFlood &operator=(const ConnectionFlood &) = delete;

    void stop()
    {
        m_stopped = true;
        for (std::thread &thread : m_threads) {
            if (thread.joinable())
                thread.join();
        }
    }

    // The connections the socket has queued so far.
    uint64_t connected() const { return m_connected; }

private:
    std::atomic<bool> m_stopped{false};
    std::atomic<uint64_t> m_connected{0};
    std::vector<std::thread> m_threads;
};
