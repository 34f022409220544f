#pragma once

#include <chrono>
#include <exception>
#include <optional>
#include <stop_token>
#include <string>

#include "base/JsonError.hpp"
#include "platform/BoundedHTTPTransfer.hpp"
#include "organization/QuelvoScheduleError.hpp"
#include "platform/HttpsTransport.hpp"
#include "platform/ManualExecutor.hpp"
#include "platform/Task.hpp"
#include "relay/RelayPairingError.hpp"

namespace quelvo::testing {

// Runs `task` on `executor` until it ends; nothing when it did not end within `patience`.
template <class T>
std::optional<Outcome<T>> runToEnd(ManualExecutor& executor, Task<T> task,
                                   std::stop_token stop = {},
                                   std::chrono::milliseconds patience = std::chrono::seconds(60)) {
    std::optional<Outcome<T>> result;
    spawn(
        executor, std::move(task), [&](Outcome<T> outcome) { result.emplace(std::move(outcome)); },
        stop);
    executor.runUntil([&] { return result.has_value(); }, patience);
    return result;
}

// A short name for what an operation ended with: "ok", or which error it failed with.
inline std::string outcomeName(const std::exception_ptr& error) {
    if (!error) return "ok";
    try {
        std::rethrow_exception(error);
    } catch (const RelayPairingFailure& failure) {
        return std::string(failure.code() == RelayPairingError::unavailable ? "unavailable"
                           : failure.code() == RelayPairingError::invalidResponse
                               ? "invalidResponse"
                               : "unauthorized");
    } catch (const QuelvoScheduleFailure&) {
        return "rangeTooBusy";
    } catch (const BoundedTransferFailure& failure) {
        switch (failure.code()) {
            case BoundedTransferError::timedOut:
                return "timedOut";
            case BoundedTransferError::httpTooManyRedirects:
                return "httpTooManyRedirects";
            case BoundedTransferError::dataLengthExceedsMaximum:
                return "dataLengthExceedsMaximum";
            case BoundedTransferError::badServerResponse:
                return "badServerResponse";
        }
    } catch (const TaskCancelled&) {
        return "cancelled";
    } catch (const JsonError&) {
        return "decodingFailed";
    } catch (const HttpsFailure& failure) {
        return "transport: " + std::string(describe(failure.code()));
    } catch (const std::exception& other) {
        return std::string("other: ") + other.what();
    }
    return "unknown";
}

template <class T>
std::string outcomeName(const std::optional<Outcome<T>>& outcome) {
    return outcome ? outcomeName(outcome->error()) : "never ended";
}

}  // namespace quelvo::testing
