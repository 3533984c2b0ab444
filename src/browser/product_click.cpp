#include "browser/product_click.h"

#include "browser/globals.h"
#include "browser/handlers.h"
#include "browser/texts.h"
#include "forms/names.h"
#include "kit/kit.h"
#include "net/text_between.h"

bool openable_address(const Text& address) {
  const Text lower = ascii_lower(address);
  std::size_t host_start = 0;
  if (lower.rfind("http://", 0) == 0) {
    host_start = 7;
  } else if (lower.rfind("https://", 0) == 0) {
    host_start = 8;
  } else {
    return false;
  }
  if (host_start >= address.size() || address[host_start] == '/') return false;
  for (const char c : address) {
    const auto b = static_cast<unsigned char>(c);
    // Blanks and control characters have no place in an address and could split it.
    if (b <= 0x20 || b == 0x7F) return false;
  }
  return true;
}

void open_url(const Text& address) {
  if (!openable_address(address)) return;
  shell_open(utf8_from_gbk(address));
}

void on_product_clicked(int item, int /*element*/) {
  constexpr WindowId w = WindowId::main_window;
  const Text coupon_text = exui_quwenben_IconboxEx(w, ctl::图片列表框, item, 5);
  const Text shop_text = exui_quwenben_IconboxEx(w, ctl::图片列表框, item, 4);
  const Text link = text_between(shop_text, texts::link_start_mark, texts::link_end_mark);
  if (coupon_text == texts::no_coupon_text) {
    open_url(link);
    return;
  }
  selected_shop_text.set(shop_text);
  selected_coupon_text.set(coupon_text);
  load_window(WindowId::coupon_window, std::nullopt, false);
}

void on_shop_link_clicked() {
  open_url(text_between(selected_shop_text.get(), texts::link_start_mark, texts::link_end_mark));
}

void on_coupon_link_clicked() {
  open_url(text_between(selected_coupon_text.get(), texts::link_start_mark, texts::link_end_mark));
}
