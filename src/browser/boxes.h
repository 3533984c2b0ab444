// The boxes of our own that say what went wrong: titled like the program's other hints, with
// no delay, so they stay until read.
#pragma once

#include "browser/texts.h"
#include "kit/kit.h"

// Shows the box and waits in it. A routine without arguments, so that start_thread can run it
// on a worker of its own, where the box is modeless and nothing waits for it.
template <const Text& message>
void say_in_box() {
  exui_xinxikuangEX_qitamingling(texts::title_hint, message, 0);
}
