#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/LogoFile.hpp"
#include "platform/Executor.hpp"
#include "platform/HttpsTransport.hpp"
#include "platform/Task.hpp"
#include "platform/WorkerPool.hpp"

namespace quelvo {

// Downloads team logos defensively: https addresses only, no redirects, a total and an idle
// deadline, at most 5 MiB counted while reading, and only PNG or JPEG files whose size the
// renderer accepts and that decode whole, checked on a worker. Any failure is just no logo.
class LogoFetcher {
  public:
    static constexpr Nanoseconds totalDeadline = std::chrono::seconds(5);
    static constexpr Nanoseconds idleDeadline = std::chrono::seconds(2);

    // All three must outlive every fetch.
    LogoFetcher(HttpsTransport& transport, WorkerPool& workers, Executor& main);

    // The first of the candidate addresses, tried one after the other, that gives a logo.
    Task<std::optional<LogoFile>> fetchFirst(std::vector<std::string> candidates) const;
    // One address as written: it must parse as a URL whose scheme is exactly "https".
    Task<std::optional<LogoFile>> fetchLogo(std::string address) const;

  private:
    HttpsTransport& transport_;
    WorkerPool& workers_;
    Executor& main_;
};

}  // namespace quelvo
