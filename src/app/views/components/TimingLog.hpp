#pragma once

#include <gtkmm.h>

#include <string>

namespace quelvo {

// What the window's benchmarks measure, written only when QUELVO_TIMING_LOG names a file: one
// line per event, "<CLOCK_MONOTONIC seconds> <event> [detail]". Events are the start-up stages,
// the program monitor's first frame seen ("program-frame") and drawn ("first-frame
// WIDTHxHEIGHT", the monitor's pixel size), each main-loop iteration's busy time ("loop
// <milliseconds>") and, about once a second, the process's CPU time ("cpu <seconds>").
namespace TimingLog {

bool enabled();
void mark(const std::string& event);
// Times every iteration of the default main context from now on.
void watchMainLoop();
// Marks "first-frame" once per process, after the paint that follows this call.
void firstFrameAfterPaint(Gtk::Widget& monitor);

}  // namespace TimingLog

}  // namespace quelvo
