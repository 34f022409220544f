/*
 * Sends HTTPS requests through curl on one worker thread per transport and posts each result to
 * the caller's executor. send() checks the request, queues a Transfer under the worker's mutex and
 * wakes the loop; the loop begins it, drives curl, applies the deadlines and ends it in finish().
 * Curl's callbacks fill the Transfer meanwhile, and outcome() turns what they left and curl's code
 * into a reply or an error. A cancel sets a flag that the completion reads last, so it wins even
 * over a finished transfer. Destroying the transport cancels what is left and joins the thread.
 */
#include "platform/HttpsTransport.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>
#include <uriparser/Uri.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <thread>

namespace quelvo {
namespace {

// ASCII letters only and independent of the locale; other bytes pass unchanged.
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // Sizes are compared first because std::equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lower(x) == lower(y); });
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // Text of nothing but blanks ends here, so the search from the back below is sure to find a
    // character.
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool isTokenCharacter(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool isSafeHeader(const std::string& name, const std::string& value) {
    // A line break in a value would begin another header line, and a NUL would cut the line short
    // when it is handed to curl as a C string. The explicit length 3 keeps that NUL in the
    // searched set.
    return !name.empty() && std::all_of(name.begin(), name.end(), isTokenCharacter) &&
           value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

std::string_view rangeText(const UriTextRangeA& range) {
    // uriparser leaves both pointers null for a part the address doesn't have.
    if (range.first == nullptr || range.afterLast == nullptr) return {};
    return std::string_view(range.first, static_cast<std::size_t>(range.afterLast - range.first));
}

// Checked on the text the caller gave, before anything is sent.
std::optional<HttpsError> checkURL(const std::string& text) {
    // Control characters and blanks are refused before parsing; this includes an embedded NUL, at
    // which c_str() would end and leave the rest unchecked.
    if (std::any_of(text.begin(), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; })) {
        return HttpsError::invalidURL;
    }
    UriUriA uri;
    const char* errorPosition = nullptr;
    if (uriParseSingleUriA(&uri, text.c_str(), &errorPosition) != URI_SUCCESS) {
        return HttpsError::invalidURL;
    }
    // These views point into the caller's text, not into memory of the parser, so scheme may still
    // be read after the members are freed.
    const std::string_view scheme = rangeText(uri.scheme);
    const bool hasHost = !rangeText(uri.hostText).empty();
    // Credentials in an address would be sent as a login.
    const bool hasUserInfo = uri.userInfo.first != nullptr;
    uriFreeUriMembersA(&uri);
    // Text without a scheme, such as a bare path, is invalidURL, while a well-formed http address
    // is notHTTPS.
    if (scheme.empty()) return HttpsError::invalidURL;
    if (!equalsIgnoringCase(scheme, "https")) return HttpsError::notHTTPS;
    if (!hasHost || hasUserInfo) return HttpsError::invalidURL;
    return std::nullopt;
}

std::optional<HttpsError> checkRequest(const HttpsRequest& request) {
    if (auto refusal = checkURL(request.url)) return refusal;
    if (request.method == HttpsMethod::get && !request.body.empty()) {
        return HttpsError::invalidRequest;
    }
    // Fields such as keys would travel along to wherever a redirect points.
    if (request.followRedirects && !request.headers.fields().empty()) {
        return HttpsError::invalidRequest;
    }
    // Zero is allowed and means that no body byte is accepted, since onBody refuses anything above
    // the maximum.
    if (request.maximumBytes < 0) return HttpsError::invalidRequest;
    for (const auto& [name, value] : request.headers.fields()) {
        if (!isSafeHeader(name, value)) return HttpsError::invalidRequest;
    }
    return std::nullopt;
}

// Groups curl's codes into the few errors callers tell apart. outcome() asks this last, after the
// failures that the callbacks recorded themselves and the redirect case, so a write that onBody
// stopped does not end up as connectionFailed.
HttpsError errorFor(CURLcode code) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return HttpsError::timedOut;
        case CURLE_FILESIZE_EXCEEDED:
            return HttpsError::tooLarge;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_ENGINE_NOTFOUND:
            return HttpsError::tlsFailure;
        // A reply in no HTTP version we speak; a redirect away from https is told apart by
        // the caller.
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_BAD_CONTENT_ENCODING:
        case CURLE_TOO_MANY_REDIRECTS:
        case CURLE_HTTP_RETURNED_ERROR:
            return HttpsError::badReply;
        case CURLE_URL_MALFORMAT:
            return HttpsError::invalidURL;
        default:
            return HttpsError::connectionFailed;
    }
}

void initializeCurlOnce() {
    // curl's global set-up has to be done before its other calls, and several transports may be
    // constructed at once on different threads.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

void HttpsHeaders::add(std::string name, std::string value) {
    fields_.emplace_back(std::move(name), std::move(value));
}

std::optional<std::string> HttpsHeaders::find(std::string_view name) const {
    for (const auto& [fieldName, value] : fields_) {
        // With repeated fields the first one received is returned; the others are reached through
        // fields().
        if (equalsIgnoringCase(fieldName, name)) return value;
    }
    return std::nullopt;
}

std::string HttpsReply::mediaType() const {
    const std::string type = headers.find("Content-Type").value_or("");
    // Without a semicolon find gives npos and substr keeps the whole text. "Text/HTML;
    // charset=utf-8" becomes "text/html", and a missing field gives an empty string.
    std::string result(trimmed(std::string_view(type).substr(0, type.find(';'))));
    std::transform(result.begin(), result.end(), result.begin(), lower);
    return result;
}

bool HttpsReply::isExactlyJson() const {
    const std::string type = headers.find("Content-Type").value_or("");
    // Compared with its case as sent, unlike mediaType(): "application/json; charset=utf-8"
    // matches, "Application/JSON" does not.
    return trimmed(std::string_view(type).substr(0, type.find(';'))) == "application/json";
}

std::string_view describe(HttpsError error) {
    switch (error) {
        case HttpsError::invalidURL:
            return "The address is not a valid web address.";
        case HttpsError::notHTTPS:
            return "The address does not use HTTPS.";
        case HttpsError::invalidRequest:
            return "The request is malformed.";
        case HttpsError::redirectNotHTTPS:
            return "The server redirected to an address that does not use HTTPS.";
        case HttpsError::timedOut:
            return "The request timed out.";
        case HttpsError::tooLarge:
            return "The reply is larger than allowed.";
        case HttpsError::tlsFailure:
            return "The secure connection failed or the server is not trusted.";
        case HttpsError::connectionFailed:
            return "The connection to the server failed.";
        case HttpsError::badReply:
            return "The server sent a malformed reply.";
        case HttpsError::fileFailure:
            return "The reply could not be written to its file.";
        case HttpsError::cancelled:
            return "The request was cancelled.";
    }
    // Reached for a value that is none of the enumerators.
    return "The request failed.";
}

const HttpsReply& HttpsResult::reply() const& {
    if (!ok()) throw HttpsFailure(error());
    return std::get<HttpsReply>(outcome_);
}

// Moves the reply out, so a large body is not copied; the result should not be read again
// afterwards.
HttpsReply&& HttpsResult::reply() && {
    if (!ok()) throw HttpsFailure(error());
    return std::get<HttpsReply>(std::move(outcome_));
}

// Shared by the handle, the transfer and the posted completion. The worker is held weakly, so a
// handle kept after the transport is gone does not keep the worker alive. The flag is atomic
// because cancel() may set it on one thread while the completion reads it on another.
struct HttpsTransferHandle::State {
    std::uint64_t id = 0;
    std::weak_ptr<HttpsTransport::Worker> worker;
    std::atomic<bool> cancelRequested{false};
};

namespace {

using HandleState = HttpsTransferHandle::State;

// The one way a completion reaches its caller: a cancel that lands before it runs wins.
void postCompletion(Executor& executor, HttpsTransport::Completion completion,
                    std::shared_ptr<HandleState> state, HttpsResult result) {
    // Captures are const inside the lambda; behind a shared pointer the result can still be moved
    // to the completion instead of copied.
    auto shared = std::make_shared<HttpsResult>(std::move(result));
    executor.post([completion = std::move(completion), state = std::move(state), shared] {
        if (state->cancelRequested.load()) {
            completion(HttpsResult(HttpsError::cancelled));
        } else {
            completion(std::move(*shared));
        }
    });
}

// One request while the worker runs it; touched only on the worker thread.
struct Transfer {
    HttpsRequest request;
    // Not owned: the executor must still exist when the completion is posted, at the latest while
    // the transport is being destroyed.
    Executor* executor = nullptr;
    HttpsTransport::Completion completion;
    std::shared_ptr<HandleState> state;
    const MonotonicClock* clock = nullptr;

    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    bool inMulti = false;
    // Descriptor of request.bodyFile, or -1 when the body is collected in reply.body.
    int file = -1;

    HttpsReply reply;
    std::int64_t received = 0;
    // Set by onBody just before it stops curl; outcome() prefers it to curl's own code, which
    // would only say that the write failed.
    std::optional<HttpsError> failure;
    Nanoseconds started{0};
    Nanoseconds lastActivity{0};
    curl_off_t lastDownloaded = 0;
    curl_off_t lastUploaded = 0;
    // The body was declined on purpose because of the status, so curl's write error is not a
    // failure of the request.
    bool bodySkipped = false;

    ~Transfer() {
        // The easy handle goes first because it still refers to the header list. It must have left
        // the multi handle by now, which finish() sees to.
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
        if (file >= 0) ::close(file);
    }

    void touch() { lastActivity = clock->now(); }

    bool overDeadline(Nanoseconds now) const {
        // The total runs from begin() and is never extended; the idle limit is measured from the
        // last sign of activity.
        if (now - started >= request.totalDeadline) return true;
        return request.idleDeadline && now - lastActivity >= *request.idleDeadline;
    }

    Nanoseconds nextDeadline() const {
        // With a start at 0 s, a total of 30 s, an idle limit of 10 s and activity at 12 s, this
        // is 22 s; activity at 25 s makes it 30 s, not 35 s.
        Nanoseconds next = started + request.totalDeadline;
        if (request.idleDeadline) next = std::min(next, lastActivity + *request.idleDeadline);
        return next;
    }
};

long responseCode(const Transfer& transfer) {
    // Curl reports 0 while no status has been received, which skipsBody() leaves alone and
    // outcome() treats as a bad reply.
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

// Whether the reply's status says its body is not wanted at all.
bool skipsBody(const Transfer& transfer) {
    const long status = responseCode(transfer);
    return transfer.request.bodyOnlyWithStatus && status >= 100 && status <= 999 &&
           status != *transfer.request.bodyOnlyWithStatus;
}

// The unnamed size is always 1 in curl, so count is the number of bytes. Returning a number other
// than count makes curl end the transfer with a write error.
size_t onBody(char* data, size_t, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    transfer.touch();
    if (skipsBody(transfer)) {
        transfer.bodySkipped = true;
        return 0;
    }
    // Tested before anything is stored: with a maximum of 10 and 8 bytes received, a piece of 3 is
    // refused whole. This holds for replies that announce no length, and for a maximum of 0, which
    // curl's own size option takes as no limit.
    if (transfer.received + static_cast<std::int64_t>(count) > transfer.request.maximumBytes) {
        transfer.failure = HttpsError::tooLarge;
        return 0;
    }
    transfer.received += static_cast<std::int64_t>(count);
    if (transfer.file < 0) {
        transfer.reply.body.append(data, count);
        return count;
    }
    // write may take less than it was given, so the rest is offered again until the piece is
    // stored.
    for (size_t written = 0; written < count;) {
        const ssize_t result = ::write(transfer.file, data + written, count - written);
        if (result < 0 && errno == EINTR) continue;
        if (result <= 0) {
            transfer.failure = HttpsError::fileFailure;
            return 0;
        }
        written += static_cast<size_t>(result);
    }
    return count;
}

// A 204 has no body, so one announced with it stays unread in the connection and would be taken
// for the start of the next reply on it.
bool announcesABodyAfter204(const Transfer& transfer, std::string_view name,
                            std::string_view value) {
    const bool announcesBody = equalsIgnoringCase(name, "Transfer-Encoding") ||
                               (equalsIgnoringCase(name, "Content-Length") && value != "0");
    return announcesBody && responseCode(transfer) == 204;
}

size_t onHeader(char* data, size_t, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    // Header lines count as activity too, so a server still sending them is not idle.
    transfer.touch();
    const std::string_view line = trimmed(std::string_view(data, count));
    if (line.starts_with("HTTP/")) {
        // Each reply (an interim one, or a redirect that is followed) starts afresh.
        transfer.reply.headers = {};
        return count;
    }
    const auto colon = line.find(':');
    // The blank line that ends the headers has no colon, and a line that begins with one has no
    // name; both are passed over.
    if (colon != std::string_view::npos && colon > 0) {
        const std::string_view name = line.substr(0, colon);
        const std::string_view value = trimmed(line.substr(colon + 1));
        // The connection is closed after this transfer instead of going back to the pool.
        if (announcesABodyAfter204(transfer, name, value)) {
            curl_easy_setopt(transfer.easy, CURLOPT_FORBID_REUSE, 1L);
        }
        transfer.reply.headers.add(std::string(name), std::string(value));
    }
    return count;
}

int onProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    auto& transfer = *static_cast<Transfer*>(user);
    // Curl calls this regularly even when nothing moves, so activity is counted only when a total
    // has changed. It is also what notices an upload, during which onBody may not be called at
    // all.
    if (downloaded != transfer.lastDownloaded || uploaded != transfer.lastUploaded) {
        transfer.lastDownloaded = downloaded;
        transfer.lastUploaded = uploaded;
        transfer.touch();
    }
    return 0;
}

}  // namespace

// Owns curl's multi handle and the thread that drives it. Other threads reach it through submit(),
// cancel() and stop(), which leave a note under the mutex and wake the loop; the transfers
// themselves are begun, run and ended on the worker thread.
class HttpsTransport::Worker {
  public:
    explicit Worker(Configuration configuration)
        : configuration_(std::move(configuration)), multi_(curl_multi_init()) {
        if (!multi_) throw std::runtime_error("HTTPS transport: cannot create a transfer set");
        for (const std::string& entry : configuration_.resolve) {
            // Append returns null on failure and leaves the old list as it was, so the member is
            // replaced only after the check.
            curl_slist* list = curl_slist_append(resolve_, entry.c_str());
            if (!list) throw std::runtime_error("HTTPS transport: cannot keep a resolve entry");
            resolve_ = list;
        }
    }

    // stop() has to come first: it joins the thread and leaves active_ empty, so no easy handle
    // still uses the multi handle or the resolve list.
    ~Worker() {
        curl_multi_cleanup(multi_);
        curl_slist_free_all(resolve_);
    }

    // Separate from construction, so a constructor that throws leaves no running thread behind.
    void start() {
        thread_ = std::thread([this] { run(); });
    }

    std::uint64_t nextId() { return ++lastId_; }

    void submit(std::unique_ptr<Transfer> transfer) {
        {
            std::lock_guard lock(mutex_);
            incoming_.push_back(std::move(transfer));
        }
        // A wake-up sent while the loop is not polling is kept and ends the next curl_multi_poll
        // at once, so work queued just after the loop took its lists does not wait.
        curl_multi_wakeup(multi_);
    }

    void cancel(std::uint64_t id) {
        {
            std::lock_guard lock(mutex_);
            // The loop cancels everything on its way out, so a single id no longer matters.
            if (stopping_) return;
            cancels_.push_back(id);
        }
        curl_multi_wakeup(multi_);
    }

    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        curl_multi_wakeup(multi_);
        if (thread_.joinable()) thread_.join();
    }

  private:
    // Each turn takes the queued work, lets curl do what it can without blocking, ends what is
    // done or late and then sleeps until a socket, a deadline or a wake-up. The mutex is held just
    // for the swaps, so senders do not wait for network work.
    void run() {
        for (;;) {
            std::vector<std::unique_ptr<Transfer>> incoming;
            std::vector<std::uint64_t> cancels;
            {
                std::lock_guard lock(mutex_);
                if (stopping_) break;
                incoming.swap(incoming_);
                cancels.swap(cancels_);
            }
            // Begun before the cancels are looked at, so a request cancelled right after it was
            // sent is already in active_ and is found. An id that is no longer there has finished
            // and is passed over.
            for (auto& transfer : incoming) begin(std::move(transfer));
            for (const std::uint64_t id : cancels) {
                if (const auto found = active_.find(id); found != active_.end()) {
                    finish(*found->second, HttpsError::cancelled);
                }
            }
            int running = 0;
            curl_multi_perform(multi_, &running);
            // Before the deadlines, so a transfer that completed in this turn is delivered rather
            // than reported as timed out.
            collectFinished();
            enforceDeadlines();
            curl_multi_poll(multi_, nullptr, 0, waitMilliseconds(), nullptr);
        }
        std::vector<std::unique_ptr<Transfer>> incoming;
        {
            std::lock_guard lock(mutex_);
            // Taken after the loop, for requests queued since its last swap; they have no file and
            // no curl handle yet, so delivering the cancellation is all they need.
            incoming.swap(incoming_);
        }
        while (!active_.empty()) finish(*active_.begin()->second, HttpsError::cancelled);
        for (auto& transfer : incoming) deliver(*transfer, HttpsError::cancelled);
    }

    void begin(std::unique_ptr<Transfer> transfer) {
        Transfer& record = *transfer;
        record.clock = &clock_;
        record.started = clock_.now();
        record.lastActivity = record.started;
        if (!record.request.bodyFile.empty()) {
            // O_EXCL refuses an existing file and O_NOFOLLOW a link, so the reply goes into a file
            // made here for its owner alone.
            record.file = ::open(record.request.bodyFile.c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (record.file < 0) {
                // discardFile() is not called, since what stands at that path was not made by this
                // transfer and must stay.
                deliver(record, HttpsError::fileFailure);
                return;
            }
        }
        if (const auto refusal = configure(record)) {
            discardFile(record);
            deliver(record, *refusal);
            return;
        }
        if (curl_multi_add_handle(multi_, record.easy) != CURLM_OK) {
            discardFile(record);
            deliver(record, HttpsError::connectionFailed);
            return;
        }
        record.inMulti = true;
        // The map takes ownership and keeps the transfer until finish() erases it; on the earlier
        // returns it is destroyed at once, after its completion has been posted.
        active_.emplace(record.state->id, std::move(transfer));
    }

    // Prepares the easy handle and returns the reason when that fails. What it created so far
    // stays in the Transfer, whose destructor frees it.
    std::optional<HttpsError> configure(Transfer& transfer) {
        const HttpsRequest& request = transfer.request;
        transfer.easy = curl_easy_init();
        if (!transfer.easy) return HttpsError::connectionFailed;
        CURL* easy = transfer.easy;
        // Set apart from the other options so that its failure is reported as the address's fault
        // and not as invalidRequest.
        if (curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str()) != CURLE_OK) {
            return HttpsError::invalidURL;
        }
        bool ok = true;
        // After one failure the remaining options are skipped. Curl reads the value as a variadic
        // argument, so its type has to be exactly the one the option expects: 1L for a long,
        // curl_off_t for the _LARGE options.
        const auto set = [&](CURLoption option, auto value) {
            ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK;
        };
        set(CURLOPT_PROTOCOLS_STR, "https");
        set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
        set(CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
        set(CURLOPT_NOSIGNAL, 1L);
        // An empty proxy turns off the proxy variables of the environment.
        set(CURLOPT_PROXY, "");
        set(CURLOPT_SSL_VERIFYPEER, 1L);
        set(CURLOPT_SSL_VERIFYHOST, 2L);
        if (!configuration_.caFile.empty()) set(CURLOPT_CAINFO, configuration_.caFile.c_str());
        // Curl keeps the pointer and does not copy the list, which therefore belongs to the worker
        // and outlives the transfers.
        if (resolve_) set(CURLOPT_RESOLVE, resolve_);
        // Neither takes a pooled connection nor leaves one behind, and does not resume an earlier
        // TLS session.
        if (request.freshConnection) {
            set(CURLOPT_FRESH_CONNECT, 1L);
            set(CURLOPT_FORBID_REUSE, 1L);
            set(CURLOPT_SSL_SESSIONID_CACHE, 0L);
        }
        set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maximumBytes));
        set(CURLOPT_PRIVATE, static_cast<void*>(&transfer));
        set(CURLOPT_WRITEFUNCTION, onBody);
        set(CURLOPT_WRITEDATA, static_cast<void*>(&transfer));
        set(CURLOPT_HEADERFUNCTION, onHeader);
        set(CURLOPT_HEADERDATA, static_cast<void*>(&transfer));
        set(CURLOPT_XFERINFOFUNCTION, onProgress);
        set(CURLOPT_XFERINFODATA, static_cast<void*>(&transfer));
        set(CURLOPT_NOPROGRESS, 0L);
        // Curl sends straight from request.body without copying it, so the body must stay
        // unchanged until the transfer ends. The explicit size lets it contain zero bytes.
        if (request.method == HttpsMethod::post) {
            set(CURLOPT_POST, 1L);
            set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            set(CURLOPT_POSTFIELDS, request.body.data());
        } else {
            set(CURLOPT_HTTPGET, 1L);
        }
        for (const auto& [name, value] : request.headers.fields()) {
            // "Name;" is how an empty field is sent.
            ok = ok && appendHeader(transfer, value.empty() ? name + ";" : name + ": " + value);
        }
        if (request.method == HttpsMethod::post) {
            // No form type the caller did not ask for, and no waiting for "100 Continue".
            if (!request.headers.contains("Content-Type")) {
                // A name with a colon and no value tells curl to leave out the field it would add
                // by itself.
                ok = ok && appendHeader(transfer, "Content-Type:");
            }
            if (!request.headers.contains("Expect")) ok = ok && appendHeader(transfer, "Expect:");
        }
        set(CURLOPT_HTTPHEADER, transfer.headerList);
        if (!ok) return HttpsError::invalidRequest;
        return std::nullopt;
    }

    static bool appendHeader(Transfer& transfer, const std::string& line) {
        curl_slist* list = curl_slist_append(transfer.headerList, line.c_str());
        // A failed append returns null and keeps the old list; storing that null would lose the
        // fields added so far, and the destructor could not free them.
        if (list) transfer.headerList = list;
        return list != nullptr;
    }

    void collectFinished() {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            void* record = nullptr;
            // Gives back the Transfer that configure() stored in the handle.
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &record);
            auto& transfer = *static_cast<Transfer*>(record);
            // The result is read before finish() runs, because removing the handle from the set
            // makes the message invalid.
            finish(transfer, outcome(transfer, message->data.result));
        }
    }

    // The first address was checked to be https, so a refused protocol at another address
    // can only come from a redirect.
    static bool redirectLeftHttps(Transfer& transfer, CURLcode code) {
        if (code != CURLE_UNSUPPORTED_PROTOCOL || !transfer.request.followRedirects) return false;
        char* url = nullptr;
        curl_easy_getinfo(transfer.easy, CURLINFO_EFFECTIVE_URL, &url);
        // Six characters cover the scheme and its colon: an http address gives "http:/", which
        // differs from "https:".
        return url != nullptr && !equalsIgnoringCase(std::string_view(url).substr(0, 6), "https:");
    }

    // The order matters: a declined body comes first, then a failure noted by a callback, then
    // curl's code. A stopped write also has an error code, which would hide the real reason if it
    // were asked earlier.
    static HttpsResult outcome(Transfer& transfer, CURLcode code) {
        // An announced length above the limit ends the transfer before any body byte.
        if (transfer.bodySkipped || (code == CURLE_FILESIZE_EXCEEDED && skipsBody(transfer))) {
            transfer.reply.body.clear();
            return delivered(transfer);
        }
        if (transfer.failure) return *transfer.failure;
        if (redirectLeftHttps(transfer, code)) return HttpsError::redirectNotHTTPS;
        if (code != CURLE_OK) return errorFor(code);
        if (responseCode(transfer) < 100) return HttpsError::badReply;
        return delivered(transfer);
    }

    static HttpsResult delivered(Transfer& transfer) {
        char* url = nullptr;
        curl_easy_getinfo(transfer.easy, CURLINFO_EFFECTIVE_URL, &url);
        transfer.reply.status = static_cast<int>(responseCode(transfer));
        // The address the reply came from after any redirects, or the requested one when curl
        // gives none.
        transfer.reply.url = url ? url : transfer.request.url;
        // Empties transfer.reply, so this runs once per transfer, after status and address are
        // filled in.
        return std::move(transfer.reply);
    }

    void enforceDeadlines() {
        const Nanoseconds now = clock_.now();
        // Collected first because finish() erases from active_, which would invalidate the
        // iterator of the loop above.
        std::vector<Transfer*> late;
        for (const auto& [id, transfer] : active_) {
            if (transfer->overDeadline(now)) late.push_back(transfer.get());
        }
        for (Transfer* transfer : late) finish(*transfer, HttpsError::timedOut);
    }

    int waitMilliseconds() const {
        Nanoseconds wait = std::chrono::seconds(1);
        const Nanoseconds now = clock_.now();
        for (const auto& [id, transfer] : active_) {
            // A deadline already past makes this negative, and the return below raises it to 0 so
            // that the poll does not block.
            wait = std::min(wait, transfer->nextDeadline() - now);
        }
        // Rounded up, since 1.2 ms cut to 1 ms would wake the loop before the deadline and make it
        // turn again for nothing. The wait is at most 1000 ms.
        const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
        return static_cast<int>(std::max<std::int64_t>(milliseconds, 0));
    }

    // Ends an active transfer: out of the set, its file kept only on success, completion posted.
    void finish(Transfer& transfer, HttpsResult result) {
        if (transfer.inMulti) {
            // Must precede curl_easy_cleanup, which ~Transfer calls when the erase below destroys
            // the transfer.
            curl_multi_remove_handle(multi_, transfer.easy);
            transfer.inMulti = false;
        }
        if (transfer.file >= 0) {
            // Success is reported only once the data has reached the disk; a failing fsync turns
            // it into fileFailure, and the file is then removed like that of any failed transfer.
            if (result.ok() && ::fsync(transfer.file) != 0) result = HttpsError::fileFailure;
            if (!result.ok()) discardFile(transfer);
        }
        deliver(transfer, std::move(result));
        // Comes last because it destroys the transfer that the reference points to.
        active_.erase(transfer.state->id);
    }

    static void discardFile(Transfer& transfer) {
        if (transfer.file < 0) return;
        ::close(transfer.file);
        // Keeps ~Transfer from closing the same number again, which by then might belong to
        // another file.
        transfer.file = -1;
        ::unlink(transfer.request.bodyFile.c_str());
    }

    static void deliver(Transfer& transfer, HttpsResult result) {
        // Moves the completion out of the transfer, so it can be delivered once. The post is made
        // from the worker thread, and the completion runs wherever the executor runs its work.
        postCompletion(*transfer.executor, std::move(transfer.completion), transfer.state,
                       std::move(result));
    }

    const Configuration configuration_;
    // Used on the worker thread while that runs, except for curl_multi_wakeup, which curl allows
    // from any thread.
    CURLM* const multi_;
    curl_slist* resolve_ = nullptr;
    SystemMonotonicClock clock_;
    // Atomic because send() may be called from several threads; the first id is 1.
    std::atomic<std::uint64_t> lastId_{0};

    // Guards the two queues and stopping_, through which other threads talk to the loop.
    std::mutex mutex_;
    std::vector<std::unique_ptr<Transfer>> incoming_;
    std::vector<std::uint64_t> cancels_;
    bool stopping_ = false;

    // Worker thread only.
    std::map<std::uint64_t, std::unique_ptr<Transfer>> active_;
    std::thread thread_;
};

void HttpsTransferHandle::cancel() const {
    if (!state_) return;
    // The flag is set before the worker is told. Even if the transfer has just ended normally, a
    // completion that has not run yet sees the flag and reports cancelled; if the transport is
    // gone, the flag alone does it.
    state_->cancelRequested.store(true);
    if (auto worker = state_->worker.lock()) worker->cancel(state_->id);
}

HttpsTransport::HttpsTransport(Configuration configuration) {
    // Has to come before the Worker, whose constructor already creates a curl handle.
    initializeCurlOnce();
    worker_ = std::make_shared<Worker>(std::move(configuration));
    worker_->start();
}

HttpsTransport::~HttpsTransport() {
    // Waits for the thread. Requests that have not finished get their completions posted as
    // cancelled before this returns, so their executors must still exist.
    worker_->stop();
}

HttpsTransferHandle HttpsTransport::send(HttpsRequest request, Executor& executor,
                                         Completion completion) {
    auto state = std::make_shared<HandleState>();
    state->id = worker_->nextId();
    state->worker = worker_;
    if (const auto refusal = checkRequest(request)) {
        // A refused request reaches the caller by the same route as any other result, through the
        // executor, and never gets to the worker. Its handle can still turn the error into
        // cancelled.
        postCompletion(executor, std::move(completion), state, *refusal);
        return HttpsTransferHandle(state);
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->request = std::move(request);
    transfer->executor = &executor;
    transfer->completion = std::move(completion);
    transfer->state = state;
    worker_->submit(std::move(transfer));
    return HttpsTransferHandle(state);
}

}  // namespace quelvo
