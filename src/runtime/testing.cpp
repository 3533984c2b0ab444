// Test seams: events raised by name, waits on conditions, pictures of windows and the record of
// text writes.
#include "runtime/testing.h"

#include <QEventLoop>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <mutex>
#include <thread>

#include "runtime/control.h"
#include "runtime/internal.h"

namespace {

// Written from the UI thread as controls change and read from test threads, so these three are
// guarded together by the mutex.
std::mutex g_writes_mutex;
bool g_recording = false;
std::vector<TextWrite> g_writes;

// Serves the UI thread's events for a moment (timers, hand-overs, deferred deletes).
void serve_events_briefly() {
  // A nested loop that a 2 ms single shot ends, letting queued timers and hand-overs run in the
  // meantime.
  QEventLoop loop;
  QTimer::singleShot(2, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

namespace rt {

bool recording_text_writes() {
  std::lock_guard lock(g_writes_mutex);
  return g_recording;
}

void record_text_write(WindowId window, const std::string& control, const Text& value) {
  std::lock_guard lock(g_writes_mutex);
  // The flag is checked under the same lock as the push, so no write slips in after recording has
  // been turned off.
  if (g_recording) g_writes.push_back(TextWrite{window, control, value});
}

}  // namespace rt

void fire_event(WindowId window, const std::string& control, EventKind kind, int arg1, int arg2) {
  if (on_ui_thread()) {
    rt::raise_event_now(window, control, kind, arg1, arg2);
    return;
  }
  // Calls this thread has batched are handed over first, so that they land before the event does.
  rt::flush_batch();
  auto wait = rt::make_wait();
  // Captures by value: a box in the handler lets this thread go while the handler still runs.
  if (!rt::enqueue_waited([window, control, kind, arg1,
                           arg2] { rt::raise_event_now(window, control, kind, arg1, arg2); },
                          wait, true)) {
    // The queue is closed: the event is dropped without waiting.
    return;
  }
  rt::block_on(*wait);
}

bool wait_until(const std::function<bool()>& condition, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  const bool ui = on_ui_thread();
  for (;;) {
    // On the UI thread, events are served between checks so that the condition can change;
    // elsewhere the thread just sleeps. The condition is checked once more at the deadline, so a
    // timeout of 0 gives two checks.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return condition();
    if (ui) {
      serve_events_briefly();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

bool save_window_png(WindowId window, const std::string& path) {
  bool saved = false;
  // Once the message loop has ended the work does not run and the result stays false;
  // window_minimised and window_place likewise fall back to false and an empty place.
  run_on_ui([&] {
    QWidget* top = find_window_widget(window);
    if (top == nullptr) return;
    saved = top->grab().save(QString::fromStdString(path), "PNG");
  });
  return saved;
}

void record_text_writes(bool on) {
  std::lock_guard lock(g_writes_mutex);
  g_recording = on;
  // Turning recording on starts a fresh record; turning it off keeps the old one readable.
  if (on) g_writes.clear();
}

std::vector<TextWrite> recorded_text_writes() {
  std::lock_guard lock(g_writes_mutex);
  return g_writes;
}

bool window_minimised(WindowId window) {
  bool minimised = false;
  run_on_ui([&] {
    const QWidget* top = find_window_widget(window);
    minimised = top != nullptr && top->isMinimized();
  });
  return minimised;
}

WindowPlace window_place(WindowId window) {
  WindowPlace place;
  run_on_ui([&] {
    const QWidget* top = find_window_widget(window);
    if (top == nullptr) return;
    // The frame geometry includes the native frame, so it is the window's outer place and size.
    const QRect frame = top->frameGeometry();
    place = WindowPlace{frame.x(), frame.y(), frame.width(), frame.height()};
  });
  return place;
}
