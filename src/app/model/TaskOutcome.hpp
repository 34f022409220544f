#pragma once

#include <utility>

#include "platform/Outcome.hpp"
#include "platform/Task.hpp"

namespace quelvo {

// What the task ended with; only its cancellation passes on as an exception.
template <typename T>
Task<Outcome<T>> outcomeOf(Task<T> task) {
    try {
        co_return Outcome<T>(co_await std::move(task));
    } catch (const TaskCancelled&) {
        throw;
    } catch (...) {
        co_return Outcome<T>(std::current_exception());
    }
}

inline Task<Outcome<void>> outcomeOf(Task<void> task) {
    try {
        co_await std::move(task);
    } catch (const TaskCancelled&) {
        throw;
    } catch (...) {
        co_return Outcome<void>(std::current_exception());
    }
    co_return Outcome<void>();
}

}  // namespace quelvo
