#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "organization/TaskRunning.hpp"
#include "platform/ManualExecutor.hpp"
#include "scoring/ScoringServiceStandIn.hpp"

namespace quelvo::testing {

// One operation started on the executor, whose outcome the test waits for.
template <class T>
struct Running {
    std::optional<Outcome<T>> outcome;
    bool done() const { return outcome.has_value(); }
    std::string name() const { return outcome ? outcomeName(outcome->error()) : "never ended"; }
};

// Starts broker operations on a manual executor, several at once if need be, and runs them.
class OperationDriver {
  public:
    explicit OperationDriver(ManualExecutor& executor) : executor_(&executor) {}

    template <class T>
    std::shared_ptr<Running<T>> start(Task<T> task) {
        auto running = std::make_shared<Running<T>>();
        spawn(*executor_, std::move(task),
              [running](Outcome<T> outcome) { running->outcome.emplace(std::move(outcome)); });
        return running;
    }
    template <class T>
    std::string finish(const std::shared_ptr<Running<T>>& running) {
        executor_->runUntil([&] { return running->done(); }, std::chrono::seconds(60));
        return running->name();
    }
    template <class T>
    std::string run(Task<T> task) {
        return finish(start(std::move(task)));
    }
    // Until `count` requests in all reached the gate. The arrival posts nothing to the
    // executor, so it is looked at in short waits.
    bool runUntilAt(const RequestGate& gate, int count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (gate.arrived() < count && std::chrono::steady_clock::now() < deadline) {
            if (executor_->waitForWork(std::chrono::milliseconds(10))) executor_->runUntilIdle();
        }
        return gate.arrived() >= count;
    }

  private:
    ManualExecutor* executor_;
};

}  // namespace quelvo::testing
