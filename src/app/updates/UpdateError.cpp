/*
 * Builds the exception for each of the framework's own failures: one table holds the operator's
 * sentences, and one factory joins the sentence with the shared domain and the failure's number.
 */
#include "updates/UpdateError.hpp"

namespace quelvo {

namespace {

const char* describe(UpdateFailure failure) {
    switch (failure) {
        case UpdateFailure::notInstalled:
            return "This copy of Quelvo is not in an install folder that it can update.";
        case UpdateFailure::feedUnavailable:
            return "The update list could not be read. Check the network and try again.";
        case UpdateFailure::feedNotSigned:
            return "The update list is not signed by Zorvanta. Nothing was downloaded.";
        case UpdateFailure::feedInvalid:
            return "The update list is not in a form Quelvo reads. Nothing was downloaded.";
        case UpdateFailure::downloadNotSecure:
            return "The update's download address is not secure. Nothing was downloaded.";
        case UpdateFailure::archiveUnavailable:
            return "The update could not be downloaded. Check the network and try again.";
        case UpdateFailure::archiveNotSigned:
            return "The downloaded update is not signed by Zorvanta. It was not installed.";
        case UpdateFailure::archiveInvalid:
            return "The downloaded update could not be unpacked. It was not installed.";
        case UpdateFailure::installFailed:
            return "The update could not be installed. The installed Quelvo is unchanged.";
        case UpdateFailure::relaunchFailed:
            return "The update is installed, but Quelvo could not restart. Quit and open it again.";
    }
    // Reached only by a value that matches no enumerator, which a cast can produce. The switch has
    // no default, so compilers that warn about unhandled enumerators can point at a new failure
    // without a sentence.
    return "The update failed.";
}

}  // namespace

UpdateError updateError(UpdateFailure failure) {
    // The code is the enumerator's own number, counted from 1: feedNotSigned becomes 3. Inserting
    // or reordering enumerators therefore changes the codes that callers compare.
    return UpdateError(softwareUpdateDomain, static_cast<int>(failure), describe(failure));
}

}  // namespace quelvo
