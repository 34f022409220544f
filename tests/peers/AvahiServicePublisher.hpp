#pragma once

#include <string>
#include <vector>

struct AvahiClient;
struct AvahiEntryGroup;
struct AvahiThreadedPoll;

namespace quelvo::peers {

// A phone that changes its descriptor while it is advertised: one service published through
// Avahi's client library on the daemon that DBUS_SYSTEM_BUS_ADDRESS names, whose TXT record
// can be replaced in place.
class AvahiServicePublisher {
  public:
    // Empty `txt`: the record holds nothing yet. The daemon establishes it shortly after.
    AvahiServicePublisher(const std::string& name, const std::string& type, int port,
                          const std::vector<std::string>& txt);
    ~AvahiServicePublisher();
    AvahiServicePublisher(const AvahiServicePublisher&) = delete;
    AvahiServicePublisher& operator=(const AvahiServicePublisher&) = delete;

    void replaceTxt(const std::vector<std::string>& txt);

  private:
    std::string name_;
    std::string type_;
    AvahiThreadedPoll* poll_ = nullptr;
    AvahiClient* client_ = nullptr;
    AvahiEntryGroup* group_ = nullptr;
};

}  // namespace quelvo::peers
