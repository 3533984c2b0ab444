#include "browser/splash.h"

#include <atomic>
#include <chrono>

#include "browser/compact.h"
#include "browser/display_mode.h"
#include "browser/globals.h"
#include "browser/handlers.h"
#include "browser/home.h"
#include "browser/texts.h"
#include "forms/names.h"
#include "kit/kit.h"
#include "net/text_between.h"

namespace {

using Clock = std::chrono::steady_clock;
Clock::time_point g_splash_created;
std::atomic<int> g_give_up_ms{default_splash_give_up_ms};

void close_splash_show_main() {
  set_property(WindowId::splash_window, ctl::时钟1, Prop::timer_period, 0);
  // Whatever fills the list first (the home list may never have been shown), its cards are whole.
  prepare_first_list();
  if (window_exists(WindowId::main_window)) {
    show_window_async(window_handle(WindowId::main_window), SW_SHOWNORMAL);
  }
  destroy_window(WindowId::splash_window);
}

// The main window as its template makes it fits in the part of the screen that panels leave
// free; a screen whose free part cannot be read counts as fitting.
bool normal_window_fits() {
  const ScreenRect free = current_display_area().available;
  if (free.empty()) return true;
  constexpr WindowId main = WindowId::main_window;
  return get_property_int(main, nullptr, Prop::width) <= free.width &&
         get_property_int(main, nullptr, Prop::height) <= free.height;
}

}  // namespace

int splash_give_up_ms() { return g_give_up_ms.load(); }

void set_splash_give_up_ms(int ms) { g_give_up_ms = ms; }

void on_splash_created() {
  g_splash_created = Clock::now();
  int width = 0;
  query_display_mode(nullptr, &width, nullptr, nullptr);
  if (width <= 1360 || !normal_window_fits()) {
    small_screen = 1;
    apply_compact_layout();
  }
  set_property(WindowId::splash_window, ctl::时钟1, Prop::timer_period, 100);
}

void on_splash_timer() {
  constexpr WindowId splash = WindowId::splash_window;
  const Text update_time = data_update_time.get();
  if (!update_time.empty()) {
    const Text progress = get_property_text(WindowId::main_window, ctl::标签EX1, Prop::caption);
    const Text percentage = text_between(progress, texts::progress_marker, texts::percent);
    set_property(splash, ctl::标签EX1, Prop::caption, percentage + texts::percent);
    set_property(splash, ctl::标签EX2, Prop::caption, texts::splash_time_prefix + update_time);
  }
  if (get_property_text(splash, ctl::标签EX1, Prop::caption) == texts::hundred_percent) {
    close_splash_show_main();
    return;
  }
  // The home load ended without bringing the progress to 100 (store down, no update time, no
  // record), or never began, or one of its workers could not be started: show the main window
  // as it is, and when it has nothing to show, say why.
  const bool never_began =
      !home_load_started() &&
      Clock::now() - g_splash_created > std::chrono::milliseconds(splash_give_up_ms());
  if (home_fill_ended() || never_began || home_load_broken() ||
      !window_exists(WindowId::main_window)) {
    close_splash_show_main();
    if (window_exists(WindowId::main_window) && home_record_count < 1) say_why_home_is_empty();
  }
}
