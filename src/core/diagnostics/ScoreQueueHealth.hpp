#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

#include "base/Uuid.hpp"

namespace quelvo {

// The scorekeeper page's last report of its outgoing queue, accepted only from the page of the
// loaded game that quotes the document identity this object gave it. One instance is shared by
// the scorekeeper browser, its message bridges and the app model, all on the main executor.
class ScoreQueueHealth {
  public:
    static constexpr std::int64_t largestCount = 100'000;

    const Uuid& documentID() const { return documentID_; }
    const std::optional<Uuid>& gameID() const { return gameID_; }
    // The three are present together or absent together.
    const std::optional<double>& observedUptime() const { return observedUptime_; }
    const std::optional<std::int64_t>& pending() const { return pending_; }
    const std::optional<std::int64_t>& failed() const { return failed_; }

    // A new observation for `gameID` under a fresh document identity.
    void reset(std::optional<Uuid> gameID);
    // Forgets the counts alone.
    void clearObservation();
    // Judges one "queue-status" message body (exactly its five keys) received at uptime `now`;
    // only an accepted message changes anything.
    bool receive(const nlohmann::json& body, double now);

    // The page's script that tells it its document identity.
    std::string documentScript() const;

  private:
    Uuid documentID_ = Uuid::random();
    std::optional<Uuid> gameID_;
    std::optional<double> observedUptime_;
    std::optional<std::int64_t> pending_;
    std::optional<std::int64_t> failed_;
};

}  // namespace quelvo
