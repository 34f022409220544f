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
    // address they give.
    static std::unique_ptr<ProgramActivity> begin(const std::string& why = reason,
                                                  const std::string& busAddress = {});

    explicit ProgramActivity(int inhibitor = -1) : inhibitor_(inhibitor) {}
    ~ProgramActivity();
    ProgramActivity(const ProgramActivity&) = delete;
    ProgramActivity& operator=(const ProgramActivity&) = delete;

    bool holdsInhibitor() const { return inhibitor_ >= 0; }

  private:
    int inhibitor_;
};

}  // namespace quelvo
