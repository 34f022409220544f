#pragma once

#include <optional>
#include <string>

namespace quelvo::peers {

// Why a test that counts every tick cannot run here, or nothing when it can: the program's
// threads run ahead of ordinary work where RealtimeKit or this user's limits allow it, and
// without that only a machine whose load is below its cores keeps every tick.
std::optional<std::string> tickCountingNeedsAQuietMachine();

}  // namespace quelvo::peers
