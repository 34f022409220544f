#pragma once

#include <gtkmm.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/ProgramFrameStore.hpp"
#include "media/FramePool.hpp"
#include "window/ProgramFeeds.hpp"

namespace quelvo::window_test {

// GTK, the application's theme and the window's, once per test program.
void startGtk();

// Runs the GTK main loop until `done` holds, at most `seconds` of real time; true when it held.
bool iterateUntil(const std::function<bool()>& done, double seconds = 20);

// The engine's part the monitors read: frame stores the test fills with a moving pattern (a
// white bar that moves 16 pixels a frame over a dark blue ground), and the cuts the tiles make.
class FakeFeeds {
  public:
    FakeFeeds();

    ProgramFeeds feeds();
    // Publishes the next pattern frame of the given size into the program store.
    void publishProgram(std::int32_t width = 1280, std::int32_t height = 720);
    void publishCamera(CameraSlot slot);
    // The store's frame is the `index`th of the pattern.
    static std::uint32_t barColumn(std::uint64_t index, std::int32_t width);

    ProgramFrameStore program;
    std::array<ProgramFrameStore, 3> cameras;
    std::vector<CameraSlot> cuts;

  private:
    FrameRef pattern(std::int32_t width, std::int32_t height);

    FramePool pool_;
    std::uint64_t published_ = 0;
};

// The widget as it is drawn now, written to the build folder's screenshots/ under `name`, and
// handed back for a look at its pixels (ARGB32).
Cairo::RefPtr<Cairo::ImageSurface> screenshot(Gtk::Widget& widget, const std::string& name);

// The pixel at (x, y) of a screenshot, as 0xRRGGBB.
std::uint32_t pixelAt(const Cairo::RefPtr<Cairo::ImageSurface>& image, int x, int y);
// Each channel of the two colours (0xRRGGBB) within one step of the other's.
bool sameColour(std::uint32_t a, std::uint32_t b);

// A click as the pointer makes it: nothing on an insensitive button.
void click(Gtk::Widget& button);

// Null when the widget's accessible property holds `text`; otherwise what it holds instead.
std::string accessibleMismatch(Gtk::Widget& widget, Gtk::Accessible::Property property,
                               const std::string& text);

// The first widget below `root` (itself included) whose accessible label is `label`.
Gtk::Widget* findByLabel(Gtk::Widget& root, const std::string& label);

}  // namespace quelvo::window_test
