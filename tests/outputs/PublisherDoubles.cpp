#include "PublisherDoubles.hpp"

#include "media/QuelvoFormat.hpp"
#include "platform/ThreadPriority.hpp"

namespace quelvo {

std::string failedAttempts(const ProgramPublisher& publisher) {
    std::string lines;
    for (const std::string& line : publisher.transportLog().lines()) {
        if (line.find(": Attempt ") != std::string::npos) lines += "\n" + line;
    }
    return lines;
}

ProgramPublisher::StatusCallback StatusLog::callback() {
    return [this](const PublisherStatus& status) {
        std::lock_guard guard(lock_);
        statuses_.push_back(status);
        arrived_.notify_all();
    };
}

std::vector<PublisherStatus> StatusLog::all() const {
    std::lock_guard guard(lock_);
    return statuses_;
}

std::vector<PublisherStatus> StatusLog::since(std::size_t from) const {
    std::lock_guard guard(lock_);
    if (from >= statuses_.size()) return {};
    return {statuses_.begin() + std::ptrdiff_t(from), statuses_.end()};
}

std::size_t StatusLog::size() const {
    std::lock_guard guard(lock_);
    return statuses_.size();
}

std::optional<PublisherStatus> StatusLog::waitFor(
    const std::function<bool(const PublisherStatus&)>& wanted, std::chrono::milliseconds timeout,
    std::size_t from) const {
    std::unique_lock guard(lock_);
    std::optional<PublisherStatus> found;
    arrived_.wait_for(guard, timeout, [&] {
        for (std::size_t i = from; i < statuses_.size(); ++i) {
            if (wanted(statuses_[i])) {
                found = statuses_[i];
                return true;
            }
        }
        return false;
    });
    return found;
}

void RelayDouble::nextConnection(const std::string& code, const Uuid&, const std::string&,
                                 Completion completion) {
    std::optional<Outcome<RelayContributionConnection>> answer;
    {
        std::lock_guard guard(lock_);
        const std::size_t index = std::min<std::size_t>(std::size_t(calls_), answers_.size() - 1);
        answer.emplace(answers_[index]);
        ++calls_;
        lastCode_ = code;
    }
    completion(std::move(*answer));
}

int RelayDouble::calls() const {
    std::lock_guard guard(lock_);
    return calls_;
}

std::string RelayDouble::lastCode() const {
    std::lock_guard guard(lock_);
    return lastCode_;
}

Outcome<RelayContributionConnection> RelayDouble::failing(RelayContributionError error) {
    return Outcome<RelayContributionConnection>(
        std::make_exception_ptr(RelayContributionFailure(error)));
}

TickFeeder::TickFeeder(ProgramPublisher& publisher, std::int64_t firstTick, int skipAt,
                       bool converted)
    : publisher_(publisher),
      frame_(std::make_shared<ProgramFrame>(QuelvoFormat::width, QuelvoFormat::height)),
      i420_(converted ? I420Frame::fromBGRA(*frame_) : nullptr),
      thread_([this, firstTick, skipAt](std::stop_token stop) {
          ThreadPriority::raiseThisThread("quelvo.media", ThreadPriority::Aim::realtime);
          const auto period = std::chrono::nanoseconds(33'333'333);
          auto deadline = std::chrono::steady_clock::now();
          std::int64_t tick = firstTick;
          for (int count = 0; !stop.stop_requested(); ++count) {
              if (count == skipAt) tick += 4;  // this tick is 5 after the last
              publisher_.submit(ProgramPacket{
                  frame_, std::vector<float>(std::size_t(QuelvoFormat::samplesPerTick)), tick++,
                  i420_});
              deadline += period;
              std::this_thread::sleep_until(deadline);
          }
      }) {}

TickFeeder::~TickFeeder() {
    thread_.request_stop();
}

}  // namespace quelvo
