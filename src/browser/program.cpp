/*
 * Settings are read and checked before anything else starts: a malformed one is reported on
 * standard error and in a box, and the program returns 1 without opening a window.
 */
#include "browser/program.h"

#include <iostream>
#include <optional>
#include <string>

#include "browser/globals.h"
#include "browser/settings.h"
#include "runtime/runtime.h"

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
  init_globals();
  // Registered right after the globals exist, so that they are freed at exit.
  register_exit_routine(free_globals);
  startup_routine();
  load_start_window(WindowId::main_window);
  run_message_loop();
  return 0;
}
