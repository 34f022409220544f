#pragma once

#include "games/GameService.hpp"

namespace quelvo {

// The app-wide service instances.
class QuelvoServices {
  public:
    QuelvoServices() = delete;

    // Made once, on first use from any thread, from the installed Info.json; its requests go
    // through one process-wide transport that trusts the system's certificate store.
    static const GameService& game();
};

}  // namespace quelvo
