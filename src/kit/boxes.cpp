// The kit's message box and its redraw of a control.
#include <QWidget>

#include "kit/kit.h"
#include "runtime/control.h"

int exui_xinxikuangEX_qitamingling(const Text& title, const Text& text, int delay_ms) {
  kit_box(title, text, delay_ms);
  return 1;  // the box has one button, OK
}

void exui_zujianshuaxindaochuangkou_kuozhanjiekou(WindowHandle control) {
  if (!on_ui_thread()) {
    post_to_ui([control] { exui_zujianshuaxindaochuangkou_kuozhanjiekou(control); });
    return;
  }
  Control* found = control_from_handle(control);
  if (found == nullptr) return;
  if (QWidget* widget = found->widget()) widget->repaint();
}
