#pragma once

#include <future>
#include <type_traits>
#include <utility>

namespace lyrio {

// Runs `elsewhere` on a thread of its own while `here` runs on the calling
// thread, and returns once both are done: for work that splits into two
// independent halves and that the caller waits for (the start-up, a sort of
// the whole library), so that the other core is not idle meanwhile.
//
// Answers nothing when both return nothing, otherwise the pair
// {elsewhere's result, here's result}. An exception of either reaches the
// caller, after both have ended.
template <typename Elsewhere, typename Here>
auto sideBySide(Elsewhere&& elsewhere, Here&& here)
{
    auto other = std::async(std::launch::async, std::forward<Elsewhere>(elsewhere));
    if constexpr (std::is_void_v<std::invoke_result_t<Here>>) {
        std::forward<Here>(here)();
        return other.get();
    } else {
        auto mine = std::forward<Here>(here)();
        return std::pair{other.get(), std::move(mine)};
    }
}

} // namespace lyrio
