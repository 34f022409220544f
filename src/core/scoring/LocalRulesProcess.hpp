#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ChildProcess.hpp"
#include "scoring/LocalRulesContext.hpp"

namespace quelvo {

// The rules script running in a process of its own, so that rules that never return are ended
// at a deadline instead of holding the operator's controls: the process evaluates the rules once
// and answers one call after another. A call that outlives its deadline, or a process that
// dies, ends the process; the next call starts a new one with the same rules.
class LocalRulesProcess {
  public:
    static constexpr const char* startFailed = "Local scoring could not start.";
    static constexpr const char* rulesUnusable = "Local scoring rules are missing or invalid.";
    static constexpr const char* callFailed = "Local scoring failed.";
    static constexpr std::chrono::milliseconds defaultDeadline{5000};

    // The program beside the running executable: "zorvanta-quelvo-rules".
    static std::filesystem::path installedProgram();

    // Starts the process and evaluates the rules; throws QuelvoError `startFailed` or
    // `rulesUnusable`.
    LocalRulesProcess(std::filesystem::path program, std::string rules,
                      std::chrono::milliseconds deadline = defaultDeadline);
    LocalRulesProcess(const LocalRulesProcess&) = delete;
    LocalRulesProcess& operator=(const LocalRulesProcess&) = delete;

    // One call of QuelvoLocalRules.invoke; throws QuelvoError `callFailed` when the deadline
    // passes or the process goes away.
    LocalRulesContext::Reply invoke(std::string_view request);

    // The process's side: serves the store on `socket` until it goes away; the exit status.
    static int serve(int socket);

  private:
    void start();
    void end();

    std::filesystem::path program_;
    std::string rules_;
    std::chrono::milliseconds deadline_;
    std::optional<ChildProcess> process_;
};

}  // namespace quelvo
