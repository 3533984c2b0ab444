/*
 * Handles a press on a product card and the links it carries. on_product_clicked reads the shop
 * column (4) and coupon column (5) of the pressed item; with no coupon it opens the shop link at
 * once, otherwise it stores both texts and opens the coupon window, whose two buttons read them
 * back and open the chosen link in front of that window. A link is the text between
 * link_start_mark and link_end_mark in its column.
 */
#include "browser/product_click.h"

#include "browser/boxes.h"
#include "browser/globals.h"
#include "browser/handlers.h"
#include "browser/texts.h"
#include "forms/names.h"
#include "kit/kit.h"
#include "net/text_between.h"

void open_url(const Text& address, std::optional<WindowId> speaks_for) {
  // Either box is said from a worker: it is modeless and the handler that pressed returns at
  // once.
  if (shell_open(utf8_from_gbk(address), say_in_box<texts::link_not_opened>, speaks_for)) return;
  // When shell_open returns false, the refused-link box is said instead, also from a worker.
  start_thread_for(speaks_for, say_in_box<texts::link_refused>);
}

void open_url_and_wait(const Text& address) {
  // shell_open_now gives its outcome at once, so each failure box is said on the calling thread
  // and the caller waits in it.
  switch (shell_open_now(utf8_from_gbk(address))) {
    case OpenResult::opened:
      return;
    case OpenResult::refused:
      say_in_box<texts::link_refused>();
      return;
    case OpenResult::not_opened:
      say_in_box<texts::link_not_opened>();
      return;
  }
}

void on_product_clicked(int item, int /*element*/) {
  constexpr WindowId w = WindowId::main_window;
  const Text coupon_text = exui_quwenben_IconboxEx(w, ctl::图片列表框, item, 5);
  const Text shop_text = exui_quwenben_IconboxEx(w, ctl::图片列表框, item, 4);
  const Text link = text_between(shop_text, texts::link_start_mark, texts::link_end_mark);
  // A card without a coupon skips the coupon window and goes straight to its shop.
  if (coupon_text == texts::no_coupon_text) {
    open_url(link);
    return;
  }
  // Kept for on_shop_link_clicked and on_coupon_link_clicked, which read them back.
  selected_shop_text.set(shop_text);
  selected_coupon_text.set(coupon_text);
  load_window(WindowId::coupon_window, std::nullopt, false);
}

// What the coupon window's buttons say belongs to it, in front of it.
void on_shop_link_clicked() {
  open_url(text_between(selected_shop_text.get(), texts::link_start_mark, texts::link_end_mark),
           WindowId::coupon_window);
}

void on_coupon_link_clicked() {
  open_url(text_between(selected_coupon_text.get(), texts::link_start_mark, texts::link_end_mark),
           WindowId::coupon_window);
}
