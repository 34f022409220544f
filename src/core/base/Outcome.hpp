#pragma once

#include <exception>
#include <utility>
#include <variant>

namespace quelvo {

// The result of an asynchronous call that would have thrown: a value, or the exception it threw,
// rethrown unchanged by `value()` so callers catch the same types as from a plain call.
template <class T>
class Outcome {
  public:
    Outcome(T value) : outcome_(std::move(value)) {}
    Outcome(std::exception_ptr error) : outcome_(std::move(error)) {}

    // Runs `make` and keeps what it returns or throws.
    template <class Make>
    static Outcome capture(Make&& make) {
        try {
            return Outcome(make());
        } catch (...) {
            return Outcome(std::current_exception());
        }
    }

    bool ok() const { return std::holds_alternative<T>(outcome_); }
    const T& value() const& {
        if (!ok()) std::rethrow_exception(std::get<std::exception_ptr>(outcome_));
        return std::get<T>(outcome_);
    }
    T&& value() && {
        if (!ok()) std::rethrow_exception(std::get<std::exception_ptr>(outcome_));
        return std::get<T>(std::move(outcome_));
    }
    // Only when !ok().
    std::exception_ptr error() const { return std::get<std::exception_ptr>(outcome_); }

  private:
    std::variant<T, std::exception_ptr> outcome_;
};

}  // namespace quelvo
