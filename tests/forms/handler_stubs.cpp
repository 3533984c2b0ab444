// Stand-ins for the browser's handlers: each records its name and arguments, so that a test
// can fire a template's bindings and see which routine they reach.
#include "handler_stubs.h"

#include <string>

#include "browser/handlers.h"

namespace {
// The log is shared by every stub in the process. Only take_handler_calls empties it, so a test
// drains it before firing bindings.
std::vector<HandlerCall> calls;
// Unused arguments default to 0, matching HandlerCall's defaults, so the expected values in tests
// can leave them out.
void record(const char* name, int a = 0, int b = 0) { calls.push_back({name, a, b}); }
}  // namespace

// std::exchange returns the log and leaves it empty in one step. Each take therefore sees only the
// calls made since the previous take.
std::vector<HandlerCall> take_handler_calls() { return std::exchange(calls, {}); }

void on_main_created() { record("on_main_created"); }
void on_tray_event(int code) { record("on_tray_event", code); }
void on_repaint_timer() { record("on_repaint_timer"); }
void on_marquee_timer() { record("on_marquee_timer"); }
void on_category_clicked() { record("on_category_clicked"); }
void show_home() { record("show_home"); }
void on_nine_nine_clicked() { record("on_nine_nine_clicked"); }
void on_beauty_clicked() { record("on_beauty_clicked"); }
void on_search_clicked() { record("on_search_clicked"); }
void on_search_hint_pressed(int x, int y) { record("on_search_hint_pressed", x, y); }
void on_search_box_pressed(int x, int y) { record("on_search_box_pressed", x, y); }
void on_promo_picture_entered(int x, int y) { record("on_promo_picture_entered", x, y); }
void on_promo_picture_left(int x, int y) { record("on_promo_picture_left", x, y); }
void on_close_clicked() { record("on_close_clicked"); }
void on_minimise_clicked() { record("on_minimise_clicked"); }
// The item goes in arg1 and the element in arg2.
void on_product_clicked(int item, int element) { record("on_product_clicked", item, element); }
void on_prev_page() { record("on_prev_page"); }
void on_next_page() { record("on_next_page"); }
void on_splash_created() { record("on_splash_created"); }
void on_splash_timer() { record("on_splash_timer"); }
void on_shop_link_clicked() { record("on_shop_link_clicked"); }
void on_coupon_link_clicked() { record("on_coupon_link_clicked"); }
