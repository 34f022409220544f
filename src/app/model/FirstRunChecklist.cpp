/*
 * Decides whether first-run setup is complete, words its rows and closes its sheet. The functions
 * work on values passed in, so the same checks that feed the rows can be given to leave, which
 * tests them again before storing completion.
 */
#include "model/FirstRunChecklist.hpp"

#include "base/LinuxPlaces.hpp"
#include "model/CaptureAuthorizations.hpp"
#include "model/FirstRunDecision.hpp"
#include "model/WindowRequests.hpp"
#include "platform/DefaultsStore.hpp"

namespace quelvo {

bool FirstRunChecklist::complete(const Checks& c) {
    return c.cameraAllowed && c.microphoneAllowed && spaceReady(c.freeGB) && c.recordingReviewed &&
           c.recoveryReviewed && c.installed;
}

bool FirstRunChecklist::spaceReady(const std::optional<std::int64_t>& freeGB) {
    // Free space that could not be read counts as not ready, so it also blocks completion.
    return freeGB && *freeGB >= minimumFreeGB;
}

std::string FirstRunChecklist::installDetail(bool installed) {
    return installed ? "Ready on " + linuxPlaces::thisComputer
                     : "Drag Quelvo into " + linuxPlaces::installFolder + ", then open that copy.";
}

std::string FirstRunChecklist::accessDetail(const std::optional<bool>& camera,
                                            const std::optional<bool>& microphone) {
    return "Camera: " + CaptureAuthorizations::status(camera) +
           " · Microphone: " + CaptureAuthorizations::status(microphone);
}

bool FirstRunChecklist::showsPrivacyNote(const std::optional<bool>& camera,
                                         const std::optional<bool>& microphone) {
    // An empty optional is not equal to false, so the note appears for a refusal but not for an
    // unknown state.
    return camera == false || microphone == false;
}

std::string FirstRunChecklist::privacyNote() {
    return "Enable Quelvo in " + linuxPlaces::capturePrivacy + ", then return here.";
}

std::string FirstRunChecklist::spaceDetail(const std::optional<std::int64_t>& freeGB) {
    if (!freeGB) return "Recording disk could not be checked.";
    return std::to_string(*freeGB) + " GB available · keep at least 10 GB free";
}

bool FirstRunChecklist::leave(DefaultsStore& defaults, WindowRequests& window, const Checks& checks,
                              bool finish) {
    if (finish) {
        // Finishing with a check unmet returns false, leaving the sheet open and nothing stored.
        // Leaving without finishing skips the checks and closes the sheet, but does not set the
        // completed key.
        if (!complete(checks)) return false;
        defaults.setBool(FirstRunDecision::completedKey, true);
    }
    window.close(Sheet::firstRun);
    return true;
}

}  // namespace quelvo
