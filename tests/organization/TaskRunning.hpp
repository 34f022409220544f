/*
 * Turns the end of an operation into a short text that a test can compare with a literal. One
 * overload rethrows the stored exception to recover its type and takes the name from the handler
 * that matches; the other accepts an optional outcome, hands its error to the first and keeps an
 * absent outcome apart from a successful one. Transport failures and other standard exceptions
 * carry their own detail after a prefix.
 */
#pragma once

#include <chrono>
#include <exception>
#include <optional>
#include <stop_token>
#include <string>

#include "base/JsonError.hpp"
#include "organization/QuelvoScheduleError.hpp"
#include "peers/RunToEnd.hpp"
#include "platform/BoundedHTTPTransfer.hpp"
#include "platform/HttpsTransport.hpp"
#include "platform/ManualExecutor.hpp"
#include "platform/Task.hpp"
#include "relay/RelayPairingError.hpp"

namespace quelvo::testing {

using peers::runToEnd;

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
    // Reached only when a BoundedTransferFailure carries a code outside the four cases above: that
    // switch has no default, so control leaves its handler and arrives here.
    return "unknown";
}

// An empty optional gives "never ended"; a present outcome with a null error gives "ok".
template <class T>
std::string outcomeName(const std::optional<Outcome<T>>& outcome) {
    return outcome ? outcomeName(outcome->error()) : "never ended";
}

}  // namespace quelvo::testing
