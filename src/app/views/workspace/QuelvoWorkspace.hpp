#pragma once

#include <gtkmm.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "model/OperatorMessages.hpp"
#include "model/QuelvoModel.hpp"
#include "model/presentation/ProgramFeeds.hpp"
#include "model/presentation/WorkspaceViewState.hpp"
#include "platform/Clock.hpp"
#include "views/components/OperatorMessageBar.hpp"
#include "views/monitor/MonitorMediaRow.hpp"
#include "views/monitor/ProgramMonitor.hpp"
#include "views/monitor/WaitingSourceControls.hpp"
#include "views/overlays/BannerSection.hpp"
#include "views/overlays/PictureInPictureSection.hpp"
#include "views/overlays/ScoreboardSection.hpp"
#include "views/replays/ReplayPanel.hpp"
#include "views/sources/AmbientAudioCard.hpp"
#include "views/sources/CommentaryAudioCard.hpp"
#include "views/sources/SourcesPanel.hpp"
#include "views/storage/RecordingArchivePanel.hpp"
#include "views/workspace/CompactBroadcastChecklist.hpp"
#include "views/workspace/ReadingOrderOverlay.hpp"
#include "views/workspace/TopClip.hpp"
#include "views/workspace/WindowHeader.hpp"
#include "views/workspace/WorkspaceFooter.hpp"
#include "views/workspace/WorkspaceGeometry.hpp"

namespace quelvo {

// The operator's whole workspace: the header, the message bar, the program monitor and the
// panels in a scrolling area, the footer, and the right-hand column that stays put over them.
class QuelvoWorkspace : public Gtk::Box {
  public:
    static constexpr unsigned storageRefreshSeconds = 30;

    QuelvoWorkspace(QuelvoModel& model, ProgramFeeds feeds, ReplayPlayerView::Playback replays,
                    const WallClock& clock,
                    const std::vector<std::filesystem::path>& logoCandidates,
                    ClipboardWriter clipboard = displayClipboard(),
                    YouTubeLifecycle* youtube = nullptr);
    ~QuelvoWorkspace() override;

    WorkspaceViewState& viewState() { return view_; }
    // What the workspace's controls offer; the main window installs them as its actions.
    BroadcastActions& actions() { return actions_; }
    WindowHeader& header() { return header_; }
    ProgramMonitor& monitor() { return monitor_; }
    ScoreboardSection& scoreboard() { return scoreboard_; }
    PictureInPictureSection& pictureInPicture() { return pictureInPicture_; }
    BannerSection& banners() { return banners_; }
    SourcesPanel& sources() { return sourcesPanel_; }
    MonitorMediaRow& mediaRow() { return mediaRow_; }
    WaitingSourceControls& waitingControls() { return waitingControls_; }
    CommentaryAudioCard& commentaryAudio() { return commentaryAudio_; }
    AmbientAudioCard& ambientAudio() { return ambientAudio_; }
    ReplayPanel& replay() { return replayPanel_; }
    RecordingArchivePanel& archive() { return archivePanel_; }
    const WorkspaceFooter& footer() const { return footer_; }
    CompactBroadcastChecklist& checklist() { return checklist_; }
    // Puts `scorekeeper` into the right-hand column, in place of the checklist while the window
    // shows the local scorekeeper.
    void hostScorekeeper(Gtk::Widget& scorekeeper);
    Gtk::ScrolledWindow& scroller() { return scroller_; }
    const Gtk::Widget& spacer() const { return spacer_; }
    const Gtk::Box& rightColumn() const { return rightColumn_; }
    double columnHeight() const { return columnHeight_.value(); }

    OperatorMessageBar& messageBar() { return messageBar_; }
    Gtk::Box& sourcesRow() { return sources_; }
    Gtk::Box& audioColumn() { return audioColumn_; }

    // Scrolls to the sources row.
    void selectInputs();

    // What the pinned checklist shows of the model.
    static CompactBroadcastChecklist::Shown checklistShown(const QuelvoModel& model);

  private:
    void buildRows();
    // The right-hand column's place in the area under the header.
    Gdk::Rectangle columnPlace();
    bool placeRightColumn(Gtk::Widget* child, Gdk::Rectangle& allocation);
    TopClip::Band bandBelowColumn(TopClip& audio);
    void applyColumnHeight();
    void refreshSensitivity();
    void onGameChanged();
    void showColumn();

    QuelvoModel& model_;
    ProgramFeeds feeds_;
    WorkspaceViewState view_;
    BroadcastActions actions_;
    WindowHeader header_;
    Gtk::WindowHandle headerHandle_;
    OperatorMessageBar messageBar_;
    // The message memory is kept up to date while the workspace shows.
    std::optional<OperatorMessages::Reconciling> reconciling_;
    ReadingOrderOverlay area_;
    Gtk::ScrolledWindow scroller_;
    Gtk::Box content_{Gtk::Orientation::VERTICAL, 16};
    Gtk::Grid rows_;
    ProgramMonitor monitor_;
    Gtk::Box spacer_;
    Gtk::Box sources_{Gtk::Orientation::VERTICAL};
    Gtk::Box audioColumn_{Gtk::Orientation::VERTICAL, 16};
    TopClip audioClip_;
    ScoreboardSection scoreboard_;
    PictureInPictureSection pictureInPicture_;
    BannerSection banners_;
    SourcesPanel sourcesPanel_;
    MonitorMediaRow mediaRow_;
    WaitingSourceControls waitingControls_;
    CommentaryAudioCard commentaryAudio_;
    AmbientAudioCard ambientAudio_;
    ReplayPanel replayPanel_;
    RecordingArchivePanel archivePanel_;
    WorkspaceFooter footer_;
    Gtk::Box rightColumn_{Gtk::Orientation::VERTICAL};
    CompactBroadcastChecklist checklist_;
    Gtk::Widget* scorekeeper_ = nullptr;
    ColumnHeight columnHeight_;
    std::optional<Uuid> gameID_;
    sigc::connection storageTimer_;
};

}  // namespace quelvo
