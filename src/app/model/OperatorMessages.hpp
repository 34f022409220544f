#pragma once

#include <string>
#include <utility>
#include <vector>

#include <sigc++/sigc++.h>

#include "model/BroadcastState.hpp"
#include "model/ContentControls.hpp"
#include "model/GameClockSources.hpp"
#include "model/HealthAttribution.hpp"
#include "model/InputSettings.hpp"
#include "model/LiveScoreLoop.hpp"
#include "model/LocalScoring.hpp"
#include "model/OperatorMessage.hpp"
#include "model/OperatorMessageRetention.hpp"
#include "model/OperatorNotices.hpp"
#include "model/OperatorSituation.hpp"
#include "model/OutputControl.hpp"
#include "model/PreflightChecks.hpp"
#include "model/ProgramControl.hpp"
#include "model/Published.hpp"
#include "model/RecordingStorageState.hpp"
#include "model/YouTubeControl.hpp"
#include "platform/Executor.hpp"

namespace quelvo {

class BroadcastChecklist;

// The model side of the main window's status bar: the six status chips and the operator
// messages, derived from the model whenever they are read, and the memory of held and
// dismissed messages, kept up to date on the main executor's monotonic clock (system uptime).
class OperatorMessages {
  public:
    static constexpr Nanoseconds reconcilePeriod = std::chrono::milliseconds(500);

    struct Dependencies {
        Executor& main;
        BroadcastState& broadcast;
        const OperatorNotices& notices;
        const ProgramControl& program;
        const InputSettings& inputs;
        const ContentControls& content;
        const RecordingStorageState& storage;
        const GameClockSources& clocks;
        const HealthAttribution& health;
        const LiveScoreLoop& scores;
        const LocalScoring& localScoring;
        const OutputControl& output;
        const PreflightChecks& checks;
        const YouTubeControl& youtube;
        const BroadcastChecklist& checklist;
    };

    // Keeps the memory up to date while it lives: at once, every half second and on every
    // change of the active messages. The main window holds one while it shows.
    class Reconciling {
      public:
        explicit Reconciling(OperatorMessages& messages);
        ~Reconciling();
        Reconciling(const Reconciling&) = delete;
        Reconciling& operator=(const Reconciling&) = delete;

      private:
        TimerHandle timer_;
        sigc::connection onChange_;
    };

    explicit OperatorMessages(Dependencies dependencies);
    ~OperatorMessages();
    OperatorMessages(const OperatorMessages&) = delete;
    OperatorMessages& operator=(const OperatorMessages&) = delete;

    OperatorSituation situation() const;
    std::vector<OperatorStatus> operatorStatuses() const;
    std::vector<OperatorMessage> operatorMessages() const;
    std::vector<OperatorMessage> visibleOperatorMessages() const;

    // `now` is the system uptime in seconds.
    void reconcileDismissedOperatorMessages(double now);
    // Hides everything listed now, after a reconciliation at the current uptime.
    void dismissOperatorMessages();
    double uptime() const;

    // The memory of messages; the two lists are observed, the timing is not.
    const Published<std::vector<OperatorMessage>>& heldOperatorMessages() const {
        return heldOperatorMessages_;
    }
    const Published<std::vector<OperatorMessage>>& dismissedOperatorMessages() const {
        return dismissedOperatorMessages_;
    }
    OperatorMessageRetention operatorMessageRetention() const;
    // Forgets all held and dismissed messages and their timing.
    void clearOperatorMessageRetention();
    // Forgets every held, dismissed and timed message with this text.
    void withdrawOperatorMessages(const std::string& text);
    // Every message the operator dismissed shows again.
    void forgetDismissedOperatorMessages();

    // After any change of what the chips or the messages are derived from, or of the memory.
    sigc::signal<void()> changed;
    // After a change of the active messages alone.
    sigc::signal<void()> activeChanged;

  private:
    void inputChanged();
    // Assigns the observed lists only where they changed, so an idle reconciliation notifies
    // nobody.
    void keepOperatorMessageRetention(OperatorMessageRetention retention);
    // A message the operator dismissed shows again, now that it is said again.
    void showDismissedAgain(const std::string& text);

    Dependencies deps_;
    Published<std::vector<OperatorMessage>, OperatorMessages> heldOperatorMessages_;
    Published<std::vector<OperatorMessage>, OperatorMessages> dismissedOperatorMessages_;
    std::vector<std::pair<OperatorMessage, double>> operatorMessageLastSeen_;
    std::vector<OperatorMessage> operatorMessagePreviouslyActive_;
    std::vector<OperatorMessage> active_;
    // Ended with this part, so that no part that outlives it calls into it.
    std::vector<sigc::connection> watched_;
};

}  // namespace quelvo
