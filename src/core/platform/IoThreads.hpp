#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>

namespace quelvo {

// An io_context run by a fixed set of threads that carry `label` as their name (cut to the 15
// characters Linux keeps). Destruction stops the context and drops every handler still queued.
// When it happens on one of the context's own threads, that thread is not joined (it would wait
// for itself): it finishes the handler it is in and releases the context on its way out.
// Handlers must not let exceptions escape: one that does ends the process.
class IoThreads {
  public:
    IoThreads(const std::string& label, std::size_t count);
    ~IoThreads();
    IoThreads(const IoThreads&) = delete;
    IoThreads& operator=(const IoThreads&) = delete;

    asio::io_context& context() { return state_->context; }
    bool isCurrent() const { return state_->context.get_executor().running_in_this_thread(); }

  private:
    struct State {
        explicit State(int concurrencyHint);
        asio::io_context context;
        asio::executor_work_guard<asio::io_context::executor_type> keepRunning;
    };

    std::shared_ptr<State> state_;
    std::vector<std::thread> threads_;
};

}  // namespace quelvo
