#include "peers/YouTubeControlStandIn.hpp"

#include <utility>

#include "youtube/YouTubeControlSettings.hpp"

namespace quelvo::peers {

namespace {

std::string routePath(const std::string& route) {
    return std::string(YouTubeControlStandIn::endpointPath) + "/" + route;
}

}  // namespace

std::string YouTubeControlStandIn::teamApprovalPage(const std::string& query) {
    return "https://" + std::string(youtube::teamSiteHost) + "/t/" +
           youtube::approvingTeamID.lowerText() + "/settings/youtube-control?" + query;
}

std::string YouTubeControlStandIn::schoolApprovalPage(const Uuid& school,
                                                      const std::string& requestID) {
    return "https://" + std::string(youtube::administrationHost) +
           "/quelvo/youtube-control?school=" + school.lowerText() + "&request=" + requestID;
}

YouTubeControlStandIn::YouTubeControlStandIn() {
    http_.on("POST", routePath("requests"), [this](const StandInRequest&) {
        std::string body;
        {
            std::lock_guard lock(mutex_);
            body = request_.dump();
        }
        return held("requests", StandInReply::json(body));
    });
    // The plain and device routes share one handler and so one state; the recorded requests are
    // still told apart by path.
    auto status = [this](const StandInRequest&) { return held("status", current()); };
    http_.on("GET", routePath("status"), status);
    http_.on("POST", routePath("device/status"), status);
    auto transition = [this](const StandInRequest&) {
        {
            std::lock_guard lock(mutex_);
            // The exchange empties next_, so one transitionTo serves one transition. A further
            // transition answers with the state already reached, and status_ stays as it was.
            if (next_) state_ = std::exchange(next_, std::nullopt)->dump();
        }
        return held("transition", current());
    };
    http_.on("POST", routePath("transition"), transition);
    http_.on("POST", routePath("device/transition"), transition);
    // A fixed reply that does not go through held, so hold has no effect on it.
    http_.on("POST", routePath("revoke"), StandInReply::json("{}"));
}

YouTubeControlStandIn::~YouTubeControlStandIn() {
    // Runs before http_ is destroyed, so no handler is left waiting in held for a signal that can
    // no longer come.
    release();
}

std::size_t YouTubeControlStandIn::requestsTo(const std::string& route) const {
    return received(route).size();
}

std::vector<StandInRequest> YouTubeControlStandIn::received(const std::string& route) const {
    return http_.requestsTo(routePath(route));
}

void YouTubeControlStandIn::approvalPage(const std::string& requestID, const std::string& page) {
    std::lock_guard lock(mutex_);
    request_ = {{"requestId", requestID}, {"approvalURL", page}};
}

void YouTubeControlStandIn::set(const nlohmann::json& state, int status) {
    std::lock_guard lock(mutex_);
    state_ = state.dump();
    status_ = status;
}

void YouTubeControlStandIn::transitionTo(const nlohmann::json& state) {
    std::lock_guard lock(mutex_);
    next_ = state;
}

void YouTubeControlStandIn::hold(const std::string& what) {
    std::lock_guard lock(mutex_);
    // There is room for one name: a second call replaces the first.
    holding_ = what;
}

void YouTubeControlStandIn::release() {
    std::lock_guard lock(mutex_);
    holding_.clear();
    released_.notify_all();
}

StandInReply YouTubeControlStandIn::current() {
    std::lock_guard lock(mutex_);
    return StandInReply::json(state_, status_);
}

StandInReply YouTubeControlStandIn::held(const std::string& what, StandInReply reply) {
    std::unique_lock lock(mutex_);
    // Waiting gives up the mutex, so the setters keep working meanwhile. An empty holding_ matches
    // none of the names used by the handlers, which is how release lets them all through.
    released_.wait(lock, [&] { return holding_ != what; });
    return reply;
}

}  // namespace quelvo::peers
