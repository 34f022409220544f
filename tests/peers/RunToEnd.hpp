#pragma once

#include <chrono>
#include <optional>
#include <stop_token>

#include "platform/ManualExecutor.hpp"
#include "platform/Task.hpp"

namespace quelvo::peers {

// Runs `task` on `executor` until it ends; nothing when it did not end within `patience`.
template <class T>
std::optional<Outcome<T>> runToEnd(ManualExecutor& executor, Task<T> task,
                                   std::stop_token stop = {},
                                   std::chrono::milliseconds patience = std::chrono::seconds(60)) {
    std::optional<Outcome<T>> result;
    spawn(
        executor, std::move(task), [&](Outcome<T> outcome) { result.emplace(std::move(outcome)); },
        stop);
    executor.runUntil([&] { return result.has_value(); }, patience);
    return result;
}

}  // namespace quelvo::peers
