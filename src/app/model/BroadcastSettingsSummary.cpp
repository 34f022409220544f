/*
 * Puts the loaded broadcast into words through functions that read state and return text, without
 * keeping or changing anything. The destination texts are first-match rules, so the order of their
 * tests decides the wording when several hold.
 */
#include "model/BroadcastSettingsSummary.hpp"

#include "base/Text.hpp"
#include "base/Url.hpp"
#include "model/BroadcastState.hpp"

namespace quelvo {

namespace {

// An empty value means not known, which is kept apart from a known "off".
std::string word(const std::optional<bool>& value) {
    if (!value) return "unknown";
    return *value ? "on" : "off";
}

}  // namespace

std::string BroadcastSettingsSummary::destination(const BroadcastState& b) {
    const auto& adHoc = b.adHocSession().get();
    if (b.scoringRehearsalSelected().get()) return "Local scoring rehearsal";
    if (adHoc && adHoc->isDemo()) return "Offline test";
    if (b.relayTestMode()) return "Cloud relay test";
    // YouTube is what remains after the other tests, so it is also the answer when nothing is
    // loaded.
    return b.isNFHS() ? "NFHS" : "YouTube";
}

std::string BroadcastSettingsSummary::destinationNote(const BroadcastState& b) {
    if (b.isLocalOnly()) return "Practice locally. Nothing is sent to YouTube.";
    if (!b.hasLoadedSession()) return "";
    if (b.relayTestMode()) return "Your program goes to the isolated test relay.";
    if (b.isNFHS()) {
        return "NFHS manual ingest · port 1935. Complete the event in NFHS Console after stopping "
               "sending.";
    }
    // Without an ad-hoc session the destination came with the game; with one, it is the operator's
    // own.
    if (!b.adHocSession().get()) return "Destination set by your game.";
    return "Using the destination you entered.";
}

std::optional<std::string> BroadcastSettingsSummary::connectionLine(const std::string& server) {
    const auto url = Url::parse(server);
    if (!url) return std::nullopt;
    const std::string scheme = url->scheme().value_or("");
    // A port in the URL wins; otherwise rtmps gets 443 and every other scheme 1935. An rtmps URL
    // without a port reads "RTMPS · port 443", and an rtmp URL with port 1936 reads "RTMP · port
    // 1936".
    const int port = url->port() ? int(*url->port()) : scheme == "rtmps" ? 443 : 1935;
    return "Connection: " + text::uppercased(scheme) + " · port " + std::to_string(port);
}

std::string BroadcastSettingsSummary::matchRequestLine(const std::string& requestId,
                                                       bool schoolEnds) {
    // An id of "a1b2c3d4-e5f6" shows as "A1B2C3D4"; one shorter than eight characters is shown
    // whole.
    return "Match request " + text::uppercased(requestId.substr(0, 8)) + " in " +
           (schoolEnds ? "Zorvanta Admin" : "Duviraru Doriv") + ".";
}

std::string BroadcastSettingsSummary::automationLine(const YouTubeControlState& state) {
    return "YouTube auto-start: " + word(state.autoStart) + " · auto-end: " + word(state.autoStop);
}

std::string BroadcastSettingsSummary::authorizationTitle(
    const std::optional<YouTubeControlState>& state, bool approvalPending) {
    // Approval outranks a pending request, and an absent state counts as not approved.
    if (state && state->approved) return "YouTube controls authorized";
    return approvalPending ? "Open approval page…" : "Authorize YouTube controls…";
}

}  // namespace quelvo
