#pragma once

#include <gtkmm.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "replays/ReplayOptions.hpp"
#include "views/components/FixedSizeFrame.hpp"
#include "views/replays/ReplayPlayerView.hpp"

namespace quelvo {

// The replay file on this computer only, never on air: a still as a picture, anything else
// played by a muted player that is made when the preview comes on screen and let go when it
// leaves. It calls neither the model nor the engine.
class ReplayPreview : public Gtk::Box {
  public:
    struct Clip {
        std::filesystem::path url;
        bool imported = false;
        bool isStill = false;
        ReplayOptions options;
    };

    ReplayPreview(Clip clip, ReplayPlayerView::Playback playback, std::function<void()> dismiss);

    // The area the media is drawn in.
    static constexpr int mediaWidth = 720;
    static constexpr int mediaHeight = 405;

    static std::string title(const Clip& clip);
    static std::string caption(const Clip& clip);

    const Clip& clip() const { return clip_; }
    // None for a still.
    ReplayPlayerView* player() { return player_.get(); }
    // The still's picture; none for a movie or an unreadable still.
    Gtk::Picture* still() { return still_.get(); }
    const Gtk::Widget& media() const { return media_; }

  protected:
    void on_map() override;
    void on_unmap() override;

  private:
    void buildMedia(ReplayPlayerView::Playback playback);

    Clip clip_;
    std::function<void()> dismiss_;
    Gtk::Button done_{"Done"};
    FixedSizeFrame media_{mediaWidth, mediaHeight};
    std::unique_ptr<Gtk::Picture> still_;
    std::unique_ptr<ReplayPlayerView> player_;
};

}  // namespace quelvo
