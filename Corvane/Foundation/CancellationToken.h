#pragma once

#include <atomic>
#include <memory>

// A stop flag shared by whoever starts a long job and the job itself. The job polls it
// between units of work; once set it stays set, and a new run gets a new token.
class CancellationToken
{
public:
    CancellationToken() = default;
    CancellationToken(const CancellationToken &) = delete;
    CancellationToken &operator=(const CancellationToken &) = delete;

    static std::shared_ptr<CancellationToken> make() { return std::make_shared<CancellationToken>(); }

    // Safe from any thread; calling it again changes nothing.
    void cancel();
    bool isCancelled() const;

private:
    std::atomic<bool> m_cancelled{false};
};
