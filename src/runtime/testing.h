// Test seams of the run time: drive windows by control name, wait on conditions, and look at
// what a user would see. Call from a test's driver thread (or the UI thread where noted).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "runtime/runtime.h"

// Raises an event on a control (or on the window with an empty name) as the user would, on
// the UI thread, and waits until its handler has returned (not for boxes it opened to close
// when called from a driver thread: it returns when the handler returns or blocks in a box).
void fire_event(WindowId window, const std::string& control, EventKind kind, int arg1 = 0,
                int arg2 = 0);
// Polls `condition` (on the calling thread) until it holds or timeout_ms passes; pumps the UI
// thread's events when called there. True when it held.
bool wait_until(const std::function<bool()>& condition, int timeout_ms = 10000);
// Saves a picture of the window as it is drawn now; false when it does not exist.
bool save_window_png(WindowId window, const std::string& path);
// Every write of a Text property (caption/content), in order, while recording is on.
struct TextWrite {
  WindowId window;
  std::string control;
  Text value;
};
void record_text_writes(bool on);
std::vector<TextWrite> recorded_text_writes();
// Place of a window on the screen (outer frame).
struct WindowPlace {
  int left = 0, top = 0, width = 0, height = 0;
};
WindowPlace window_place(WindowId window);
// Whether the window is minimised (still shown, on the task bar), as the desktop would show it.
bool window_minimised(WindowId window);
// Makes thread starts fail as when the system has no thread to give: a start of a routine for
// which `fails` answers true creates no thread and reports failure. An empty function (the
// default) lets every start through.
void set_thread_start_failure_for_testing(std::function<bool(void (*)())> fails);
