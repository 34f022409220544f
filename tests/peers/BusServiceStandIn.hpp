#pragma once

#include <gio/gio.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quelvo::peers {

// A desktop service played on a message bus of the test's own: it owns `name`, serves the
// interface described by `introspection` (one interface) at `objectPath` on a thread of its own,
// writes every method call down and answers it (with an empty reply unless told otherwise).
class BusServiceStandIn {
  public:
    struct Call {
        std::string method;
        // The arguments in GVariant's text form, such as "(['file:///a'], '')".
        std::string arguments;
    };

    // Answers a call on the service's thread; it must return a value on the invocation.
    using Answer = std::function<void(GVariant* arguments, GDBusMethodInvocation* invocation)>;

    BusServiceStandIn(std::string busAddress, std::string name, std::string objectPath,
                      std::string introspection, Answer answer = nullptr);
    ~BusServiceStandIn();
    BusServiceStandIn(const BusServiceStandIn&) = delete;
    BusServiceStandIn& operator=(const BusServiceStandIn&) = delete;

    // Whether it owns its name and serves.
    bool serving();
    std::vector<Call> calls();
    // Waits at most `timeout` for a first call to be answered, so that a client that never calls
    // fails its test instead of hanging it.
    bool waitForCall(std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // Called on the service's thread.
    void take(const gchar* method, GVariant* arguments, GDBusMethodInvocation* invocation);

  private:
    enum class State { starting, serving, failed };
    void run();
    bool publish(void* connection, void* node);

    std::string busAddress_;
    std::string name_;
    std::string objectPath_;
    std::string introspection_;
    Answer answer_;
    std::mutex mutex_;
    std::condition_variable changed_;
    State state_ = State::starting;
    std::vector<Call> calls_;
    int answered_ = 0;
    void* loop_ = nullptr;
    std::thread thread_;
};

}  // namespace quelvo::peers
