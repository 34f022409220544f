/*
 * Keeps the newest log lines in memory, each masked and given its level before it is stored.
 * Writers and readers may be on different threads: one lock guards the lines, and readers get a
 * copy.
 */
#include "outputs/PrivateTransportLog.hpp"

#include "base/Secret.hpp"

namespace quelvo {
namespace {

const char* prefix(TransportLogLevel level) {
    switch (level) {
        case TransportLogLevel::debug:
            return "debug: ";
        case TransportLogLevel::info:
            return "info: ";
        case TransportLogLevel::warning:
            return "warning: ";
        case TransportLogLevel::error:
            return "error: ";
    }
    return "";
}

// Query members that carry a credential: a relay stream key's "pass", an SRT "passphrase".
constexpr std::string_view secretMembers[] = {"pass=", "passphrase="};

// Blanks and quotes end a value too, because the URL may stand inside a longer message.
bool endsValue(char c) {
    return c == '&' || c == ' ' || c == '\'' || c == '"' || c == '\t' || c == '\n';
}

}  // namespace

std::string PrivateTransportLog::redacted(std::string line) {
    for (const std::string_view member : secretMembers) {
        for (std::size_t at = line.find(member); at != std::string::npos;
             at = line.find(member, at + 1)) {
            // Only a whole member name, right after "?", "&" or the start.
            if (at > 0 && line[at - 1] != '?' && line[at - 1] != '&') continue;
            const std::size_t start = at + member.size();
            // In "?pass=abc&x=1" the value runs from "a" up to "&", which gives
            // "?pass=[redacted]&x=1". An empty value is replaced as well.
            std::size_t end = start;
            while (end < line.size() && !endsValue(line[end])) ++end;
            line.replace(start, end - start, redactedText);
        }
    }
    return line;
}

void PrivateTransportLog::write(TransportLogLevel level, std::string line) {
    // Masked before the lock is taken, so the search holds up no other thread and the plain text
    // never enters `lines_`.
    std::string kept = prefix(level) + redacted(std::move(line));
    std::lock_guard guard(lock_);
    lines_.push_back(std::move(kept));
    while (lines_.size() > capacity_) lines_.pop_front();
}

std::vector<std::string> PrivateTransportLog::lines() const {
    std::lock_guard guard(lock_);
    return {lines_.begin(), lines_.end()};
}

}  // namespace quelvo
