#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>

#include "outputs/rtmp/RtmpClient.hpp"

namespace quelvo::peers {

// Runs one step of an RTMP client (`start` hands it the completion) and waits for its end on
// real time: none when it succeeded, else its error; throws when it never ends.
inline std::exception_ptr rtmpStep(const std::function<void(RtmpClient::Done)>& start) {
    auto promise = std::make_shared<std::promise<std::exception_ptr>>();
    start([promise](Outcome<void> outcome) { promise->set_value(outcome.error()); });
    auto future = promise->get_future();
    if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        throw std::runtime_error("no answer");
    }
    return future.get();
}

}  // namespace quelvo::peers
