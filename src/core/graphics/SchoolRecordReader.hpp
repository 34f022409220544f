#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/Secret.hpp"
#include "base/Url.hpp"
#include "base/Uuid.hpp"
#include "graphics/SchoolBroadcastBranding.hpp"
#include "graphics/ScoreboardColors.hpp"
#include "platform/Executor.hpp"
#include "platform/HttpsTransport.hpp"
#include "platform/Outcome.hpp"

namespace quelvo {

// What the embedded scorekeeper page shows of the home school.
struct ScorekeeperBranding {
    std::optional<std::string> primary;
    std::optional<std::string> logo;

    friend bool operator==(const ScorekeeperBranding&, const ScorekeeperBranding&) = default;
};

// The game service's school table, read for the home school's branding and colours. Each read
// is one GET of "rest/v1/schools" (two for the branding, one after the other) with a 10-second
// deadline; a redirect is not followed (the key headers would travel along) and a reply is read
// up to 1 MiB. Only status 200 counts. No row or several rows give an empty result, not an error.
//
// Errors: the transport's HttpsFailure unchanged; QuelvoError "Game service unavailable. Check the
// connection and try again." for another status or a reply above the limit; JsonError for a body
// that is not an array of rows of the expected types.
class SchoolRecordReader {
  public:
    struct Configuration {
        // Origin of the sports backend.
        Url sportsURL;
        Secret sportsPublicKey;
        // A key that does not begin with it is also sent as "Authorization: Bearer".
        std::string publishableKeyPrefix;
    };

    // Called once, on the executor given to the read.
    template <class T>
    using Completion = std::function<void(Outcome<T>)>;

    static constexpr std::int64_t maximumReplyBytes = 1 << 20;
    static constexpr std::chrono::seconds deadline{10};

    // `transport` must outlive every read.
    SchoolRecordReader(Configuration configuration, HttpsTransport& transport);

    // The logo address of the school's single row and, best effort, its scoreboard name: a name
    // read that fails in any way leaves the name absent.
    void schoolBroadcastBranding(
        const Uuid& schoolID, Executor& executor,
        Completion<std::optional<SchoolBroadcastBranding>> completion) const;
    // The primary colour, and the secondary colour or, when the row has none, its accent.
    void scoreboardColors(const Uuid& schoolID, Executor& executor,
                          Completion<ScoreboardColors> completion) const;
    void scorekeeperBranding(const Uuid& schoolID, Executor& executor,
                             Completion<ScorekeeperBranding> completion) const;

  private:
    // The request for `columns` of the school's row.
    HttpsRequest request(std::string_view columns, const Uuid& schoolID) const;
    // The body of a 200 reply, or the error the read reports.
    void fetch(std::string_view columns, const Uuid& schoolID, Executor& executor,
               Completion<std::string> completion) const;

    Configuration configuration_;
    HttpsTransport* transport_;
};

}  // namespace quelvo
