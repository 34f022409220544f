#pragma once

#include <memory>
#include <string>

namespace quelvo {

// Keeps the machine from idling or sleeping while the program runs: a logind inhibitor
// ("idle:sleep", mode "block") whose descriptor is held until this object is destroyed.
// Where logind is unreachable it holds nothing and that is not an error.
class ProgramActivity {
  public:
    static constexpr const char* reason = "Zorvanta Quelvo live audio and video program";

    // logind lives on the system bus; tests stand in for it on a bus of their own, whose
    // address they give. Waits for logind's answer (at most 2 s).
    static std::unique_ptr<ProgramActivity> begin(const std::string& why = reason,
                                                  const std::string& busAddress = {});
    // Returns at once and asks logind on a thread of its own, so that a slow bus holds up no
    // caller; the inhibitor is released whenever this object goes, before or after the answer.
    static std::unique_ptr<ProgramActivity> beginInBackground(const std::string& why = reason,
                                                              const std::string& busAddress = {});

    explicit ProgramActivity(int inhibitor = -1);
    ~ProgramActivity();
    ProgramActivity(const ProgramActivity&) = delete;
    ProgramActivity& operator=(const ProgramActivity&) = delete;

    bool holdsInhibitor() const;

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace quelvo
