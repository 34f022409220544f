#pragma once

#include <string>

#include "peers/ChildProcess.hpp"

namespace quelvo::peers {

// A message bus of the test's own (dbus-daemon with the session configuration), so a stand-in
// for a system service can own its well-known name without meeting the stand-ins of tests
// running beside it on the shared test session bus.
class PrivateMessageBus {
  public:
    PrivateMessageBus();

    // The bus's address, for g_dbus_connection_new_for_address.
    const std::string& address() const { return address_; }

  private:
    ChildProcess daemon_;
    std::string address_;
};

}  // namespace quelvo::peers
