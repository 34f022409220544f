#pragma once

#include <chrono>
#include <future>
#include <memory>

#include <gtest/gtest.h>

#include "engine/QuelvoEngine.hpp"
#include "peers/RunToEnd.hpp"
#include "platform/ManualExecutor.hpp"

namespace quelvo::peers {

// Stops a test's engine and lets it go, then waits until its state has left the media thread:
// only then may the watch it reports to and the doubles lent to it go too.
inline void shutDown(std::unique_ptr<QuelvoEngine>& engine) {
    using namespace std::chrono_literals;
    if (!engine) return;
    ManualExecutor caller;
    if (!runToEnd(caller, engine->stop(), {}, 60s)) ADD_FAILURE() << "the engine never stopped";
    const std::shared_future<void> gone = engine->stateGone();
    engine.reset();
    if (gone.wait_for(60s) != std::future_status::ready) {
        ADD_FAILURE() << "the engine's state never left its media thread";
    }
}

}  // namespace quelvo::peers
