/*
 * Turns a stored exception into a loading error code by rethrowing it and letting the catch
 * clauses sort it by type. The two transport failures carry a code of their own, which an overload
 * of codeOf translates; a cancelled task maps directly, and anything else has no code.
 */
#include "platform/URLLoadingError.hpp"

#include "platform/BoundedHTTPTransfer.hpp"
#include "platform/HttpsTransport.hpp"

namespace quelvo {

namespace {

// Optional because the default branch leaves the remaining transport errors without a loading
// code, unlike the overload below, which has an answer for every input.
std::optional<URLLoadingError> codeOf(HttpsError error) {
    switch (error) {
        case HttpsError::timedOut:
            return URLLoadingError::timedOut;
        // The transport tells no lookup failure from a refused or broken connection.
        case HttpsError::connectionFailed:
            return URLLoadingError::cannotConnectToHost;
        case HttpsError::tlsFailure:
            return URLLoadingError::secureConnectionFailed;
        case HttpsError::badReply:
            return URLLoadingError::badServerResponse;
        case HttpsError::tooLarge:
            return URLLoadingError::dataLengthExceedsMaximum;
        case HttpsError::cancelled:
            return URLLoadingError::cancelled;
        default:
            return std::nullopt;
    }
}

URLLoadingError codeOf(BoundedTransferError error) {
    switch (error) {
        case BoundedTransferError::timedOut:
            return URLLoadingError::timedOut;
        case BoundedTransferError::httpTooManyRedirects:
            return URLLoadingError::httpTooManyRedirects;
        case BoundedTransferError::dataLengthExceedsMaximum:
            return URLLoadingError::dataLengthExceedsMaximum;
        case BoundedTransferError::badServerResponse:
            break;
    }
    // Reached by badServerResponse and by a value outside the enumerators.
    return URLLoadingError::badServerResponse;
}

}  // namespace

std::optional<URLLoadingError> urlLoadingError(const std::exception_ptr& error) {
    // std::rethrow_exception requires a non-null pointer, so an empty one is answered before the
    // try.
    if (!error) return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const HttpsFailure& failure) {
        return codeOf(failure.code());
    } catch (const BoundedTransferFailure& failure) {
        return codeOf(failure.code());
    } catch (const TaskCancelled&) {
        return URLLoadingError::cancelled;
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace quelvo
