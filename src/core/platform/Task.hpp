#pragma once

#include <atomic>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <type_traits>
#include <utility>

#include "platform/Executor.hpp"
#include "platform/Outcome.hpp"
#include "platform/WorkerPool.hpp"

// Coroutines that run on our executors.
//
// A `Task<T>` starts when it is awaited, or through `spawn`, and always resumes on its executor:
// the one it was spawned on, until `co_await resumeOn(other)` moves it. A task awaiting a child
// gets the child's value or exception back on its own executor, wherever the child ended.
// Every `co_await` first checks the stop token given to `spawn` (children share it) and throws
// TaskCancelled once it is triggered; a triggered token also ends a wait in progress (pool work,
// a completion, a sleep) at once, and whatever arrives later is dropped, even when it had arrived
// and only its resumption was still queued. Only the awaitables of this header can be awaited,
// so nothing resumes a task on a foreign thread.
//
// g++ 12 destroys a lambda with captures, or any brace-initialized temporary, twice when it is
// written inside a co_await expression. Name it first and move it in, as `decode` below; lambdas
// that capture only references are safe either way.
//
// The pattern: a model starts a fetch on the main executor. The coroutine holds no pointer to the
// model; only the reply touches it, on the main executor, while the model lives and the revision
// it started at is still current:
//
//     Task<Teams> fetchTeams(HttpsTransport& transport, WorkerPool& pool, Request request) {
//         Response response = co_await completionOf<Response>(
//             [&](Completion<Response> done) { transport.send(request, std::move(done)); });
//         auto decode = [response] { return decodeTeams(response); };
//         co_return co_await onPool(pool, std::move(decode));
//     }
//
//     void TeamsModel::reload() {
//         ++revision_;
//         spawn(main_, fetchTeams(transport_, pool_, teamsRequest()),
//               WeakOwner(weak_from_this(), &TeamsModel::revision_)
//                   .bind([](TeamsModel& model, Outcome<Teams> teams) { model.show(teams); }),
//               stop_.get_token());
//     }
namespace quelvo {

template <typename T = void>
class Task;

// The callback through which an operation reports to a task awaiting `completionOf`.
template <typename T>
using Completion = std::function<void(Outcome<T>)>;

namespace detail {

// Where a task runs: its executor, its stop token and the spawned frame that owns its chain.
struct TaskContext {
    Executor* executor = nullptr;
    std::stop_token stop;
    std::coroutine_handle<> root;
};

// Work that resumes a suspended task. An executor that drops it unrun (it is being destroyed)
// destroys the task's whole chain with it, so nothing leaks and nothing resumes later.
class Resume {
  public:
    Resume(std::coroutine_handle<> handle, std::coroutine_handle<> root)
        : state_(std::make_shared<State>(handle, root)) {}
    void operator()() const {
        state_->ran = true;
        state_->handle.resume();
    }

  private:
    struct State {
        State(std::coroutine_handle<> handle, std::coroutine_handle<> root)
            : handle(handle), root(root) {}
        ~State() {
            if (!ran) root.destroy();
        }
        std::coroutine_handle<> handle;
        std::coroutine_handle<> root;
        bool ran = false;
    };
    std::shared_ptr<State> state_;
};

// Marks the types a task may await. Each has ready(), suspend(handle, context) and resume().
struct Awaitable {};

template <typename A>
class Checked {
  public:
    Checked(A inner, TaskContext& context) : inner_(std::move(inner)), context_(&context) {}
    bool await_ready() {
        stopped_ = context_->stop.stop_requested();
        return stopped_ || inner_.ready();
    }
    // A hand-over to another thread returns nothing, so nothing touches this frame after it.
    auto await_suspend(std::coroutine_handle<> awaiting) {
        return inner_.suspend(awaiting, *context_);
    }
    decltype(auto) await_resume() {
        if (stopped_) throw TaskCancelled();
        return inner_.resume();
    }

  private:
    A inner_;
    TaskContext* context_;
    bool stopped_ = false;
};

class PromiseBase {
  public:
    template <typename A>
    Checked<A> await_transform(A&& awaitable) {
        static_assert(std::is_base_of_v<Awaitable, A> && !std::is_reference_v<A>,
                      "a task awaits a Task, resumeOn, onPool, completionOf or sleepFor, by value");
        return Checked<A>(std::move(awaitable), context);
    }

    TaskContext context;
    std::coroutine_handle<> continuation;
    Executor* continueOn = nullptr;
};

// A finished child hands control straight to its parent when both are on the same executor, and
// posts the parent onto its own executor otherwise.
struct ContinueParent {
    bool await_ready() noexcept { return false; }
    template <typename P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> finished) noexcept {
        PromiseBase& promise = finished.promise();
        if (promise.continueOn == promise.context.executor) return promise.continuation;
        // The parent may run and destroy this frame as soon as it is posted: touch nothing after.
        promise.continueOn->post(Resume(promise.continuation, promise.context.root));
        return std::noop_coroutine();
    }
    void await_resume() noexcept {}
};

template <typename T>
class TaskPromise : public PromiseBase {
  public:
    Task<T> get_return_object();
    std::suspend_always initial_suspend() noexcept { return {}; }
    ContinueParent final_suspend() noexcept { return {}; }
    void unhandled_exception() { result_.emplace(std::current_exception()); }
    template <typename V>
    void return_value(V&& value) {
        result_.emplace(T(std::forward<V>(value)));
    }
    T take() { return std::move(*result_).value(); }

  private:
    std::optional<Outcome<T>> result_;
};

template <>
class TaskPromise<void> : public PromiseBase {
  public:
    Task<void> get_return_object();
    std::suspend_always initial_suspend() noexcept { return {}; }
    ContinueParent final_suspend() noexcept { return {}; }
    void unhandled_exception() { result_ = Outcome<void>(std::current_exception()); }
    void return_void() {}
    void take() { result_.value(); }

  private:
    Outcome<void> result_;
};

// Meeting point of a suspended task and whatever ends its wait, on any thread. The first to
// settle wins: the operation's outcome or cancellation. The task is posted back to its executor
// once both that outcome is in and the task has finished suspending. A wait that can no longer
// end (everything that could settle it was dropped: its executor, its pool or the operation let
// it go) destroys the task's chain where that happened, without an outcome.
template <typename T>
class Rendezvous {
  public:
    void arm(std::coroutine_handle<> handle, TaskContext& context) {
        handle_ = handle;
        executor_ = context.executor;
        root_ = context.root;
    }
    void settle(Outcome<T> outcome) {
        if (settled_.exchange(true)) return;
        outcome_.emplace(std::move(outcome));
        if (lastParty()) executor_->post(Resume(handle_, root_));
    }
    // Dropped while the task is still suspending, this resumes the task with an error instead.
    void abandon() {
        if (settled_.exchange(true)) return;
        outcome_.emplace(std::make_exception_ptr(
            std::logic_error("An awaited operation dropped its completion.")));
        if (lastParty()) root_.destroy();
    }
    void suspended() {
        if (lastParty()) executor_->post(Resume(handle_, root_));
    }
    bool settled() const { return settled_.load(); }
    Outcome<T> take() { return std::move(*outcome_); }

  private:
    bool lastParty() { return parties_.fetch_sub(1, std::memory_order_acq_rel) == 1; }

    std::atomic<bool> settled_{false};
    std::atomic<int> parties_{2};  // whoever settles, and the suspending task
    std::optional<Outcome<T>> outcome_;
    std::coroutine_handle<> handle_;
    std::coroutine_handle<> root_;
    Executor* executor_ = nullptr;
};

// The operation's side of a rendezvous, shared by every copy of its callback.
template <typename T, typename State = Rendezvous<T>>
class Completer {
  public:
    explicit Completer(std::shared_ptr<State> state) : state_(std::move(state)) {}
    Completer(const Completer&) = delete;
    Completer& operator=(const Completer&) = delete;
    ~Completer() { state_->abandon(); }
    void operator()(Outcome<T> outcome) const { state_->settle(std::move(outcome)); }

  private:
    std::shared_ptr<State> state_;
};

// The outcome of an operation already under way, for the one task that awaits it: whichever
// comes first, the outcome (kept until the task asks) or the task (whose completion waits for
// it). The first outcome counts; once the operation drops its callback uncalled, the waiting
// completion is dropped too.
template <typename T>
class EarlyOutcome {
  public:
    void settle(Outcome<T> outcome) {
        std::unique_lock lock(mutex_);
        if (std::exchange(ended_, true)) return;
        Completion<T> waiting = std::exchange(waiting_, nullptr);
        if (!waiting) {
            outcome_.emplace(std::move(outcome));
            return;
        }
        lock.unlock();
        waiting(std::move(outcome));
    }
    void abandon() {
        std::unique_lock lock(mutex_);
        if (std::exchange(ended_, true)) return;
        const Completion<T> dropped = std::exchange(waiting_, nullptr);
        // Dropping it may free the waiting task, which lets go of this state: not under the lock.
        lock.unlock();
    }
    void await(Completion<T> done) {
        std::unique_lock lock(mutex_);
        if (!outcome_) {
            if (!ended_) waiting_ = std::move(done);
            return;
        }
        Outcome<T> outcome = std::move(*outcome_);
        outcome_.reset();
        lock.unlock();
        done(std::move(outcome));
    }

  private:
    std::mutex mutex_;
    bool ended_ = false;
    std::optional<Outcome<T>> outcome_;
    Completion<T> waiting_;
};

// An awaitable ended once by someone else: pool work, an operation's completion, a timer.
template <typename T>
class AwaitOnce : public Awaitable {
  public:
    bool ready() const { return false; }
    T resume() {
        onStop_.reset();
        // A wait that ended just before a stop resumes after it: what it brought is dropped too,
        // so a stopped task never runs on into parts its owner may have let go.
        if (stop_.stop_requested()) throw TaskCancelled();
        return state_->take().value();
    }

  protected:
    using Done = std::shared_ptr<Completer<T>>;

    // `start(done)` begins the operation, which ends the wait by calling `(*done)(outcome)`.
    template <typename Start>
    void begin(std::coroutine_handle<> awaiting, TaskContext& context, Start start) {
        std::shared_ptr<Rendezvous<T>> state = state_;
        state->arm(awaiting, context);
        stop_ = context.stop;
        onStop_ = std::make_unique<std::stop_callback<Cancel>>(context.stop, Cancel{state});
        if (!state->settled()) {
            try {
                start(std::make_shared<Completer<T>>(state));
            } catch (...) {
                state->settle(Outcome<T>(std::current_exception()));
            }
        }
        // From here on the task may already be running elsewhere: `this` may be gone.
        state->suspended();
    }

  private:
    struct Cancel {
        std::shared_ptr<Rendezvous<T>> state;
        void operator()() const {
            state->settle(Outcome<T>(std::make_exception_ptr(TaskCancelled())));
        }
    };

    std::shared_ptr<Rendezvous<T>> state_ = std::make_shared<Rendezvous<T>>();
    std::stop_token stop_;
    std::unique_ptr<std::stop_callback<Cancel>> onStop_;
};

class ResumeOn : public Awaitable {
  public:
    explicit ResumeOn(Executor& target) : target_(&target) {}
    bool ready() const { return false; }
    void suspend(std::coroutine_handle<> awaiting, TaskContext& context) {
        context.executor = target_;
        target_->post(Resume(awaiting, context.root));
    }
    void resume() {}

  private:
    Executor* target_;
};

template <typename F>
class OnPool : public AwaitOnce<std::invoke_result_t<F&>> {
  public:
    using Done = typename AwaitOnce<std::invoke_result_t<F&>>::Done;

    OnPool(WorkerPool& pool, F work) : pool_(&pool), work_(std::move(work)) {}
    void suspend(std::coroutine_handle<> awaiting, TaskContext& context) {
        this->begin(awaiting, context, [this](Done done) {
            pool_->post(
                [done, work = std::move(work_)]() mutable { (*done)(OutcomeOf<F&>::of(work)); });
        });
    }

  private:
    WorkerPool* pool_;
    F work_;
};

template <typename T, typename Start>
class CompletionOf : public AwaitOnce<T> {
  public:
    using Done = typename AwaitOnce<T>::Done;

    explicit CompletionOf(Start start) : start_(std::move(start)) {}
    void suspend(std::coroutine_handle<> awaiting, TaskContext& context) {
        this->begin(awaiting, context, [&](Done done) {
            Completion<T> complete = [done](Outcome<T> outcome) { (*done)(std::move(outcome)); };
            if constexpr (std::is_invocable_v<Start&, Completion<T>, std::stop_token>) {
                start_(std::move(complete), context.stop);
            } else {
                start_(std::move(complete));
            }
        });
    }

  private:
    Start start_;
};

class Sleep : public AwaitOnce<void> {
  public:
    explicit Sleep(Nanoseconds delay) : delay_(delay) {}
    void suspend(std::coroutine_handle<> awaiting, TaskContext& context) {
        begin(awaiting, context, [&](Done done) {
            timer_ = context.executor->postAfter(delay_, [done] { (*done)(Outcome<void>()); });
        });
    }
    void resume() {
        timer_.cancel();
        AwaitOnce::resume();
    }

  private:
    Nanoseconds delay_;
    TimerHandle timer_;
};

// The frame `spawn` starts: it runs the task and hands its outcome to `done` on the executor
// the task was spawned on, then frees itself.
struct Detached {
    struct promise_type : PromiseBase {
        Detached get_return_object() {
            return {std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    std::coroutine_handle<promise_type> handle;
};

template <typename T, typename Done>
Detached drive(Task<T> task, Done done) {
    std::optional<Outcome<T>> outcome;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            outcome.emplace();
        } else {
            outcome.emplace(co_await std::move(task));
        }
    } catch (...) {
        outcome.emplace(std::current_exception());
    }
    done(std::move(*outcome));
}

}  // namespace detail

template <typename T>
class [[nodiscard]] Task : public detail::Awaitable {
  public:
    using promise_type = detail::TaskPromise<T>;

    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&&) = delete;
    ~Task() {
        if (handle_) handle_.destroy();
    }

  private:
    friend promise_type;
    friend class detail::Checked<Task>;

    explicit Task(std::coroutine_handle<promise_type> handle) : handle_(handle) {}

    bool ready() const { return false; }
    std::coroutine_handle<> suspend(std::coroutine_handle<> awaiting,
                                    detail::TaskContext& context) {
        promise_type& promise = handle_.promise();
        promise.context = context;
        promise.continuation = awaiting;
        promise.continueOn = context.executor;
        return handle_;
    }
    T resume() { return handle_.promise().take(); }

    std::coroutine_handle<promise_type> handle_;
};

namespace detail {

template <typename T>
Task<T> TaskPromise<T>::get_return_object() {
    return Task<T>(std::coroutine_handle<TaskPromise<T>>::from_promise(*this));
}

inline Task<void> TaskPromise<void>::get_return_object() {
    return Task<void>(std::coroutine_handle<TaskPromise<void>>::from_promise(*this));
}

}  // namespace detail

// Starts `task` on `executor`; `done(Outcome<T>)` runs there exactly once with its value, its
// exception or TaskCancelled. If the executor is destroyed first, the task is dropped unfinished.
template <typename T, typename Done>
void spawn(Executor& executor, Task<T> task, Done done, std::stop_token stop = {}) {
    auto handle = detail::drive(std::move(task), std::move(done)).handle;
    handle.promise().context = {&executor, std::move(stop), handle};
    executor.post(detail::Resume(handle, handle));
}

// Moves the awaiting task onto `executor`; it goes on there until it moves again.
inline detail::ResumeOn resumeOn(Executor& executor) {
    return detail::ResumeOn(executor);
}

// Runs blocking `work` on the pool; the task resumes on its own executor with the value or the
// exception. Cancellation resumes the task at once; the work still finishes, unseen.
template <typename F>
detail::OnPool<F> onPool(WorkerPool& pool, F work) {
    return detail::OnPool<F>(pool, std::move(work));
}

// Awaits an operation that reports once through a callback, from any thread: `start(complete)`
// begins it (or `start(complete, stopToken)`, to abort it on cancellation) and the task resumes
// on its executor with what `complete` was given. Later calls of `complete` are ignored. An
// operation that drops `complete` uncalled fails the await with std::logic_error if it does so
// before `start` returns, and otherwise frees the waiting task without an outcome.
template <typename T, typename Start>
detail::CompletionOf<T, Start> completionOf(Start start) {
    return detail::CompletionOf<T, Start>(std::move(start));
}

namespace detail {

template <typename T>
Task<T> awaitEarly(std::shared_ptr<EarlyOutcome<T>> state) {
    auto await = [state](Completion<T> done) { state->await(std::move(done)); };
    co_return co_await completionOf<T>(std::move(await));
}

}  // namespace detail

// Begins an operation at once, on the caller's thread, for a task that may await its end later:
// `start(complete)` begins it, `complete` may be called from any thread before or after the
// returned task is awaited, and that task resumes on its executor with the first outcome. A
// task that is never awaited leaves the operation running unobserved. An operation that drops
// `complete` uncalled fails a later await with std::logic_error, and frees a task already waiting
// without an outcome, as `completionOf` does.
template <typename T, typename Start>
Task<T> startNow(Start start) {
    auto state = std::make_shared<detail::EarlyOutcome<T>>();
    {
        auto completer = std::make_shared<detail::Completer<T, detail::EarlyOutcome<T>>>(state);
        start(Completion<T>([completer](Outcome<T> outcome) { (*completer)(std::move(outcome)); }));
    }
    return detail::awaitEarly(std::move(state));
}

// Resumes the task on its executor once `delay` has passed on that executor's clock.
inline detail::Sleep sleepFor(Nanoseconds delay) {
    return detail::Sleep(delay);
}

}  // namespace quelvo
