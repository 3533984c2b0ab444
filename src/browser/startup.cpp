#include "browser/startup.h"

#include "browser/globals.h"
#include "browser/handlers.h"
#include "browser/home.h"
#include "browser/preload.h"
#include "browser/version.h"
#include "runtime/runtime.h"

void load_home_data_thread() { load_home_data(); }

void preload_categories_thread() { preload_categories(); }

void on_main_created() {
  first_load = 1;
  check_version();
  send_hit_counter_request();
  // A forced update has asked for the main window to go: the rest of start-up would only
  // build on a window about to be destroyed, so the program ends once the loop runs.
  if (update_forced()) return;
  load_window(WindowId::splash_window, std::nullopt, false);
  start_thread(load_home_data_thread);
  start_thread(preload_categories_thread);
}
