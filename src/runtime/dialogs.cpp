// Message boxes, the clipboard, the tray icon, the browser and the display mode: the run time's
// calls that leave the process through the host.
#include <QEventLoop>
#include <QPointer>

#include "runtime/host.h"
#include "runtime/internal.h"
#include "runtime/runtime.h"

namespace {

// UI thread only.
bool g_box_from_worker = false;
std::optional<WindowId> g_box_pinned_to;

// The window this worker's boxes speak for.
thread_local std::optional<WindowId> t_boxes_speak_for;

const Text& default_caption() {
  static const Text caption = gbk("信息：");
  return caption;
}

// Shows a box on the UI thread and serves events in a nested loop until it has closed.
void box_on_ui(const Text& title, const Text& text, int delay_ms) {
  rt::release_early_waits();
  auto closed = std::make_shared<bool>(false);
  QEventLoop loop;
  auto guard = std::make_shared<QPointer<QEventLoop>>(&loop);
  host().show_box(title, text, delay_ms, [closed, guard] {
    *closed = true;
    if (!guard->isNull()) (*guard)->quit();
  });
  if (!*closed) loop.exec();
  guard->clear();
}

}  // namespace

namespace rt {

bool box_from_worker() { return g_box_from_worker; }

std::optional<WindowId> box_pinned_to() { return g_box_pinned_to; }

void set_worker_boxes_speak_for(std::optional<WindowId> window) { t_boxes_speak_for = window; }

}  // namespace rt

int message_box(const Text& text, int buttons, const Text& caption) {
  if (!on_ui_thread()) {
    int answer = 0;
    run_on_ui([&] { answer = message_box(text, buttons, caption); });
    return answer;
  }
  const Text& shown_caption = caption.empty() ? default_caption() : caption;
  if (buttons == MB_YESNO) {
    rt::release_early_waits();
    return host().yes_no_box(shown_caption, text);
  }
  box_on_ui(shown_caption, text, 0);
  return 1;
}

void kit_box(const Text& title, const Text& text, int delay_ms) {
  if (on_ui_thread()) {
    box_on_ui(title, text, delay_ms);
    return;
  }
  // The worker's own earlier changes land before its box.
  rt::flush_batch();
  auto wait = rt::make_wait();
  const bool posted = rt::enqueue([wait, title, text, delay_ms, pinned = t_boxes_speak_for] {
    g_box_from_worker = true;
    g_box_pinned_to = pinned;
    host().show_box(title, text, delay_ms, [wait] { rt::finish(*wait); });
    g_box_from_worker = false;
    g_box_pinned_to.reset();
  });
  // The UI thread only shows the box and goes on; this thread waits for it to close, or for
  // the loop to end.
  if (posted) rt::block_on(*wait);
}

void set_clipboard_text(const Text& text) {
  post_to_ui([text] { host().set_clipboard_text(text); });
}

void set_tray_icon(WindowId window, const Bytes& icon, const Text& tip) {
  post_to_ui([window, icon, tip] {
    const std::uint64_t serial = rt::window_serial(window);
    if (serial == 0) return;
    rt::set_tray_owner(window);
    host().set_tray_icon(icon, tip, [window, serial](int code) {
      rt::raise_window_event(window, serial, EventKind::tray_notify, code, 0);
    });
  });
}

bool shell_open(const std::string& url, void (*on_failure)(), std::optional<WindowId> speaks_for) {
  std::optional<std::string> address = web_address(url);
  if (!address) return false;
  post_to_ui([address = std::move(*address), on_failure, speaks_for] {
    if (!host().open_url(address) && on_failure != nullptr)
      start_thread_for(speaks_for, on_failure);
  });
  return true;
}

OpenResult shell_open_now(const std::string& url) {
  const std::optional<std::string> address = web_address(url);
  if (!address) return OpenResult::refused;
  bool opened = false;
  run_on_ui([&] { opened = host().open_url(*address); });
  return opened ? OpenResult::opened : OpenResult::not_opened;
}

bool tray_available() {
  if (on_ui_thread()) return host().tray_available();
  bool available = false;
  run_on_ui([&available] { available = host().tray_available(); });
  return available;
}

DisplayMode current_display_mode() {
  if (on_ui_thread()) return host().display_mode();
  DisplayMode mode;
  run_on_ui([&mode] { mode = host().display_mode(); });
  return mode;
}

DisplayArea current_display_area() {
  if (on_ui_thread()) return host().display_area();
  DisplayArea area;
  run_on_ui([&area] { area = host().display_area(); });
  return area;
}
