#pragma once

#include <atomic>
#include <exception>
#include <memory>

namespace lyrio {

// Thrown by work that found its token cancelled. Whoever cancelled expects it
// and drops it quietly; it is never shown to the user.
class CancellationError : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

// A cancellation flag shared between the owner of a background task and the
// task, which checks it between blocks and gives up quietly. Any thread.
class CancellationToken {
public:
    CancellationToken() : m_flag(std::make_shared<std::atomic<bool>>(false)) {}

    void cancel() const { m_flag->store(true, std::memory_order_relaxed); }
    [[nodiscard]] bool isCancelled() const { return m_flag->load(std::memory_order_relaxed); }
    void throwIfCancelled() const
    {
        if (isCancelled())
            throw CancellationError();
    }

private:
    std::shared_ptr<std::atomic<bool>> m_flag;
};

} // namespace lyrio
