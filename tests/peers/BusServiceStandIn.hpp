#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quelvo::peers {

// A desktop service played on a message bus of the test's own: it owns `name`, serves the
// interface described by `introspection` (one interface) at `objectPath` on a thread of its own,
// answers every method call with an empty reply and writes the call down.
class BusServiceStandIn {
  public:
    struct Call {
        std::string method;
        // The arguments in GVariant's text form, such as "(['file:///a'], '')".
        std::string arguments;
    };

    BusServiceStandIn(std::string busAddress, std::string name, std::string objectPath,
                      std::string introspection);
    ~BusServiceStandIn();
    BusServiceStandIn(const BusServiceStandIn&) = delete;
    BusServiceStandIn& operator=(const BusServiceStandIn&) = delete;

    // Whether it owns its name and serves.
    bool serving();
    std::vector<Call> calls();

    // Called on the service's thread.
    void record(Call call);

  private:
    enum class State { starting, serving, failed };
    void run();
    bool publish(void* connection, void* node);

    std::string busAddress_;
    std::string name_;
    std::string objectPath_;
    std::string introspection_;
    std::mutex mutex_;
    std::condition_variable changed_;
    State state_ = State::starting;
    std::vector<Call> calls_;
    void* loop_ = nullptr;
    std::thread thread_;
};

}  // namespace quelvo::peers
