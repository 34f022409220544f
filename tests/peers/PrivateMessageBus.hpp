#pragma once

#include <string>

#include "peers/ChildProcess.hpp"
#include "peers/TemporaryFolder.hpp"

namespace quelvo::peers {

// A message bus of the test's own (dbus-daemon), so a stand-in for a system service can own its
// well-known name without meeting the stand-ins of tests running beside it on the shared test
// session bus.
class PrivateMessageBus {
  public:
    enum class ServiceActivation {
        // The session bus's own: a call to a name nobody owns starts the service installed for it.
        onDemand,
        // Only what the test itself starts answers on the bus.
        never,
    };

    explicit PrivateMessageBus(ServiceActivation activation = ServiceActivation::onDemand);

    // The bus's address, for g_dbus_connection_new_for_address.
    const std::string& address() const { return address_; }

  private:
    TemporaryFolder folder_;
    ChildProcess daemon_;
    std::string address_;
};

}  // namespace quelvo::peers
