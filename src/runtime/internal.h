// Pieces the run time's own sources share; nothing outside src/runtime includes this.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "runtime/control.h"
#include "runtime/runtime.h"

namespace rt {

// ---- Hand-over (handover.cpp) ---------------------------------------------------------------

// Makes the calling thread the user-interface thread and opens the queue (first call: creates
// the eventfd and its notifier).
void open_handover();
// Closes the queue: queued work is dropped and every thread waiting on the UI thread is
// released. Later hand-overs fail at once until the next open.
void close_handover();
// Asks the draining of the queue to stop after the current task (the last window has gone
// while the message loop runs, so the loop is ending); a window created after that resumes it.
void stop_draining();
void resume_draining();

// Queues work for the UI thread even when called on it (work that must wait for the loop).
// False when the queue is closed.
bool enqueue(std::function<void()> work);

// A caller on another thread waiting for the UI thread.
struct Wait {
  bool done = false;
  std::uint64_t generation = 0;
};
std::shared_ptr<Wait> make_wait();
// Marks the wait done and wakes its caller (any thread).
void finish(Wait& wait);
// Queues work whose caller waits; the wait is finished after the work has run. When
// `early_release` is set, a box opened while the work runs finishes the wait too.
bool enqueue_waited(std::function<void()> work, const std::shared_ptr<Wait>& wait,
                    bool early_release);
// Blocks until the wait is finished or the queue has closed since it was made. True when the
// wait was finished.
bool block_on(const Wait& wait);
// Hands the calling thread's gathered batch over, if any.
void flush_batch();
// A box is about to hold up the UI thread: callers that asked to be let go then are released.
void release_early_waits();

// ---- Windows (windows.cpp) ------------------------------------------------------------------

// Raises an event of a window that still has the given serial (UI thread).
void raise_window_event(WindowId window, std::uint64_t serial, EventKind kind, int arg1, int arg2);
// The serial of the live window, or 0 (UI thread).
std::uint64_t window_serial(WindowId window);
// The window whose tray_notify events the host's one tray icon raises (UI thread).
void set_tray_owner(WindowId window);
// The window a box speaks for now: the main window while it is shown, else the splash window,
// else the coupon window; none while no window is shown (UI thread).
std::optional<WindowId> box_owner();
// The window a box speaks for when it was asked for on behalf of `pinned`: that window while it
// is shown, else box_owner() (UI thread).
std::optional<WindowId> box_owner(std::optional<WindowId> pinned);
// Raises an event as the user would (UI thread).
void raise_event_now(WindowId window, const std::string& control, EventKind kind, int arg1,
                     int arg2);

// The run time's own kinds, Timer and StandardButton (standard_controls.cpp); null for others.
ControlFactory standard_control_factory(ControlKind kind);

// ---- Boxes (dialogs.cpp) ----------------------------------------------------------------------

// True while the UI thread passes a box that a worker asked for to the host.
bool box_from_worker();
// While the UI thread passes a worker's box to the host: the window that the worker was started
// for (start_thread_for), if any.
std::optional<WindowId> box_pinned_to();
// The window the calling worker's boxes speak for, set as it starts.
void set_worker_boxes_speak_for(std::optional<WindowId> window);

// ---- Host (host.cpp) ---------------------------------------------------------------------------

// Makes Qt's standard buttons (OK, Yes, No) read in Chinese when its translation is installed;
// once per process, on the UI thread, after the application exists.
void load_standard_button_texts();

// ---- Text writes (testing.cpp) ----------------------------------------------------------------

bool recording_text_writes();
void record_text_write(WindowId window, const std::string& control, const Text& value);

}  // namespace rt
