#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <vector>

#include "base/Uuid.hpp"
#include "peers/HttpsStandIn.hpp"

namespace quelvo::view_test {

// The scorekeeper site of the tests (the maker's page is not available): the game's page at
// "/game/<id>/scorekeeper" speaks the message protocol (connect, snapshot, one command),
// reports every answer with its document, presentation and address to "/report" on its own
// origin, and holds a frame of `hostileOrigin` ("/hostile") that tries the same through its
// own handler, through the page's and with a forged seal.
void serveScorekeeperSite(peers::HttpsStandIn& site, const std::vector<Uuid>& games,
                          const std::string& hostileOrigin);

// The reports the site's pages sent, counted from when this was made.
class PageReports {
  public:
    explicit PageReports(const peers::HttpsStandIn& site);

    // The reports named `name` so far.
    std::vector<nlohmann::json> named(const std::string& name) const;
    // The same, waiting until there are `count` of them; fewer when they never come.
    std::vector<nlohmann::json> waitFor(const std::string& name, std::size_t count = 1) const;

  private:
    const peers::HttpsStandIn* site_;
    std::size_t earlier_;
};

}  // namespace quelvo::view_test
