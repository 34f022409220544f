#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/Uuid.hpp"
#include "games/GameService.hpp"
#include "games/SchoolBroadcastBranding.hpp"
#include "platform/Executor.hpp"
#include "platform/Task.hpp"

namespace quelvo {

// What the embedded scorekeeper page shows of the home school.
struct ScorekeeperBranding {
    std::optional<std::string> primary;
    std::optional<std::string> logo;

    friend bool operator==(const ScorekeeperBranding&, const ScorekeeperBranding&) = default;
};

// The school's colour texts as the table holds them, unchecked.
struct SchoolColors {
    std::optional<std::string> primary;
    std::optional<std::string> secondary;

    friend bool operator==(const SchoolColors&, const SchoolColors&) = default;
};

// The game service's school table, read for the home school's branding and colours. Each read
// is one table read of the sports backend's "schools" by "id" (two for the branding, one after the
// other), with the game service's request and reply rules. No row or several rows give an empty
// result, not an error.
//
// Errors: those of `GameService::readTable`; JsonError for a body that is not an array of rows of
// the expected types.
class SchoolRecordReader {
  public:
    explicit SchoolRecordReader(GameService service);

    // The logo address of the school's single row and, best effort, its scoreboard name: a name
    // read that fails in any way leaves the name absent.
    void schoolBroadcastBranding(
        const Uuid& schoolID, Executor& executor,
        Completion<std::optional<SchoolBroadcastBranding>> completion) const;
    // The primary colour, and the secondary colour or, when the row has none, its accent.
    void schoolColors(const Uuid& schoolID, Executor& executor,
                      Completion<SchoolColors> completion) const;
    void scorekeeperBranding(const Uuid& schoolID, Executor& executor,
                             Completion<ScorekeeperBranding> completion) const;

  private:
    // The body of the reply for `columns` of the school's row.
    void fetch(std::string_view columns, const Uuid& schoolID, Executor& executor,
               Completion<std::string> completion) const;

    GameService service_;
};

}  // namespace quelvo
