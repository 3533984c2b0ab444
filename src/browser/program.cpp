#include "browser/program.h"

#include <iostream>
#include <string>

#include "browser/fill_order.h"
#include "browser/globals.h"
#include "browser/handlers.h"
#include "browser/home.h"
#include "browser/pictures.h"
#include "browser/preload.h"
#include "browser/product_list.h"
#include "browser/settings.h"
#include "browser/version.h"
#include "kit/kit.h"
#include "runtime/runtime.h"

namespace {

void load_home_data_thread() { load_home_data(); }
void preload_categories_thread() { preload_categories(); }

}  // namespace

void empty_routine() {}

int startup_routine() {
  empty_routine();
  return 0;
}

int program_entry() {
  init_runtime();
  std::string error;
  const std::optional<Settings> s = read_settings(error);
  if (!s) {
    std::cerr << "vornik: " << error << '\n';
    kit_box(gbk("设置有误"), error, 0);
    return 1;
  }
  apply_settings(*s);
  // State an earlier run in this process may have left behind.
  reset_fill_order();
  reset_picture_loaders();
  reset_home_state();

  init_globals();
  register_exit_routine(free_globals);
  startup_routine();
  load_start_window(WindowId::main_window);
  run_message_loop();
  return 0;
}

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
