#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/CodedError.hpp"
#include "platform/Executor.hpp"

namespace quelvo {

// HTTP header fields in the order given or received; names compare without letter case.
class HttpsHeaders {
  public:
    HttpsHeaders() = default;
    HttpsHeaders(std::initializer_list<std::pair<std::string, std::string>> fields)
        : fields_(fields) {}

    void add(std::string name, std::string value);
    // The first field of that name.
    std::optional<std::string> find(std::string_view name) const;
    bool contains(std::string_view name) const { return find(name).has_value(); }
    const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }

  private:
    std::vector<std::pair<std::string, std::string>> fields_;
};

enum class HttpsMethod { get, post };

struct HttpsRequest {
    HttpsMethod method = HttpsMethod::get;
    std::string url;
    HttpsHeaders headers;
    // Sent as is with a POST; a GET carries no body.
    std::string body;
    // From the start of the transfer to the last byte of the reply.
    Nanoseconds totalDeadline = std::chrono::seconds(60);
    // Longest time without a byte sent or received; none: only the total deadline applies.
    std::optional<Nanoseconds> idleDeadline;
    // Most reply-body bytes accepted; exactly this many pass.
    std::int64_t maximumBytes = 1 << 20;
    // Off: a 3xx reply is delivered as it is. On: followed, to https addresses only; such a
    // request carries no header fields of its own, so that none reaches another host.
    bool followRedirects = false;
    // On: a connection and TLS session of its own, neither taken from nor left to another
    // request, so nothing of one exchange carries over to the next.
    bool freshConnection = false;
    // Set: a reply of any other status is delivered with its status and no body, which is
    // never read, so a refusal's size or form cannot fail the transfer.
    std::optional<int> bodyOnlyWithStatus;
    // Empty: the body is kept in memory. Otherwise it is written to this new file (made here,
    // never replaced), which is removed again when the transfer fails.
    std::filesystem::path bodyFile;
};

struct HttpsReply {
    int status = 0;
    // The fields of the final reply.
    HttpsHeaders headers;
    // Empty when the request wrote its body to a file.
    std::string body;
    // The address that answered: the requested one unless a redirect was followed.
    std::string url;

    // The media type of "Content-Type" without parameters, in lower case; empty when absent.
    std::string mediaType() const;
    // Whether "Content-Type" is exactly "application/json" as sent, parameters allowed: the
    // maker's services answer in no other spelling.
    bool isExactlyJson() const;
};

enum class HttpsError {
    invalidURL,        // does not parse, has no host, or carries a user name or password
    notHTTPS,          // the scheme is not https; nothing was sent
    invalidRequest,    // a header that would break the request, a GET with a body, or
                       // header fields on a request that follows redirects
    redirectNotHTTPS,  // a redirect that was allowed led away from https
    timedOut,
    tooLarge,          // announced or received body above the request's limit
    tlsFailure,        // handshake failed or the server's certificate is not trusted
    connectionFailed,  // name lookup, connect, or the connection broke
    badReply,          // not a well-formed HTTP reply
    fileFailure,       // the body file could not be made or written
    cancelled,
};

std::string_view describe(HttpsError error);

// Thrown by `HttpsResult::reply` for a failed transfer.
using HttpsFailure = CodedError<HttpsError>;

class HttpsResult {
  public:
    HttpsResult(HttpsReply reply) : outcome_(std::move(reply)) {}
    HttpsResult(HttpsError error) : outcome_(error) {}

    bool ok() const { return std::holds_alternative<HttpsReply>(outcome_); }
    // The reply; throws `HttpsFailure` when the transfer failed.
    const HttpsReply& reply() const&;
    HttpsReply&& reply() &&;
    // The failure; only when !ok().
    HttpsError error() const { return std::get<HttpsError>(outcome_); }

  private:
    std::variant<HttpsReply, HttpsError> outcome_;
};

// Cancels one transfer from any thread. A cancel before the completion has run turns it into
// `cancelled`; after that it does nothing. Never cancels by itself when dropped.
class HttpsTransferHandle {
  public:
    struct State;
    HttpsTransferHandle() = default;
    explicit HttpsTransferHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}
    void cancel() const;

  private:
    std::shared_ptr<State> state_;
};

struct HttpsTransportConfiguration {
    // Certificate authorities to trust instead of the system store (tests use their own).
    std::filesystem::path caFile;
    // "host:port:address" entries that send a name to a fixed address (tests send their service
    // names to loopback) instead of looking it up.
    std::vector<std::string> resolve = {};
};

// HTTPS requests on one worker thread of the transport's own. Only https, TLS always verified,
// no cookies, no proxy from the environment, redirects only where the request allows them.
// Every `send` gets exactly one completion, posted to the executor it names; destroying the
// transport completes whatever is still running as `cancelled`.
class HttpsTransport {
  public:
    using Configuration = HttpsTransportConfiguration;
    using Completion = std::function<void(HttpsResult)>;

    explicit HttpsTransport(Configuration configuration = {});
    ~HttpsTransport();
    HttpsTransport(const HttpsTransport&) = delete;
    HttpsTransport& operator=(const HttpsTransport&) = delete;

    // `executor` must outlive the transfer's completion.
    HttpsTransferHandle send(HttpsRequest request, Executor& executor, Completion completion);

    class Worker;

  private:
    std::shared_ptr<Worker> worker_;
};

}  // namespace quelvo
