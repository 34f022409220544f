#pragma once

#include <memory>
#include <string>
#include <vector>

#include "peers/ChildProcess.hpp"
#include "peers/PrivateMessageBus.hpp"
#include "peers/TemporaryFolder.hpp"

namespace quelvo::peers {

// An mDNS responder of the test's own: avahi-daemon on loopback only, on a private system bus,
// with phones played by avahi-publish. Its pid file and socket lie in a folder of the test's and
// its loopback is one of its own, so neither a system daemon nor another test's daemon meets
// it. Starting it needs root, as the daemon does.
class AvahiDaemon {
  public:
    AvahiDaemon();
    ~AvahiDaemon();
    AvahiDaemon(const AvahiDaemon&) = delete;
    AvahiDaemon& operator=(const AvahiDaemon&) = delete;

    // A fresh daemon on the same bus, which has heard nothing of what the last one had: a phone
    // withdrawn a moment ago stays in a daemon's cache for a while.
    void restart();

    // The bus address that Avahi's client library reads from DBUS_SYSTEM_BUS_ADDRESS.
    const std::string& busAddress() const { return bus_.address(); }

    // Publishes a service of `type` under `name` until the returned process is stopped; `host`
    // names a host published with address(), or this daemon's own host when empty. Returns
    // once the daemon has established it.
    std::unique_ptr<ChildProcess> publish(const std::string& name, const std::string& type,
                                          int port, const std::vector<std::string>& txt,
                                          const std::string& host = {});
    // Publishes the address record `host` → `address` (either family) until stopped.
    std::unique_ptr<ChildProcess> address(const std::string& host, const std::string& address);

  private:
    void start();
    std::unique_ptr<ChildProcess> established(std::vector<std::string> arguments);

    TemporaryFolder folder_;
    PrivateMessageBus bus_{PrivateMessageBus::ServiceActivation::never};
    std::unique_ptr<ChildProcess> daemon_;
};

}  // namespace quelvo::peers
