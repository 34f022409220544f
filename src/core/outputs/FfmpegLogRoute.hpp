#pragma once

#include "outputs/PrivateTransportLog.hpp"

namespace quelvo {

// Sends FFmpeg's process-wide log into `log` instead of the console, for as long as this lives
// (the publisher's life). FFmpeg lines may quote URLs or options, so they never reach the console.
class FfmpegLogRoute {
  public:
    explicit FfmpegLogRoute(PrivateTransportLog& log);
    ~FfmpegLogRoute();
    FfmpegLogRoute(const FfmpegLogRoute&) = delete;
    FfmpegLogRoute& operator=(const FfmpegLogRoute&) = delete;

  private:
    PrivateTransportLog& log_;
};

}  // namespace quelvo
