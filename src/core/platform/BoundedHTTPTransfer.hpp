#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>

#include "base/CodedError.hpp"
#include "platform/Executor.hpp"
#include "platform/HttpsTransport.hpp"
#include "platform/Task.hpp"

namespace quelvo {

// The failures a bounded transfer decides itself. Network and TLS failures of the transport pass
// through unchanged (HttpsFailure); cancellation is TaskCancelled.
enum class BoundedTransferError {
    timedOut,
    httpTooManyRedirects,      // any redirect; its target is never contacted
    dataLengthExceedsMaximum,  // announced or received body above the limit
    badServerResponse,         // no well-formed HTTP reply
};

std::string_view describe(BoundedTransferError error);

using BoundedTransferFailure = CodedError<BoundedTransferError>;

// Carries out one request and hands back the reply, or fails: a bounded transfer, or a test's.
using HttpsExchange = std::function<Task<HttpsReply>(HttpsRequest)>;

// One HTTPS request whose reply is held to a byte limit and a deadline, with no redirect, cookie,
// cache or connection shared with any other request. Of the transport's completion, the deadline
// and a cancellation from any thread, the first decides the one outcome; every later one is
// ignored. Its completion runs on the executor given at creation, exactly once per `start`.
class BoundedHTTPTransfer : public std::enable_shared_from_this<BoundedHTTPTransfer> {
  public:
    using Completion = quelvo::Completion<HttpsReply>;

    // One request as a task on `executor` (the caller's): stopping the task cancels the
    // transfer, and a reply that arrives after the stop is dropped.
    static Task<HttpsReply> send(HttpsTransport& transport, Executor& executor,
                                 HttpsRequest request, Nanoseconds timeout,
                                 std::int64_t maximumBytes);

    // `transport` and `executor` must outlive the completion.
    static std::shared_ptr<BoundedHTTPTransfer> make(HttpsTransport& transport, Executor& executor,
                                                     std::int64_t maximumBytes);

    // Sends nothing when the transfer was cancelled already: it completes with TaskCancelled.
    // `timeout` bounds the whole transfer and every silence in it; a request's own shorter
    // idle deadline is kept.
    void start(HttpsRequest request, Nanoseconds timeout, Completion completion);
    // From any thread; completes the waiter with TaskCancelled unless it has an outcome already.
    void cancel();

    BoundedHTTPTransfer(HttpsTransport& transport, Executor& executor, std::int64_t maximumBytes)
        : transport_(&transport), executor_(&executor), maximumBytes_(maximumBytes) {}

  private:
    void finish(Outcome<HttpsReply> outcome);

    HttpsTransport* transport_;
    Executor* executor_;
    const std::int64_t maximumBytes_;

    std::mutex lock_;
    bool completed_ = false;
    Completion completion_;
    HttpsTransferHandle handle_;
};

}  // namespace quelvo
