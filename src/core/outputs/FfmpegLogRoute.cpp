/*
 * Routes FFmpeg's single global callback to one target log, with routeLock guarding the target as
 * FFmpeg may log from several threads.
 */
#include "outputs/FfmpegLogRoute.hpp"

#include <atomic>
#include <cstdarg>
#include <mutex>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

namespace quelvo {
namespace {

std::mutex routeLock;
PrivateTransportLog* target = nullptr;

void toTransportLog(void* context, int level, const char* format, va_list arguments) {
    // Higher levels are less severe, so verbose and debug lines are dropped before any formatting.
    if (level > AV_LOG_INFO) return;
    char line[1024];
    int prefix = 1;
    av_log_format_line2(context, level, format, arguments, line, sizeof line, &prefix);
    std::string text(line);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    // Held during the write too, so a route's destructor waits for a line in progress before its
    // log can go away.
    std::lock_guard guard(routeLock);
    if (!target || text.empty()) return;
    target->write(level <= AV_LOG_ERROR     ? TransportLogLevel::error
                  : level <= AV_LOG_WARNING ? TransportLogLevel::warning
                                            : TransportLogLevel::info,
                  std::move(text));
}

void silent(void*, int, const char*, va_list) {}

}  // namespace

FfmpegLogRoute::FfmpegLogRoute(PrivateTransportLog& log) : log_(log) {
    std::lock_guard guard(routeLock);
    target = &log_;
    av_log_set_callback(toTransportLog);
}

FfmpegLogRoute::~FfmpegLogRoute() {
    std::lock_guard guard(routeLock);
    // A newer route has taken over; ending this one must not cut it off.
    if (target != &log_) return;
    target = nullptr;
    // Restoring FFmpeg's default callback would send later lines to the console.
    av_log_set_callback(silent);
}

}  // namespace quelvo
