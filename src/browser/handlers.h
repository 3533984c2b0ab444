// The event handlers that the window templates bind. All run on the user-interface thread.
#pragma once

// main_window
void on_main_created();
void on_tray_event(int code);
void on_repaint_timer();
void on_marquee_timer();
void on_category_clicked();  // the bar buttons with a catalogue; the row is the event's control
void show_home();            // 首页_按钮
void on_nine_nine_clicked();
void on_beauty_clicked();
void on_search_clicked();
void on_search_hint_pressed(int x, int y);
void on_search_box_pressed(int x, int y);
void on_promo_picture_entered(int x, int y);
void on_promo_picture_left(int x, int y);
void on_close_clicked();
void on_minimise_clicked();
void on_product_clicked(int item, int element);
void on_prev_page();
void on_next_page();

// splash_window
void on_splash_created();
void on_splash_timer();

// coupon_window
void on_shop_link_clicked();
void on_coupon_link_clicked();
