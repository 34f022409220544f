#include "platform/IoThreads.hpp"

#include <pthread.h>

namespace quelvo {

IoThreads::Core::Core(int concurrencyHint)
    : context(concurrencyHint), keepRunning(asio::make_work_guard(context)) {}

IoThreads::IoThreads(const std::string& label, std::size_t count)
    : core_(std::make_shared<Core>(count == 1 ? 1 : ASIO_CONCURRENCY_HINT_DEFAULT)) {
    const std::string name = threadName(label);
    threads_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Each thread keeps the context alive, so a thread that destroyed its own owner can still
        // return into the loop it was called from.
        threads_.emplace_back([core = core_, name] {
            pthread_setname_np(pthread_self(), name.c_str());
            core->context.run();
        });
    }
}

IoThreads::~IoThreads() {
    core_->context.stop();
    for (std::thread& thread : threads_) {
        if (thread.get_id() == std::this_thread::get_id()) {
            thread.detach();
        } else {
            thread.join();
        }
    }
}

std::string IoThreads::threadName(const std::string& label) {
    return label.substr(0, 15);
}

}  // namespace quelvo
