#pragma once

#include <exception>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace quelvo {

// The error an awaiting task ends with once its stop token has been triggered.
class TaskCancelled : public std::exception {
  public:
    const char* what() const noexcept override { return "The task was cancelled."; }
};

inline bool isCancellation(const std::exception_ptr& error) {
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const TaskCancelled&) {
        return true;
    } catch (...) {
        return false;
    }
}

// The text of `error`: a standard exception's what(), else (or for no error) `fallback`.
inline std::string messageOf(const std::exception_ptr& error, const std::string& fallback) {
    if (!error) return fallback;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& thrown) {
        return thrown.what();
    } catch (...) {
        return fallback;
    }
}

// What asynchronous work ended with: its value or the exception it threw. Carried back to the
// owner's executor by worker replies, awaited operations and finished tasks.
template <typename T>
class Outcome {
  public:
    explicit Outcome(T value) : value_(std::move(value)) {}
    explicit Outcome(std::exception_ptr error) : error_(std::move(error)) {}

    // Runs `work` and keeps what it returned or threw.
    template <typename F>
    static Outcome of(F&& work) noexcept {
        try {
            return Outcome(std::forward<F>(work)());
        } catch (...) {
            return Outcome(std::current_exception());
        }
    }

    bool ok() const { return !error_; }
    bool cancelled() const { return isCancellation(error_); }
    const std::exception_ptr& error() const { return error_; }

    // The value; rethrows the error instead when there is one.
    T& value() & {
        if (error_) std::rethrow_exception(error_);
        return *value_;
    }
    const T& value() const& {
        if (error_) std::rethrow_exception(error_);
        return *value_;
    }
    T&& value() && { return std::move(value()); }

  private:
    std::optional<T> value_;
    std::exception_ptr error_;
};

template <>
class Outcome<void> {
  public:
    Outcome() = default;
    explicit Outcome(std::exception_ptr error) : error_(std::move(error)) {}

    template <typename F>
    static Outcome of(F&& work) noexcept {
        try {
            std::forward<F>(work)();
            return Outcome();
        } catch (...) {
            return Outcome(std::current_exception());
        }
    }

    bool ok() const { return !error_; }
    bool cancelled() const { return isCancellation(error_); }
    const std::exception_ptr& error() const { return error_; }
    void value() const {
        if (error_) std::rethrow_exception(error_);
    }

  private:
    std::exception_ptr error_;
};

// The outcome type of calling `F` with no arguments.
template <typename F>
using OutcomeOf = Outcome<std::invoke_result_t<F>>;

}  // namespace quelvo
