/*
 * Runs one HTTPS request under a time and a size limit and reports a single outcome through the
 * executor. `send` wraps this for coroutines: it ties the task's stop token to `cancel`, then
 * calls `start`, which hands the request to the transport. The transport's callback and `cancel`
 * both end in `finish`, where `completed_`, guarded by `lock_`, lets the first one win and turns
 * later ones away.
 */
#include "platform/BoundedHTTPTransfer.hpp"

#include <algorithm>
#include <optional>
#include <stop_token>

namespace quelvo {

namespace {

// Other 3xx codes, such as 304, do not count and reach the caller as normal replies.
bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

Outcome<HttpsReply> failure(BoundedTransferError error) {
    return Outcome<HttpsReply>(std::make_exception_ptr(BoundedTransferFailure(error)));
}

// The transport's result in this transfer's terms; the one place that reads HttpsResult.
Outcome<HttpsReply> outcomeOf(HttpsResult result) {
    if (result.ok()) {
        // Since `start` turns off following, a redirect arrives here as a successful reply and has
        // to be made a failure.
        if (isRedirect(result.reply().status)) {
            return failure(BoundedTransferError::httpTooManyRedirects);
        }
        return Outcome<HttpsReply>(std::move(result).reply());
    }
    switch (result.error()) {
        case HttpsError::timedOut:
            return failure(BoundedTransferError::timedOut);
        case HttpsError::tooLarge:
            return failure(BoundedTransferError::dataLengthExceedsMaximum);
        case HttpsError::badReply:
            return failure(BoundedTransferError::badServerResponse);
        case HttpsError::cancelled:
            // The same exception that `cancel` delivers, so a waiting task sees one kind of
            // cancellation whichever side noticed it first.
            return Outcome<HttpsReply>(std::make_exception_ptr(TaskCancelled()));
        default:
            return Outcome<HttpsReply>(std::make_exception_ptr(HttpsFailure(result.error())));
    }
}

struct CancelTransfer {
    std::weak_ptr<BoundedHTTPTransfer> transfer;
    void operator()() const {
        if (const auto running = transfer.lock()) running->cancel();
    }
};

}  // namespace

std::string_view describe(BoundedTransferError error) {
    switch (error) {
        case BoundedTransferError::timedOut:
            return "The request timed out.";
        case BoundedTransferError::httpTooManyRedirects:
            return "The server answered with a redirect, which is not followed.";
        case BoundedTransferError::dataLengthExceedsMaximum:
            return "The reply is larger than allowed.";
        case BoundedTransferError::badServerResponse:
            return "The server sent no usable HTTP reply.";
    }
    return "The request failed.";
}

std::shared_ptr<BoundedHTTPTransfer> BoundedHTTPTransfer::make(HttpsTransport& transport,
                                                               Executor& executor,
                                                               std::int64_t maximumBytes) {
    return std::make_shared<BoundedHTTPTransfer>(transport, executor, maximumBytes);
}

Task<HttpsReply> BoundedHTTPTransfer::send(HttpsTransport& transport, Executor& executor,
                                           HttpsRequest request, Nanoseconds timeout,
                                           std::int64_t maximumBytes) {
    // Only the transport's callback keeps the transfer once it started: were the waiting task to
    // hold it too, a completion dropped unrun (its executor gone) would leave the task and the
    // transfer holding each other.
    std::optional<std::stop_callback<CancelTransfer>> onStop;
    // The callback is kept outside this lambda, in the coroutine's frame, so that it stays
    // registered while the task waits. With a token already stopped, emplace runs the cancel at
    // once, and `start` then finds the transfer completed.
    auto begin = [&](Completion done, std::stop_token token) {
        const std::shared_ptr<BoundedHTTPTransfer> transfer =
            make(transport, executor, maximumBytes);
        // Before the start, so that a stop in between is seen by `start` and opens nothing.
        onStop.emplace(token, CancelTransfer{transfer});
        transfer->start(std::move(request), timeout, std::move(done));
    };
    co_return co_await completionOf<HttpsReply>(std::move(begin));
}

void BoundedHTTPTransfer::start(HttpsRequest request, Nanoseconds timeout, Completion completion) {
    bool cancelledAlready = false;
    {
        std::lock_guard guard(lock_);
        // A cancel before this point found no completion to call, so `start` has to deliver the
        // cancellation itself.
        cancelledAlready = completed_;
        if (!cancelledAlready) completion_ = std::move(completion);
    }
    if (cancelledAlready) {
        executor_->post([completion = std::move(completion)] {
            completion(Outcome<HttpsReply>(std::make_exception_ptr(TaskCancelled())));
        });
        return;
    }
    // The transfer's limit overrides whatever the request carried, while the deadlines can only
    // get shorter: with a timeout of 20 s, a total of 60 s becomes 20 s and one of 10 s stays. An
    // unset idle deadline becomes the full 20 s.
    request.maximumBytes = maximumBytes_;
    request.totalDeadline = std::min(request.totalDeadline, timeout);
    // A caller may ask for a shorter silence than the whole transfer may take.
    request.idleDeadline = std::min(request.idleDeadline.value_or(timeout), timeout);
    request.followRedirects = false;
    request.freshConnection = true;
    const HttpsTransferHandle handle = transport_->send(
        std::move(request), *executor_, [self = shared_from_this()](HttpsResult result) {
            self->finish(outcomeOf(std::move(result)));
        });
    bool cancelled = false;
    {
        // `finish` may have run before the handle was stored, and then had only an empty one to
        // cancel. Checking `completed_` under the same lock as the store closes that gap: either
        // `finish` sees the handle, or it is cancelled below.
        std::lock_guard guard(lock_);
        handle_ = handle;
        cancelled = completed_;
    }
    if (cancelled) handle.cancel();
}

void BoundedHTTPTransfer::cancel() {
    finish(Outcome<HttpsReply>(std::make_exception_ptr(TaskCancelled())));
}

void BoundedHTTPTransfer::finish(Outcome<HttpsReply> outcome) {
    Completion completion;
    HttpsTransferHandle handle;
    {
        std::lock_guard guard(lock_);
        if (completed_) return;
        completed_ = true;
        // Both are taken out under the lock but used after it is released, so that code they run
        // may come back into this object without a deadlock.
        completion = std::exchange(completion_, nullptr);
        handle = std::exchange(handle_, {});
    }
    handle.cancel();
    // Empty when the cancel came before `start`, which then reports it.
    if (!completion) return;
    // The lambda's captures are const, so an outcome held directly could not be moved out; through
    // the pointer it can.
    auto shared = std::make_shared<Outcome<HttpsReply>>(std::move(outcome));
    executor_->post(
        [completion = std::move(completion), shared] { completion(std::move(*shared)); });
}

}  // namespace quelvo
