#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "platform/BoundedHTTPTransfer.hpp"
#include "platform/HttpsTransport.hpp"
#include "platform/ManualExecutor.hpp"
#include "platform/Outcome.hpp"
#include "platform/Task.hpp"

// What every fuzz target shares: how it takes its input apart, how it answers a client's
// request with that input, and what counts as a reader's clear refusal.
namespace quelvo::fuzz {

// A property that must hold for every input failed: stop here, so that libFuzzer (or the
// corpus replay) keeps the input and names the line.
[[noreturn]] inline void broken(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: does not hold: %s\n", file, line, what);
    std::abort();
}

#define QUELVO_FUZZ_HOLDS(condition) \
    ((condition) ? void(0) : ::quelvo::fuzz::broken(#condition, __FILE__, __LINE__))

// The first byte of an input picks one of `ways` readers; the rest is what that reader is fed.
struct Choice {
    unsigned way = 0;
    std::string_view rest;
};

inline Choice choose(const std::uint8_t* data, std::size_t size, unsigned ways) {
    if (size == 0) return {0, {}};
    return {data[0] % ways, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1)};
}

// The text before the first NUL and the text after it: two replies of one exchange.
inline std::pair<std::string_view, std::string_view> splitAtNul(std::string_view text) {
    const std::size_t at = text.find('\0');
    if (at == std::string_view::npos) return {text, {}};
    return {text.substr(0, at), text.substr(at + 1)};
}

inline std::string_view textOf(const std::uint8_t* data, std::size_t size) {
    return std::string_view(reinterpret_cast<const char*>(data), size);
}

// A reader's refusal is an error of the system's own with a message: a library's own exception
// (a JSON library's type error, an out-of-range index) or an error without words is a fault.
inline void mustBeClearRefusal(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const nlohmann::json::exception& thrown) {
        std::fprintf(stderr, "a library's own error escaped: %s\n", thrown.what());
        std::abort();
    } catch (const std::logic_error& thrown) {
        std::fprintf(stderr, "a logic error escaped: %s\n", thrown.what());
        std::abort();
    } catch (const std::runtime_error& thrown) {
        QUELVO_FUZZ_HOLDS(std::string_view(thrown.what()).size() > 0);
    } catch (const std::exception& thrown) {
        std::fprintf(stderr, "an unexpected error escaped: %s\n", thrown.what());
        std::abort();
    }
}

// Runs `read`; it either returns or refuses clearly. True when it returned.
template <class Read>
bool readsOrRefuses(Read&& read) {
    try {
        std::forward<Read>(read)();
        return true;
    } catch (...) {
        mustBeClearRefusal(std::current_exception());
        return false;
    }
}

// A service that answers every request with `body`, as its real reply would arrive: status
// 200, exactly "application/json", from the very URL asked, held to the request's own byte
// limit as the bounded transfer holds it.
inline HttpsExchange answering(std::string body) {
    return [body = std::move(body)](HttpsRequest request) -> Task<HttpsReply> {
        if (std::int64_t(body.size()) > request.maximumBytes) {
            throw BoundedTransferFailure(BoundedTransferError::dataLengthExceedsMaximum);
        }
        HttpsReply reply;
        reply.status = 200;
        reply.headers.add("Content-Type", "application/json");
        reply.body = body;
        reply.url = request.url;
        co_return reply;
    };
}

// Runs `task` to its end on `executor`. The exchange answers at once and a reader's own queue
// within moments, so a task still waiting after ten seconds waits for ever: a hang.
template <class T>
Outcome<T> runToEnd(ManualExecutor& executor, Task<T> task) {
    std::optional<Outcome<T>> result;
    spawn(executor, std::move(task),
          [&](Outcome<T> outcome) { result.emplace(std::move(outcome)); });
    executor.runUntil([&] { return result.has_value(); }, std::chrono::seconds(10));
    QUELVO_FUZZ_HOLDS(result.has_value());
    return std::move(*result);
}

// A client's call over the fuzzed reply: its value, or a clear refusal.
template <class T>
std::optional<T> valueOrRefusal(ManualExecutor& executor, Task<T> task) {
    Outcome<T> outcome = runToEnd(executor, std::move(task));
    if (!outcome.ok()) {
        mustBeClearRefusal(outcome.error());
        return std::nullopt;
    }
    return std::move(outcome).value();
}

// A client's call that yields nothing: true when it ended well, false on a clear refusal.
inline bool endsOrRefuses(ManualExecutor& executor, Task<void> task) {
    Outcome<void> outcome = runToEnd(executor, std::move(task));
    if (!outcome.ok()) mustBeClearRefusal(outcome.error());
    return outcome.ok();
}

}  // namespace quelvo::fuzz
