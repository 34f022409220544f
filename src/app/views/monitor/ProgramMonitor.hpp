#pragma once

#include <gtkmm.h>

#include "model/presentation/ProgramFeeds.hpp"
#include "views/components/ProgramPreview.hpp"
#include "views/components/QuelvoCard.hpp"
#include "views/monitor/FixedWidthColumn.hpp"
#include "views/monitor/MonitorPreviewRow.hpp"
#include "views/monitor/PictureArea.hpp"

namespace quelvo {

class ContentControls;
class InputSettings;
class ProgramControl;

// The first card of the workspace: the program as composed for air, the preview row under it,
// and the narrow column of replay and overlay controls. While the program is stopped a button
// over the picture leads to the sources.
class ProgramMonitor : public QuelvoCard {
  public:
    // The button over the picture names the window's action `selectInputsAction`.
    ProgramMonitor(const ProgramControl& program, InputSettings& inputs, ContentControls& content,
                   const ProgramFeeds& feeds, const Glib::ustring& selectInputsAction);

    static constexpr int rightColumnWidth = 210;

    ProgramPreview& preview() { return preview_; }
    const Gtk::Widget& picture() const { return picture_; }
    const Gtk::Widget& rightColumn() const { return rightColumn_; }
    Gtk::Button& connectSources() { return connect_; }
    MonitorPreviewRow& previewRow() { return previewRow_; }
    // Places for the panels that fill the card: the media row under the preview row, and in
    // the right column the replay section, the scoreboard and picture-in-picture sections and
    // the banners row.
    Gtk::Box& mediaRow() { return mediaRow_; }
    Gtk::Box& replaySection() { return replay_; }
    Gtk::Box& overlaySection() { return overlay_; }
    Gtk::Box& pictureInPictureSection() { return pictureInPicture_; }
    Gtk::Box& bannerSection() { return banner_; }

  private:
    Gtk::Box& header();
    Gtk::Box& leftColumn(const Glib::ustring& selectInputsAction);
    Gtk::Widget& buildRightColumn();
    void makeConnectButton(const Glib::ustring& selectInputsAction);
    void refresh();

    const ProgramControl& program_;
    Gtk::Overlay picture_;
    PictureArea area_;
    ProgramPreview preview_;
    Gtk::Button connect_;
    MonitorPreviewRow previewRow_;
    Gtk::Box mediaRow_{Gtk::Orientation::VERTICAL, 8};
    Gtk::Box replay_{Gtk::Orientation::VERTICAL, 8};
    Gtk::Box overlay_{Gtk::Orientation::VERTICAL, 8};
    Gtk::Box pictureInPicture_{Gtk::Orientation::VERTICAL, 8};
    Gtk::Box banner_{Gtk::Orientation::VERTICAL, 8};
    Gtk::Box rightColumnContent_{Gtk::Orientation::VERTICAL, 12};
    FixedWidthColumn rightColumn_{rightColumnContent_, rightColumnWidth};
};

}  // namespace quelvo
