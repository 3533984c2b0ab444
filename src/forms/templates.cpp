// The three window templates: every control in stacking order (first on top), with its place,
// size, text, font and settings, and the bindings of events to the handlers.
#include <string>
#include <utility>

#include "browser/handlers.h"
#include "forms/names.h"
#include "forms/pictures.h"
#include "runtime/runtime.h"

namespace {

using K = ControlKind;
using E = EventKind;

// The windows' own texts, in GBK.
const Text face_song = gbk("宋体");
const Text face_poster = gbk("华康海报体W12");
const Text face_poster_title = gbk("华康海报体W12(P)");
const Text caption_home = gbk("领卷优惠区");
const Text caption_nine_nine = gbk("九块九");
const Text caption_nvzhuan = gbk("女装");
const Text caption_nanzhuan = gbk("男装");
const Text caption_shoujipeijian = gbk("手机配件");
const Text caption_jiadian = gbk("家电");
const Text caption_chihuo = gbk("吃货");
const Text caption_muyin = gbk("母婴");
const Text caption_xiebao = gbk("鞋包");
const Text caption_beauty = gbk("美妆");
const Text caption_peishi = gbk("配饰");
const Text caption_search = gbk("搜索");
const Text search_hint = gbk("找不到想要的？试试搜一搜吧~") + std::string(23, ' ');
const Text strip_placeholder = gbk("滚动数据");
const Text progress_start = gbk("数据正在加载中：0%");
const Text caption_prev_page = gbk("上一页");
const Text caption_next_page = gbk("下一页");
const Text splash_loading = gbk("数据正在加载中···");  // GBK middle dots A1 A4
const Text coupon_title = gbk("该产品需要领卷才能享受优惠哦");
const Text caption_coupon_link = gbk("优惠券链接");
const Text caption_shop_link = gbk("店铺链接");
// The 61 spaces come before the name in the skin title text.
const Text main_title = std::string(61, ' ') + "Vornik";

// Regular, opaque, mode 0.
FontSpec song(int size) { return FontSpec{face_song, size}; }
FontSpec poster(int size) { return FontSpec{face_poster, size}; }

// Timers get a zero-size place; only the period and the bindings matter.
ControlTemplate timer(const char* name, int period) {
  ControlTemplate c = control_template(K::Timer, name, 0, 0, 0, 0);
  c.timer_period = period;
  return c;
}

// Wraps any callable taking an Event into the runtime's Handler, together with the event kind that
// fires it.
template <typename Routine>
Binding on(E kind, Routine routine) {
  return Binding{kind, Handler(std::move(routine))};
}

// A bar button: the category's caption in the poster face, the "category" look.
ControlTemplate bar_button(const char* name, int left, int width, const Text& caption,
                           void (*handler)()) {
  // Every bar button sits at top 64 and is 48 high, the same band as 图片框EX2. Being listed earlier,
  // the buttons stack above that picture.
  ControlTemplate c = control_template(K::SuperbuttonEx, name, left, 64, width, 48);
  c.caption = caption;
  c.font = poster(15);
  c.skin = "category";
  c.bindings.push_back(on(E::clicked, [handler](const Event&) { handler(); }));
  return c;
}

ControlTemplate underline(const char* name, int left) {
  // All underlines are 142 x 5 at top 107. Both are placed far beyond the window's 1065-pixel
  // width.
  ControlTemplate c = control_template(K::PictureEx, name, left, 107, 142, 5);
  c.skin = "green_bar";
  return c;
}

ControlTemplate picture(const char* name, int left, int top, int width, int height,
                        const Bytes& png) {
  ControlTemplate c = control_template(K::PictureEx, name, left, top, width, height);
  c.picture = png;
  return c;
}

// The promotional pictures lie outside the window; their hover dims them.
ControlTemplate promo(const char* name, int left, int top, PromoPicture which) {
  ControlTemplate c = picture(name, left, top, 168, 128, promo_picture(which));
  // 255 is also the value on_promo_picture_left restores after a hover.
  c.opacity = 255;
  c.bindings.push_back(
      on(E::mouse_entered, [](const Event& e) { on_promo_picture_entered(e.arg1, e.arg2); }));
  c.bindings.push_back(
      on(E::mouse_left, [](const Event& e) { on_promo_picture_left(e.arg1, e.arg2); }));
  return c;
}

ControlTemplate label(const char* name, int left, int top, int width, int height,
                      const Text& caption, int font_size) {
  ControlTemplate c = control_template(K::LabelEx, name, left, top, width, height);
  c.caption = caption;
  c.font = song(font_size);
  return c;
}

ControlTemplate button(const char* name, int left, int top, int width, int height,
                       void (*handler)()) {
  ControlTemplate c = control_template(K::ButtonEx, name, left, top, width, height);
  c.bindings.push_back(on(E::clicked, [handler](const Event&) { handler(); }));
  return c;
}

ControlTemplate skin_window() {
  ControlTemplate c = control_template(K::WindowEx, ctl::窗口EX1, 0, 0, 48, 48);
  c.skin = "window";
  return c;
}

WindowTemplate main_window() {
  WindowTemplate w;
  w.id = WindowId::main_window;
  w.name = "main_window";
  w.width = 1065;
  w.height = 842;
  w.visible_at_creation = false;
  w.frameless = true;
  w.skin_title = main_title;
  w.skin_title_font = FontSpec{face_poster_title, 20};
  w.taskbar_button = true;
  w.minimise_box = false;
  w.bindings.push_back(on(E::window_created, [](const Event&) { on_main_created(); }));
  // arg1 carries the tray notification code; on_tray_event acts only on code 1.
  w.bindings.push_back(on(E::tray_notify, [](const Event& e) { on_tray_event(e.arg1); }));

  auto& c = w.controls;
  // Ticks once a second, and each tick redraws the seven controls in repaint_controls.
  ControlTemplate repaint = timer(ctl::时钟3, 1000);
  repaint.bindings.push_back(on(E::timer_tick, [](const Event&) { on_repaint_timer(); }));
  c.push_back(std::move(repaint));
  c.push_back(underline(ctl::小绿条1, 32767));
  c.push_back(underline(ctl::小绿条, 6000));
  c.push_back(bar_button(ctl::配饰_按钮, 569, 48, caption_peishi, on_category_clicked));
  c.push_back(bar_button(ctl::美妆_按钮, 523, 48, caption_beauty, on_beauty_clicked));
  c.push_back(bar_button(ctl::鞋包_按钮, 477, 48, caption_xiebao, on_category_clicked));
  c.push_back(bar_button(ctl::母婴_按钮, 428, 48, caption_muyin, on_category_clicked));
  c.push_back(bar_button(ctl::吃货_按钮, 381, 48, caption_chihuo, on_category_clicked));
  c.push_back(bar_button(ctl::家电_按钮, 332, 48, caption_jiadian, on_category_clicked));
  c.push_back(bar_button(ctl::手机配件_按钮, 255, 80, caption_shoujipeijian, on_category_clicked));
  c.push_back(bar_button(ctl::首页_按钮, 6, 93, caption_home, show_home));

  ControlTemplate search = button(ctl::按钮EX1, 807, 74, 56, 28, on_search_clicked);
  search.caption = caption_search;
  search.font = song(12);
  c.push_back(std::move(search));

  // The hint label overlaps the edit box that starts at 618. It is listed first, so it lies on top
  // and receives presses on that part of the box.
  ControlTemplate hint = label(ctl::标签EX2, 626, 76, 177, 24, search_hint, 12);
  hint.bindings.push_back(
      on(E::left_button_down, [](const Event& e) { on_search_hint_pressed(e.arg1, e.arg2); }));
  c.push_back(std::move(hint));

  ControlTemplate box = control_template(K::EditboxEx, ctl::编辑框EX1, 618, 74, 190, 28);
  box.font = song(12);
  box.bindings.push_back(
      on(E::left_button_down, [](const Event& e) { on_search_box_pressed(e.arg1, e.arg2); }));
  c.push_back(std::move(box));

  c.push_back(bar_button(ctl::男装_按钮, 209, 48, caption_nanzhuan, on_category_clicked));
  c.push_back(bar_button(ctl::女装_按钮, 162, 48, caption_nvzhuan, on_category_clicked));
  c.push_back(bar_button(ctl::九块九_按钮, 95, 65, caption_nine_nine, on_nine_nine_clicked));

  ControlTemplate marquee = timer(ctl::时钟2, 0);
  marquee.bindings.push_back(on(E::timer_tick, [](const Event&) { on_marquee_timer(); }));
  c.push_back(std::move(marquee));

  // The 408-wide notice label sits inside the strip picture's band (39 to 63) that is listed after
  // it, so it is drawn over it. The 时钟2 timer slides this label.
  c.push_back(label(ctl::公告标签, 488, 43, 408, 16, strip_placeholder, 12));
  c.push_back(picture(ctl::公告底图, -3, 39, 1123, 24, strip_picture()));
  c.push_back(picture(ctl::图片框EX1, 0, 0, 37, 37, logo_picture()));
  c.push_back(picture(ctl::图片框EX2, -9, 64, 1087, 48, category_bar_picture()));

  // 1049 x 660 holds four 255-wide cells with three 5-pixel gaps (1035) across and two 323-high
  // rows with one gap (651) down.
  ControlTemplate list = control_template(K::IconboxEx, ctl::图片列表框, 7, 121, 1049, 660);
  list.cell_width = 255;
  list.cell_height = 323;
  list.column_spacing = 5;
  list.row_spacing = 5;
  list.paged = true;
  list.bindings.push_back(
      on(E::item_clicked, [](const Event& e) { on_product_clicked(e.arg1, e.arg2); }));
  c.push_back(std::move(list));

  // This progress label starts at (1100, 935), outside the 1065 x 842 window.
  c.push_back(label(ctl::标签EX1, 1100, 935, 144, 16, progress_start, 12));
  c.push_back(promo(ctl::天猫按钮, 1259, 745, PromoPicture::tmall));
  c.push_back(promo(ctl::淘宝包邮按钮, 1121, 714, PromoPicture::free_shipping));

  // The close and minimise buttons are the window's own 16 x 16 buttons at the top right; the
  // template turns the window's minimise box off.
  ControlTemplate close = button(ctl::关闭按钮, 1031, 9, 16, 16, on_close_clicked);
  close.font = song(12);
  close.skin = "close";
  c.push_back(std::move(close));
  ControlTemplate minimise = button(ctl::缩小按钮, 998, 9, 16, 16, on_minimise_clicked);
  minimise.font = song(12);
  minimise.skin = "minimise";
  c.push_back(std::move(minimise));

  c.push_back(promo(ctl::九块九按钮, 1142, 657, PromoPicture::nine_nine));
  c.push_back(timer(ctl::时钟1, 0));
  // The use-count and page labels start with empty text.
  c.push_back(label(ctl::使用次数, 590, 761, 168, 22, Text(), 12));
  c.push_back(label(ctl::页数标签, 294, 793, 72, 24, Text(), 12));

  ControlTemplate prev = button(ctl::前一页按钮, 226, 793, 72, 24, on_prev_page);
  prev.caption = caption_prev_page;
  c.push_back(std::move(prev));
  ControlTemplate next = button(ctl::后一页按钮, 362, 793, 72, 24, on_next_page);
  next.caption = caption_next_page;
  c.push_back(std::move(next));

  // Added last, so this skin control is at the bottom of the stack.
  c.push_back(skin_window());
  return w;
}

WindowTemplate splash_window() {
  WindowTemplate w;
  w.id = WindowId::splash_window;
  w.name = "splash_window";
  w.width = 400;
  w.height = 300;
  // Unlike the main window, the splash is visible as soon as it is created and has no taskbar
  // button.
  w.visible_at_creation = true;
  w.frameless = true;
  w.taskbar_button = false;
  w.minimise_box = false;
  w.bindings.push_back(on(E::window_created, [](const Event&) { on_splash_created(); }));

  auto& c = w.controls;
  c.push_back(label(ctl::标签EX2, 123, 233, 176, 63, splash_loading, 12));
  ControlTemplate progress = timer(ctl::时钟1, 0);
  progress.bindings.push_back(on(E::timer_tick, [](const Event&) { on_splash_timer(); }));
  c.push_back(std::move(progress));
  c.push_back(label(ctl::标签EX1, 112, 120, 176, 104, "0%", 35));
  // The animation box starts one pixel outside each edge and is 2 pixels wider and taller than the
  // 400 x 300 window. The two labels listed before it stack above the frames.
  ControlTemplate animation = control_template(K::PictureEx, ctl::图片框EX1, -1, -1, 402, 302);
  animation.frames = splash_frames();
  animation.frame_ms = splash_frame_ms;
  c.push_back(std::move(animation));
  c.push_back(skin_window());
  return w;
}

WindowTemplate coupon_window() {
  WindowTemplate w;
  w.id = WindowId::coupon_window;
  w.name = "coupon_window";
  w.width = 376;
  w.height = 75;
  w.visible_at_creation = true;
  w.frameless = false;
  w.native_title = coupon_title;
  w.taskbar_button = true;
  w.minimise_box = true;

  auto link_button = [](const char* name, const Text& caption, int left, void (*handler)()) {
    // Both link buttons are 144 x 24 at top 16: the shop link spans 24 to 168 and the coupon link
    // spans 192 to 336, inside the 376-wide window.
    ControlTemplate c = control_template(K::StandardButton, name, left, 16, 144, 24);
    c.caption = caption;
    c.tab_stop = true;
    c.bindings.push_back(on(E::button_clicked, [handler](const Event&) { handler(); }));
    return c;
  };
  w.controls.push_back(
      link_button(ctl::优惠券链接, caption_coupon_link, 192, on_coupon_link_clicked));
  w.controls.push_back(link_button(ctl::店铺链接, caption_shop_link, 24, on_shop_link_clicked));
  return w;
}

}  // namespace

// The templates come in a fixed order: main window, splash window, coupon window.
std::vector<WindowTemplate> window_templates() {
  std::vector<WindowTemplate> templates;
  templates.push_back(main_window());
  templates.push_back(splash_window());
  templates.push_back(coupon_window());
  return templates;
}
