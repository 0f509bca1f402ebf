#pragma once

#include <QCoro/QCoroTask>
#include <QEventLoop>

#include <exception>
#include <optional>
#include <type_traits>

namespace lyrio {

namespace detail {

template <typename T>
QCoro::Task<> captureOutcome(QCoro::Task<T> task, std::optional<std::conditional_t<std::is_void_v<T>, bool, T>>& result,
                             std::exception_ptr& error, QEventLoop& loop)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            result.emplace(true);
        } else {
            result.emplace(co_await task);
        }
    } catch (...) {
        error = std::current_exception();
    }
    loop.quit();
}

} // namespace detail

// Runs a nested event loop until the task ends, then returns its result or
// rethrows its exception. For command-line tools and tests only: the
// application never blocks its main thread in a nested loop.
template <typename T>
T waitForTask(QCoro::Task<T>&& task)
{
    QEventLoop loop;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    std::exception_ptr error;
    (void)detail::captureOutcome(std::move(task), result, error, loop);
    if (!result && !error)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

} // namespace lyrio
