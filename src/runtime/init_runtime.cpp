// The program's start of the run time: the kit's controls and our three window templates.
#include "kit/kit.h"
#include "runtime/runtime.h"

void init_runtime() {
  register_kit_controls();
  init_runtime_with(window_templates());
}
