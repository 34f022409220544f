/*
 * Keeps the rules script in a child process and exchanges frames with it over the child's socket.
 * start sends the rules and waits for them to load, invoke sends one call and waits for its reply,
 * and serve is the child's side. A missed deadline, a broken channel or an unexpected answer ends
 * the child; the next invoke starts another with the same rules, without any state the script had
 * built up.
 */
#include "scoring/LocalRulesProcess.hpp"

#include "base/QuelvoError.hpp"
#include "scoring/LocalRulesChannel.hpp"

namespace quelvo {
namespace {

// Frame kinds: the store sends the rules and the calls; the process answers each.
constexpr char loadFrame = 'L';
constexpr char callFrame = 'C';
constexpr char loadedFrame = 'O';
constexpr char noContextFrame = 'S';
constexpr char unusableFrame = 'M';
constexpr char valueFrame = 'V';
constexpr char exceptionFrame = 'E';
constexpr char nothingFrame = 'N';

char frameOf(LocalRulesContext::Reply::Kind kind) {
    switch (kind) {
        case LocalRulesContext::Reply::Kind::value:
            return valueFrame;
        case LocalRulesContext::Reply::Kind::exception:
            return exceptionFrame;
        case LocalRulesContext::Reply::Kind::nothing:
            break;
    }
    return nothingFrame;
}

// A fixed point in time, so sending and receiving share one span: of 500 ms, a send that takes 200
// leaves 300 for the answer.
LocalRulesChannel::Deadline deadlineAfter(std::chrono::milliseconds span) {
    return std::chrono::steady_clock::now() + span;
}

}  // namespace

std::filesystem::path LocalRulesProcess::installedProgram() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return self.parent_path() / "zorvanta-quelvo-rules";
}

LocalRulesProcess::LocalRulesProcess(std::filesystem::path program, std::string rules,
                                     std::chrono::milliseconds deadline)
    : program_(std::move(program)), rules_(std::move(rules)), deadline_(deadline) {
    start();
}

void LocalRulesProcess::start() {
    process_ = ChildProcess::start(program_);
    if (!process_) throw QuelvoError(startFailed);
    LocalRulesChannel channel(process_->socket());
    LocalRulesChannel::Break failure{};
    const auto deadline = deadlineAfter(deadline_);
    std::optional<LocalRulesChannel::Frame> answer;
    // send returns nothing on success, so the answer is awaited only when the frame went out.
    if (!channel.send(loadFrame, rules_, deadline)) answer = channel.receive(deadline, failure);
    if (!answer || answer->kind != loadedFrame) {
        // Ending the child first leaves process_ empty, so a later invoke starts afresh.
        end();
        throw QuelvoError(answer && answer->kind == unusableFrame ? rulesUnusable : startFailed);
    }
}

void LocalRulesProcess::end() {
    process_.reset();
}

LocalRulesContext::Reply LocalRulesProcess::invoke(std::string_view request) {
    // A restart has a deadline of its own, so with 2 s such a call can wait about 4 s.
    if (!process_) start();
    LocalRulesChannel channel(process_->socket());
    LocalRulesChannel::Break failure{};
    const auto deadline = deadlineAfter(deadline_);
    std::optional<LocalRulesChannel::Frame> answer;
    if (!channel.send(callFrame, request, deadline)) answer = channel.receive(deadline, failure);
    if (!answer) {
        end();
        throw QuelvoError(callFailed);
    }
    switch (answer->kind) {
        case valueFrame:
            return {LocalRulesContext::Reply::Kind::value, answer->payload};
        // An exception in the script is an ordinary reply, and the child stays up for the next
        // call.
        case exceptionFrame:
            return {LocalRulesContext::Reply::Kind::exception, answer->payload};
        case nothingFrame:
            return {LocalRulesContext::Reply::Kind::nothing, {}};
        default:
            break;
    }
    end();
    throw QuelvoError(callFailed);
}

// Expects one load frame, then answers calls one at a time. Returns 0 once no further call can be
// received, and 1 after a refused load, an unexpected frame or a failed send.
int LocalRulesProcess::serve(int socket) {
    LocalRulesChannel channel(socket);
    LocalRulesChannel::Break failure{};
    LocalRulesContext context;
    const auto rules = channel.receive({}, failure);
    if (!rules || rules->kind != loadFrame) return 1;
    if (const auto refused = context.load(rules->payload)) {
        const bool noContext = *refused == LocalRulesContext::Failure::noContext;
        // Told before exiting, so that start can tell unusable rules from a child that failed to
        // start.
        channel.send(noContext ? noContextFrame : unusableFrame, {});
        return 1;
    }
    if (channel.send(loadedFrame, {})) return 1;
    while (const auto call = channel.receive({}, failure)) {
        if (call->kind != callFrame) return 1;
        const LocalRulesContext::Reply reply = context.invoke(call->payload);
        if (channel.send(frameOf(reply.kind), reply.text)) return 1;
    }
    return 0;
}

}  // namespace quelvo
