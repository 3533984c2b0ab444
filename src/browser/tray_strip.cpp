/*
 * Runs the main window's tray, close and minimise buttons and two timer routines. Minimising hides
 * the window behind a tray icon, and a tray notification shows it again. One timer slides the
 * notice label left a pixel per tick and wraps it to the right edge, another redraws seven
 * controls, and hovering a promotional picture dims it.
 */
#include "browser/tray_strip.h"

#include <cmath>

#include "browser/handlers.h"
#include "browser/texts.h"
#include "forms/names.h"
#include "forms/pictures.h"
#include "kit/kit.h"

void on_minimise_clicked() {
  // With no tray to bring it back from, hiding the window would lose it: it is minimised the
  // desktop's ordinary way instead.
  if (!tray_available()) {
    show_window_async(window_handle(WindowId::main_window), SW_MINIMIZE);
    return;
  }
  // The window is hidden rather than minimised, because the tray icon set next is the way back to
  // it, through on_tray_event.
  show_window_async(window_handle(WindowId::main_window), SW_HIDE);
  set_tray_icon(WindowId::main_window, tray_icon_image(), texts::tray_tip);
}

void on_tray_event(int code) {
  // Only notification code 1 restores the window; every other code is ignored.
  if (code == 1) show_window_async(window_handle(WindowId::main_window), SW_SHOWNORMAL);
}

void on_close_clicked() { destroy_window(WindowId::main_window); }

void on_marquee_timer() {
  constexpr WindowId w = WindowId::main_window;
  const double right_edge = static_cast<double>(get_property_int(w, ctl::公告标签, Prop::left)) +
                            static_cast<double>(get_property_int(w, ctl::公告标签, Prop::width));
  // The label wraps only when its right edge sums to exactly zero, which is once it has slid
  // wholly past the left edge. For the 408-wide label that is at left −408, and it then jumps to
  // the window's width (1065 in the template).
  if (std::fabs(right_edge) <= 1e-7) {
    set_property(w, ctl::公告标签, Prop::left, get_property_int(w, nullptr, Prop::width));
  }
  // This step also runs on a wrapping tick and reads the freshly set left, so after a wrap the
  // label starts at 1064, not 1065.
  set_property(w, ctl::公告标签, Prop::left, get_property_int(w, ctl::公告标签, Prop::left) - 1);
}

void repaint_controls() {
  for (const char* control : {ctl::图片框EX2, ctl::缩小按钮, ctl::关闭按钮, ctl::后一页按钮,
                              ctl::前一页按钮, ctl::图片列表框, ctl::页数标签}) {
    exui_zujianshuaxindaochuangkou_kuozhanjiekou(window_handle(WindowId::main_window, control));
  }
}

void on_repaint_timer() { repaint_controls(); }

namespace {

// The promotional picture that raised the event.
void set_promo_opacity(int opacity) {
  const std::string picture = current_event_control();
  set_property(WindowId::main_window, picture.c_str(), Prop::opacity, opacity);
}

}  // namespace

// Opacity 100 dims the picture. Leaving restores 255, the opacity promo() gives these pictures in
// the template.
void on_promo_picture_entered(int /*x*/, int /*y*/) { set_promo_opacity(100); }

void on_promo_picture_left(int /*x*/, int /*y*/) { set_promo_opacity(255); }
