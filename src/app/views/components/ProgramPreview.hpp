#pragma once

#include <gtkmm.h>

#include <cstdint>
#include <memory>

#include "engine/ProgramFrameStore.hpp"
#include "platform/WorkerPool.hpp"

namespace quelvo {

// The monitor of a frame store: the newest frame, aspect-fit over the clear colour, drawn from a
// copy scaled off the main thread so that GTK only puts it on screen. The program monitor draws
// at most 30 times a second a copy of the view's pixel size, scaled on a thread of its own; a
// thumbnail draws at most 10 times a second a copy of 240x135 scaled on `scaler`. Nothing runs
// while the view is unmapped or inactive.
class ProgramPreview : public Gtk::Widget {
  public:
    struct Rect {
        double x, y, width, height;
        bool operator==(const Rect&) const = default;
    };
    static constexpr int thumbnailWidth = 240;
    static constexpr int thumbnailHeight = 135;

    // The program's monitor.
    explicit ProgramPreview(const ProgramFrameStore& frames);
    // A thumbnail whose scaling runs on `scaler`.
    ProgramPreview(const ProgramFrameStore& frames, WorkerPool& scaler);
    ~ProgramPreview() override;

    void setActive(bool active);
    bool drawing() const { return tick_ != 0; }
    // Distinct frames put on screen so far, and the picture last handed to GTK.
    std::uint64_t framesShown() const { return framesShown_; }
    const Glib::RefPtr<Gdk::Texture>& shownPicture() const { return texture_; }

    // Where a picture of the given size lies in a view of the given size: scaled uniformly to
    // fit and centred. Nothing for an empty picture or view.
    static Rect aspectFit(double pictureWidth, double pictureHeight, double viewWidth,
                          double viewHeight);

  protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                       int& minimumBaseline, int& naturalBaseline) const override;
    void on_map() override;
    void on_unmap() override;

  private:
    struct Pending;
    struct ScaledPicture;
    struct Size {
        int width = 0, height = 0;
        bool operator==(const Size&) const = default;
    };

    ProgramPreview(const ProgramFrameStore& frames, WorkerPool* scaler);
    void schedule();
    void unschedule();
    bool onTick(const Glib::RefPtr<Gdk::FrameClock>& clock);
    Size drawableSize() const;
    void show(FrameRef frame);
    void scale(FrameRef source, Size drawable);

    const ProgramFrameStore& frames_;
    // The program monitor's own scaling thread; a thumbnail shares its owner's.
    std::unique_ptr<WorkerPool> ownScaler_;
    WorkerPool& scaler_;
    const bool thumbnail_;
    bool active_ = true;
    guint tick_ = 0;
    std::int64_t lastDraw_ = 0;
    FrameRef source_;
    Size drawn_;
    Glib::RefPtr<Gdk::Texture> texture_;
    std::uint64_t framesShown_ = 0;
    // Tells a scaling still running on the worker whether this view still wants its result.
    std::shared_ptr<Pending> pending_;
};

}  // namespace quelvo
