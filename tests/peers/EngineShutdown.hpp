#pragma once

#include <chrono>
#include <future>
#include <memory>

#include <gtest/gtest.h>

#include "engine/QuelvoEngine.hpp"

namespace quelvo::peers {

// Stops a test's engine and lets it go, then waits until its state has left the media thread:
// only then may the watch it reports to and the doubles lent to it go too.
inline void shutDown(std::unique_ptr<QuelvoEngine>& engine) {
    using namespace std::chrono_literals;
    if (!engine) return;
    auto stopped = std::make_shared<std::promise<void>>();
    std::future<void> stop = stopped->get_future();
    engine->stop([stopped] { stopped->set_value(); });
    if (stop.wait_for(60s) != std::future_status::ready) {
        ADD_FAILURE() << "the engine never stopped";
    }
    const std::shared_future<void> gone = engine->stateGone();
    engine.reset();
    if (gone.wait_for(60s) != std::future_status::ready) {
        ADD_FAILURE() << "the engine's state never left its media thread";
    }
}

}  // namespace quelvo::peers
