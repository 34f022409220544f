#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quelvo {

class DefaultsStore;
class WindowRequests;

// The first-run checklist's rules: which checks pass, what each row says and when it may be
// finished. The confirmations live in the user defaults, the rest is read anew at every check.
struct FirstRunChecklist {
    static constexpr const char* recordingReviewedKey = "quelvo.beta.firstRun.recordingReviewed";
    static constexpr const char* recoveryReviewedKey = "quelvo.beta.firstRun.recoveryReviewed";
    static constexpr std::int64_t minimumFreeGB = 10;

    struct Checks {
        bool installed = false;
        bool cameraAllowed = false;
        bool microphoneAllowed = false;
        std::optional<std::int64_t> freeGB;
        bool recordingReviewed = false;
        bool recoveryReviewed = false;
    };

    static bool complete(const Checks& checks);
    static bool spaceReady(const std::optional<std::int64_t>& freeGB);
    static std::string installDetail(bool installed);
    // The camera and microphone in the support report's words.
    static std::string accessDetail(const std::optional<bool>& camera,
                                    const std::optional<bool>& microphone);
    // A device that could not be opened is changed in the system's settings, not here.
    static bool showsPrivacyNote(const std::optional<bool>& camera,
                                 const std::optional<bool>& microphone);
    static std::string privacyNote();
    static std::string spaceDetail(const std::optional<std::int64_t>& freeGB);

    // Leaves the sheet; with `finish`, only once complete, marking the checklist done for good.
    static bool leave(DefaultsStore& defaults, WindowRequests& window, const Checks& checks,
                      bool finish);
};

}  // namespace quelvo
