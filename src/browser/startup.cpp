#include "browser/startup.h"

#include "browser/globals.h"
#include "browser/handlers.h"
#include "browser/home.h"
#include "browser/preload.h"
#include "browser/version.h"
#include "runtime/runtime.h"

void load_home_data_thread() { load_home_data(); }

void preload_categories_thread() { preload_categories(); }

void send_hit_counter_request_thread() { send_hit_counter_request(); }

void on_main_created() {
  first_load = 1;
  check_version();
  // A forced update has asked for the main window to go: the rest of start-up would only
  // build on a window about to be destroyed, so the program ends once the loop runs. Nothing
  // is left to hold up, so the counter is sent here and the program ends after it.
  if (update_forced()) {
    send_hit_counter_request();
    return;
  }
  // Its reply is dropped: nothing waits for it.
  start_thread(send_hit_counter_request_thread);
  load_window(WindowId::splash_window, std::nullopt, false);
  if (!start_thread(load_home_data_thread)) mark_home_load_broken();
  start_thread(preload_categories_thread);
}
