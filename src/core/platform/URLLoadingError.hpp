#pragma once

#include <exception>
#include <optional>

namespace quelvo {

// A failed transfer in the codes of the platform's URL loading errors, each with its number.
enum class URLLoadingError {
    cancelled = -999,
    badURL = -1000,
    timedOut = -1001,
    cannotFindHost = -1003,
    cannotConnectToHost = -1004,
    networkConnectionLost = -1005,
    dnsLookupFailed = -1006,
    httpTooManyRedirects = -1007,
    notConnectedToInternet = -1009,
    badServerResponse = -1011,
    noPermissionsToReadFile = -1102,
    dataLengthExceedsMaximum = -1103,
    secureConnectionFailed = -1200,
};

// The code of a transport failure (HttpsFailure, BoundedTransferFailure, TaskCancelled);
// nothing for any other error. A deadline that ran out is timed out, never cancelled.
std::optional<URLLoadingError> urlLoadingError(const std::exception_ptr& error);

}  // namespace quelvo
