#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sigc++/sigc++.h>

#include "model/Published.hpp"

namespace quelvo {

// Who says a notice. The operator messages list the notices in this order.
enum class NoticeSource {
    updater,
    loading,
    rehearsal,
    program,
    reset,
    checks,
    output,
    youtube,
    relay,
    waitingScreen,
    replays,
    clips,
    localScoring,
    files,
    health,
    diagnostics,
};

// The operator's notices, one slot a source: a part posts and clears its own, never another's,
// so that a refusal stays until its own source takes it back or the broadcast goes.
class OperatorNotices {
  public:
    static constexpr std::size_t sourceCount = std::size_t(NoticeSource::diagnostics) + 1;
    using Notices = std::array<std::optional<std::string>, sourceCount>;

    // One source's slot: what a part is handed, and all it may write.
    class Slot {
      public:
        void post(std::string text) const;
        void clear() const;
        // Clears only while the slot still says `text`.
        void clearIf(std::string_view text) const;
        const std::optional<std::string>& text() const;

      private:
        friend OperatorNotices;
        Slot(OperatorNotices& notices, NoticeSource source) : notices_(&notices), source_(source) {}

        OperatorNotices* notices_;
        NoticeSource source_;
    };

    OperatorNotices() = default;
    OperatorNotices(const OperatorNotices&) = delete;
    OperatorNotices& operator=(const OperatorNotices&) = delete;

    Slot slot(NoticeSource source) { return Slot(*this, source); }
    void post(NoticeSource source, std::string text);
    void clear(NoticeSource source);
    const std::optional<std::string>& of(NoticeSource source) const;

    // Every source's notice, indexed by source.
    const Published<Notices>& notices() const { return notices_; }
    // The notices there are, in source order.
    std::vector<std::string> texts() const;
    // The loaded broadcast is replaced or cleared: every notice about it goes, and only the
    // application's own (the updater's, the files', health's and the diagnostics') stay.
    void clearBroadcastNotices();

    // After every post, even of the text the slot had, so that a message the operator dismissed
    // shows again when it is said again.
    sigc::signal<void(const std::string&)>& posted() const { return posted_; }

  private:
    void keep(NoticeSource source, std::optional<std::string> text);

    Published<Notices, OperatorNotices> notices_;
    mutable sigc::signal<void(const std::string&)> posted_;
};

}  // namespace quelvo
