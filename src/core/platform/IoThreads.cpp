#include "platform/IoThreads.hpp"

#include "platform/ThreadName.hpp"

namespace quelvo {

IoThreads::State::State(int concurrencyHint)
    : context(concurrencyHint), keepRunning(asio::make_work_guard(context)) {}

IoThreads::IoThreads(const std::string& label, std::size_t count)
    : state_(std::make_shared<State>(count == 1 ? 1 : ASIO_CONCURRENCY_HINT_DEFAULT)) {
    threads_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Each thread keeps the context alive, so a thread that destroyed its own owner can still
        // return into the loop it was called from.
        threads_.emplace_back([state = state_, label] {
            ThreadName::setForThisThread(label);
            state->context.run();
        });
    }
}

IoThreads::~IoThreads() {
    state_->context.stop();
    for (std::thread& thread : threads_) {
        if (thread.get_id() == std::this_thread::get_id()) {
            thread.detach();
        } else {
            thread.join();
        }
    }
}

}  // namespace quelvo
