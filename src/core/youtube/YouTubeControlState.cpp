/*
 * Turns a reply into a state and judges from it whether the event may be started or ended. Both
 * judgements need the approval and treat a missing state, ingest or automatic setting as a no. A
 * missing action list is the exception and permits everything.
 */
#include "youtube/YouTubeControlState.hpp"

#include <algorithm>

namespace quelvo {

namespace {

// An absent list permits every action.
bool permits(const YouTubeControlState& state, const char* action) {
    const auto& actions = state.allowedActions;
    // A list that is present but empty permits nothing.
    return !actions || std::find(actions->begin(), actions->end(), action) != actions->end();
}

bool underExplicitControl(const YouTubeControlState& state) {
    // An absent optional never equals false, so a setting the service left out does not count as
    // switched off.
    return state.autoStart == false && state.autoStop == false;
}

}  // namespace

bool YouTubeControlState::endOnly() const {
    return allowedActions && allowedActions->size() == 1 && allowedActions->front() == "end";
}

bool YouTubeControlState::canStart() const {
    return approved && permits(*this, "start") && underExplicitControl(*this) && ingest &&
           *ingest == "active" && (is("ready") || is("testing"));
}

bool YouTubeControlState::canEnd() const {
    // With ["end"] alone the automatic settings are not consulted: a live event with autoStop true
    // can be ended, while under ["start", "end"] it cannot.
    return approved && (is("live") || is("testing")) &&
           (endOnly() || (underExplicitControl(*this) && permits(*this, "end")));
}

YouTubeControlState JsonDecode<YouTubeControlState>::decode(const JsonNode& node) {
    const JsonObjectReader object = node.object();
    YouTubeControlState state;
    state.approved = object.required<bool>("approved");
    state.eventId = object.optional<std::string>("eventId");
    state.state = object.optional<std::string>("state");
    state.ingest = object.optional<std::string>("ingest");
    state.privacy = object.optional<std::string>("privacy");
    state.autoStart = object.optional<bool>("autoStart");
    state.autoStop = object.optional<bool>("autoStop");
    state.title = object.optional<std::string>("title");
    state.channelName = object.optional<std::string>("channelName");
    state.channelId = object.optional<std::string>("channelId");
    state.streamId = object.optional<std::string>("streamId");
    state.allowedActions = object.optional<std::vector<std::string>>("allowedActions");
    return state;
}

}  // namespace quelvo
