/*
 * Lets a test stand in for an asynchronous service by holding each call until the test answers it.
 * A caller awaits call(), which records the argument and queues a completion, and reply() or
 * fail() then finishes the oldest waiting call.
 */
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "platform/Task.hpp"

namespace quelvo::model_test {

// Calls of one kind that wait until the test answers them, oldest first.
template <typename T>
class HeldCalls {
  public:
    // Suspends the caller until its completion is run. The argument is stored twice, because the
    // public list keeps it after the call has been answered.
    Task<T> call(std::string argument) {
        auto hold = [&](Completion<T> done) {
            arguments.push_back(argument);
            pending_.push_back({argument, std::move(done)});
        };
        co_return co_await completionOf<T>(hold);
    }

    std::size_t pending() const { return pending_.size(); }
    // Needs a waiting call, as do reply() and fail(): check pending() first, since the front of an
    // empty vector is undefined.
    const std::string& argument() const { return pending_.front().argument; }
    std::vector<std::string> arguments;  // of every call, in order

    void reply(T value) { take()(Outcome<T>(std::move(value))); }
    void fail(std::exception_ptr error) { take()(Outcome<T>(std::move(error))); }
    template <typename E>
    void fail(E error) {
        fail(std::make_exception_ptr(std::move(error)));
    }

  private:
    struct Call {
        std::string argument;
        Completion<T> done;
    };
    // Takes the call out of the queue before its completion runs, so a caller that resumes and
    // calls again at once finds the queue in order.
    Completion<T> take() {
        Completion<T> done = std::move(pending_.front().done);
        pending_.erase(pending_.begin());
        return done;
    }
    std::vector<Call> pending_;
};

}  // namespace quelvo::model_test
