// The window templates against their tables, every binding fired into recording handlers,
// and the pictures decoded as the kit will decode them.
#include <gtest/gtest.h>

#include <QImage>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "forms/names.h"
#include "forms/pictures.h"
#include "handler_stubs.h"
#include "runtime/runtime.h"

namespace {

// Built once, on the first call, through a function-local static, and shared by every test after
// that. The vector is never rebuilt, so the pointers and references that window() and control()
// return stay valid for the whole run.
const std::vector<WindowTemplate>& all_templates() {
  static const std::vector<WindowTemplate> templates = window_templates();
  return templates;
}

// Searches the templates in order for the id. If no template has it, the function throws
// std::runtime_error, and the calling test fails instead of getting a bad reference.
const WindowTemplate& window(WindowId id) {
  for (const WindowTemplate& w : all_templates()) {
    if (w.id == id) return w;
  }
  throw std::runtime_error("no template");
}

// Returns the first control with this name in the given window, or null. Some names appear in more
// than one window, such as 标签EX2 and 时钟1 in both main and splash, so the window id is part of the
// lookup.
const ControlTemplate* control(WindowId id, const std::string& name) {
  for (const ControlTemplate& c : window(id).controls) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

// A null format lets Qt detect the format from the bytes; "ICO" or "PNG" forces that reader. A
// failed decode gives a null QImage, so the size and pixel checks that follow fail instead of
// crashing.
QImage decode(const Bytes& bytes, const char* format = nullptr) {
  return QImage::fromData(bytes.data(), static_cast<int>(bytes.size()), format);
}

// Reads a little-endian value, as ICO and BMP headers store it. For example, the bytes 0x24 0xA9
// read as 0xA924, which is 43300.
unsigned u16(const Bytes& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
// The top byte is widened to 32 bits before the 24-bit shift, because an int-promoted byte shifted
// that far can reach the sign bit.
std::uint32_t u32(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

TEST(TrayIcon, IsOneIcoImageOf101x103At32BitsPerPixel) {
  const Bytes& icon = tray_icon_image();
  // The total size is 6 header bytes plus one 16-byte directory entry (22 bytes), then a 40-byte
  // bitmap header, 101×103×4 = 41612 colour bytes and 103 mask rows of 16 bytes (1648). That gives
  // 40 + 41612 + 1648 = 43300 image bytes, and 43300 + 22 = 43322.
  ASSERT_EQ(icon.size(), 43322u);
  // File header and the one directory entry.
  EXPECT_EQ(u16(icon, 0), 0u);
  EXPECT_EQ(u16(icon, 2), 1u);  // icon
  EXPECT_EQ(u16(icon, 4), 1u);  // one image
  // The width and height are single bytes in the directory entry.
  EXPECT_EQ(icon[6], 101);
  EXPECT_EQ(icon[7], 103);
  EXPECT_EQ(icon[8], 0);  // no palette
  // One colour plane and 32 bits per pixel, repeated in the bitmap header below.
  EXPECT_EQ(u16(icon, 10), 1u);
  EXPECT_EQ(u16(icon, 12), 32u);
  EXPECT_EQ(u32(icon, 14), 43300u);
  // The image data begins right after the 6-byte header and the single 16-byte entry.
  EXPECT_EQ(u32(icon, 18), 22u);
  // The bitmap header: height counts the colour rows and the mask rows.
  EXPECT_EQ(u32(icon, 22), 40u);
  EXPECT_EQ(u32(icon, 26), 101u);
  // The 206 rows are 103 colour rows plus 103 mask rows.
  EXPECT_EQ(u32(icon, 30), 206u);
  EXPECT_EQ(u16(icon, 34), 1u);
  EXPECT_EQ(u16(icon, 36), 32u);
  // Compression 0 means uncompressed pixel data.
  EXPECT_EQ(u32(icon, 38), 0u);

  // The AND mask marks exactly the fully transparent pixels.
  constexpr std::size_t colour = 62;
  // Colour data starts at 22 + 40 = 62. The mask follows the 41612 colour bytes, at offset 41674.
  constexpr std::size_t mask = colour + 101 * 103 * 4;
  int mismatches = 0, transparent = 0;
  for (std::size_t y = 0; y < 103; ++y) {
    for (std::size_t x = 0; x < 101; ++x) {
      // Alpha is the fourth byte of each 4-byte pixel. Both loops walk stored rows, and the mask
      // rows are stored in the same order, so neither index needs flipping.
      const bool clear = icon[colour + (y * 101 + x) * 4 + 3] == 0;
      // Each mask row is padded to 128 bits, which is 16 bytes, with the most significant bit
      // first. For example, x = 100 falls in byte 12 under the mask 0x80 >> 4 = 0x08.
      const bool masked = (icon[mask + y * 16 + x / 8] & (0x80 >> (x % 8))) != 0;
      transparent += clear;
      mismatches += clear != masked;
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(transparent, 0);  // the rounded corners

  // This decodes through Qt's ICO reader, so the test also shows the picture loads as the kit will
  // load it.
  const QImage image = decode(icon, "ICO");
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), 101);
  EXPECT_EQ(image.height(), 103);
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(image.pixel(50, 51)), 255);
  // Colour rows are stored bottom-up: the decoded top-left corner is the stored last row's.
  EXPECT_EQ(qAlpha(image.pixel(50, 5)), icon[colour + ((102 - 5) * 101 + 50) * 4 + 3]);
}

// Each picture is decoded as PNG and its size is compared with the expected width and height. The
// row's name is streamed into any failure message.
TEST(TemplatePictures, DecodeAtTheirSizes) {
  struct Row {
    const char* what;
    const Bytes& png;
    int width, height;
  };
  const Row rows[] = {
      {"logo", logo_picture(), 37, 37},
      {"category bar", category_bar_picture(), 1087, 48},
      {"strip", strip_picture(), 1123, 24},
      {"tmall", promo_picture(PromoPicture::tmall), 168, 128},
      {"free shipping", promo_picture(PromoPicture::free_shipping), 168, 128},
      {"nine nine", promo_picture(PromoPicture::nine_nine), 168, 128},
  };
  for (const Row& row : rows) {
    const QImage image = decode(row.png, "PNG");
    EXPECT_EQ(image.width(), row.width) << row.what;
    EXPECT_EQ(image.height(), row.height) << row.what;
  }
  const std::vector<Bytes>& frames = splash_frames();
  // The number of splash frames is checked only against a range, 12 to 20, not an exact count.
  ASSERT_GE(frames.size(), 12u);
  ASSERT_LE(frames.size(), 20u);
  for (const Bytes& frame : frames) {
    const QImage image = decode(frame, "PNG");
    EXPECT_EQ(image.size(), QSize(400, 225));
  }
  // An animation, not one picture repeated; and the last frame leads back to the first.
  EXPECT_NE(decode(frames[0]), decode(frames[frames.size() / 2]));
  EXPECT_NE(decode(frames.back()), decode(frames[0]));
}

TEST(Templates, WindowSettings) {
  const WindowTemplate& main = window(WindowId::main_window);
  EXPECT_EQ(main.name, "main_window");
  EXPECT_EQ(std::make_pair(main.width, main.height), std::make_pair(1065, 842));
  EXPECT_FALSE(main.visible_at_creation);
  EXPECT_TRUE(main.frameless);
  EXPECT_TRUE(main.native_title.empty());
  // The title is compared whole, so the count of exactly 61 leading spaces is part of the check.
  EXPECT_EQ(main.skin_title, std::string(61, ' ') + "Vornik");
  ASSERT_TRUE(main.skin_title_font);
  // Template text is held GBK-encoded, so expected UTF-8 literals pass through gbk() before the
  // comparison.
  EXPECT_EQ(main.skin_title_font->face, gbk("华康海报体W12(P)"));
  EXPECT_EQ(main.skin_title_font->size, 20);
  EXPECT_TRUE(main.taskbar_button);

  const WindowTemplate& splash = window(WindowId::splash_window);
  EXPECT_EQ(std::make_pair(splash.width, splash.height), std::make_pair(400, 300));
  EXPECT_TRUE(splash.visible_at_creation);
  EXPECT_TRUE(splash.frameless);
  EXPECT_TRUE(splash.skin_title.empty());
  EXPECT_TRUE(splash.native_title.empty());
  EXPECT_FALSE(splash.taskbar_button);

  const WindowTemplate& coupon = window(WindowId::coupon_window);
  EXPECT_EQ(std::make_pair(coupon.width, coupon.height), std::make_pair(376, 75));
  EXPECT_TRUE(coupon.visible_at_creation);
  EXPECT_FALSE(coupon.frameless);
  EXPECT_EQ(coupon.native_title, gbk("该产品需要领卷才能享受优惠哦"));
  EXPECT_TRUE(coupon.minimise_box);
  EXPECT_TRUE(coupon.taskbar_button);
}

// Template order is stacking order, so it is checked whole.
TEST(Templates, ControlsInTemplateOrder) {
  auto names = [](WindowId id) {
    std::vector<std::string> out;
    for (const ControlTemplate& c : window(id).controls) out.push_back(c.name);
    return out;
  };
  using namespace ctl;
  // The whole ordered list is compared, so adding, dropping or moving any control fails the test.
  EXPECT_EQ(
      names(WindowId::main_window),
      (std::vector<std::string>{
          时钟3,      小绿条1,    小绿条,        配饰_按钮, 美妆_按钮,    鞋包_按钮,  母婴_按钮,
          吃货_按钮,  家电_按钮,  手机配件_按钮, 首页_按钮, 按钮EX1,      标签EX2,    编辑框EX1,
          男装_按钮,  女装_按钮,  九块九_按钮,   时钟2,     公告标签,     公告底图,   图片框EX1,
          图片框EX2,  图片列表框, 标签EX1,       天猫按钮,  淘宝包邮按钮, 关闭按钮,   缩小按钮,
          九块九按钮, 时钟1,      使用次数,      页数标签,  前一页按钮,   后一页按钮, 窗口EX1}));
  EXPECT_EQ(names(WindowId::splash_window),
            (std::vector<std::string>{标签EX2, 时钟1, 标签EX1, 图片框EX1, 窗口EX1}));
  EXPECT_EQ(names(WindowId::coupon_window), (std::vector<std::string>{优惠券链接, 店铺链接}));
}

TEST(Templates, KeyControlValues) {
  using K = ControlKind;
  struct Row {
    WindowId window;
    const char* name;
    K kind;
    int left, top, width, height;
    Text caption;
    const char* face;  // UTF-8; null: the kit's default font
    int size;
    const char* skin;
  };
  const auto M = WindowId::main_window;
  const auto S = WindowId::splash_window;
  const auto C = WindowId::coupon_window;
  // Captions are written through gbk() except "" and "0%", whose ASCII bytes are the same in GBK.
  // A null face means the control must carry no font at all. An empty skin string expects an empty
  // skin.
  const Row rows[] = {
      {M, ctl::小绿条1, K::PictureEx, 32767, 107, 142, 5, "", nullptr, 0, "green_bar"},
      {M, ctl::小绿条, K::PictureEx, 6000, 107, 142, 5, "", nullptr, 0, "green_bar"},
      {M, ctl::手机配件_按钮, K::SuperbuttonEx, 255, 64, 80, 48, gbk("手机配件"), "华康海报体W12",
       15, "category"},
      {M, ctl::首页_按钮, K::SuperbuttonEx, 6, 64, 93, 48, gbk("领卷优惠区"), "华康海报体W12", 15,
       "category"},
      {M, ctl::九块九_按钮, K::SuperbuttonEx, 95, 64, 65, 48, gbk("九块九"), "华康海报体W12", 15,
       "category"},
      {M, ctl::按钮EX1, K::ButtonEx, 807, 74, 56, 28, gbk("搜索"), "宋体", 12, ""},
      {M, ctl::标签EX2, K::LabelEx, 626, 76, 177, 24,
       gbk("找不到想要的？试试搜一搜吧~") + std::string(23, ' '), "宋体", 12, ""},
      {M, ctl::编辑框EX1, K::EditboxEx, 618, 74, 190, 28, "", "宋体", 12, ""},
      {M, ctl::公告标签, K::LabelEx, 488, 43, 408, 16, gbk("滚动数据"), "宋体", 12, ""},
      {M, ctl::公告底图, K::PictureEx, -3, 39, 1123, 24, "", nullptr, 0, ""},
      {M, ctl::图片列表框, K::IconboxEx, 7, 121, 1049, 660, "", nullptr, 0, ""},
      {M, ctl::标签EX1, K::LabelEx, 1100, 935, 144, 16, gbk("数据正在加载中：0%"), "宋体", 12, ""},
      {M, ctl::淘宝包邮按钮, K::PictureEx, 1121, 714, 168, 128, "", nullptr, 0, ""},
      {M, ctl::关闭按钮, K::ButtonEx, 1031, 9, 16, 16, "", "宋体", 12, "close"},
      {M, ctl::缩小按钮, K::ButtonEx, 998, 9, 16, 16, "", "宋体", 12, "minimise"},
      {M, ctl::页数标签, K::LabelEx, 294, 793, 72, 24, "", "宋体", 12, ""},
      {M, ctl::前一页按钮, K::ButtonEx, 226, 793, 72, 24, gbk("上一页"), nullptr, 0, ""},
      {M, ctl::后一页按钮, K::ButtonEx, 362, 793, 72, 24, gbk("下一页"), nullptr, 0, ""},
      {M, ctl::窗口EX1, K::WindowEx, 0, 0, 48, 48, "", nullptr, 0, "window"},
      {S, ctl::标签EX2, K::LabelEx, 123, 233, 176, 63, gbk("数据正在加载中···"), "宋体", 12, ""},
      {S, ctl::标签EX1, K::LabelEx, 112, 120, 176, 104, "0%", "宋体", 35, ""},
      {S, ctl::图片框EX1, K::PictureEx, -1, -1, 402, 302, "", nullptr, 0, ""},
      {S, ctl::窗口EX1, K::WindowEx, 0, 0, 48, 48, "", nullptr, 0, "window"},
      {C, ctl::优惠券链接, K::StandardButton, 192, 16, 144, 24, gbk("优惠券链接"), nullptr, 0, ""},
      {C, ctl::店铺链接, K::StandardButton, 24, 16, 144, 24, gbk("店铺链接"), nullptr, 0, ""},
  };
  for (const Row& row : rows) {
    // The trace names the control, because the same names recur across windows.
    SCOPED_TRACE(row.name);
    const ControlTemplate* c = control(row.window, row.name);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->kind, row.kind);
    EXPECT_EQ(c->left, row.left);
    EXPECT_EQ(c->top, row.top);
    EXPECT_EQ(c->width, row.width);
    EXPECT_EQ(c->height, row.height);
    EXPECT_EQ(c->caption, row.caption);
    EXPECT_EQ(c->skin, row.skin);
    if (row.face == nullptr) {
      EXPECT_FALSE(c->font.has_value());
    } else {
      ASSERT_TRUE(c->font.has_value());
      // The table holds the face in UTF-8 and converts it to GBK only at comparison time.
      EXPECT_EQ(c->font->face, gbk(row.face));
      EXPECT_EQ(c->font->size, row.size);
    }
  }
  // The GBK middle dot, three times.
  EXPECT_EQ(control(S, ctl::标签EX2)->caption.substr(14), "\xA1\xA4\xA1\xA4\xA1\xA4");

  // Every template font is regular.
  for (const WindowTemplate& w : all_templates()) {
    for (const ControlTemplate& c : w.controls) {
      if (c.font) {
        EXPECT_EQ(c.font->style, 0) << c.name;
      }
    }
  }
  // All eight category buttons must share a width of 48 and a top of 64.
  for (const char* name : {ctl::配饰_按钮, ctl::美妆_按钮, ctl::鞋包_按钮, ctl::母婴_按钮,
                           ctl::吃货_按钮, ctl::家电_按钮, ctl::男装_按钮, ctl::女装_按钮}) {
    const ControlTemplate* c = control(M, name);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->width, 48) << name;
    EXPECT_EQ(c->top, 64) << name;
  }

  // Only 时钟3 is created with a nonzero period. The other three timers have period 0 in their
  // templates.
  EXPECT_EQ(control(M, ctl::时钟3)->timer_period, 1000);
  EXPECT_EQ(control(M, ctl::时钟2)->timer_period, 0);
  EXPECT_EQ(control(M, ctl::时钟1)->timer_period, 0);
  EXPECT_EQ(control(S, ctl::时钟1)->timer_period, 0);

  const ControlTemplate& list = *control(M, ctl::图片列表框);
  EXPECT_EQ(list.cell_width, 255);
  EXPECT_EQ(list.cell_height, 323);
  EXPECT_EQ(list.column_spacing, 5);
  EXPECT_EQ(list.row_spacing, 5);
  EXPECT_TRUE(list.paged);

  // The three promo controls must be fully opaque. Their pictures are decoded with format
  // detection and must be 168×128.
  for (const char* name : {ctl::天猫按钮, ctl::淘宝包邮按钮, ctl::九块九按钮}) {
    EXPECT_EQ(control(M, name)->opacity, 255) << name;
    EXPECT_EQ(decode(control(M, name)->picture).size(), QSize(168, 128)) << name;
  }
  // These compare raw bytes, so each template must embed exactly the bytes that its picture
  // accessor returns.
  EXPECT_EQ(control(M, ctl::图片框EX1)->picture, logo_picture());
  EXPECT_EQ(control(M, ctl::图片框EX2)->picture, category_bar_picture());
  EXPECT_EQ(control(M, ctl::公告底图)->picture, strip_picture());
  EXPECT_EQ(control(S, ctl::图片框EX1)->frames, splash_frames());
  // A positive frame time is needed for the splash animation to advance.
  EXPECT_GT(control(S, ctl::图片框EX1)->frame_ms, 0);
  EXPECT_TRUE(control(C, ctl::优惠券链接)->tab_stop);
  EXPECT_TRUE(control(C, ctl::店铺链接)->tab_stop);
}

// Fires every binding of the three templates and checks the routine it reaches and the
// arguments passed on; a binding that is not in the table fails the test too.
TEST(Templates, EveryBindingReachesItsHandler) {
  using E = EventKind;
  struct Row {
    WindowId window;
    std::string control;  // "" for the window
    E kind;
    int arg1, arg2;
    HandlerCall expected;
  };
  const auto M = WindowId::main_window;
  const auto S = WindowId::splash_window;
  const auto C = WindowId::coupon_window;
  std::vector<Row> rows = {
      {M, "", E::window_created, 0, 0, {"on_main_created"}},
      {M, "", E::tray_notify, 1, 0, {"on_tray_event", 1}},
      {M, ctl::时钟3, E::timer_tick, 0, 0, {"on_repaint_timer"}},
      {M, ctl::时钟2, E::timer_tick, 0, 0, {"on_marquee_timer"}},
      {M, ctl::首页_按钮, E::clicked, 0, 0, {"show_home"}},
      {M, ctl::九块九_按钮, E::clicked, 0, 0, {"on_nine_nine_clicked"}},
      {M, ctl::美妆_按钮, E::clicked, 0, 0, {"on_beauty_clicked"}},
      {M, ctl::按钮EX1, E::clicked, 0, 0, {"on_search_clicked"}},
      {M, ctl::标签EX2, E::left_button_down, 3, 4, {"on_search_hint_pressed", 3, 4}},
      {M, ctl::编辑框EX1, E::left_button_down, 5, 6, {"on_search_box_pressed", 5, 6}},
      {M, ctl::图片列表框, E::item_clicked, 9, 2, {"on_product_clicked", 9, 2}},
      {M, ctl::关闭按钮, E::clicked, 0, 0, {"on_close_clicked"}},
      {M, ctl::缩小按钮, E::clicked, 0, 0, {"on_minimise_clicked"}},
      {M, ctl::前一页按钮, E::clicked, 0, 0, {"on_prev_page"}},
      {M, ctl::后一页按钮, E::clicked, 0, 0, {"on_next_page"}},
      {S, "", E::window_created, 0, 0, {"on_splash_created"}},
      {S, ctl::时钟1, E::timer_tick, 0, 0, {"on_splash_timer"}},
      {C, ctl::优惠券链接, E::button_clicked, 0, 0, {"on_coupon_link_clicked"}},
      {C, ctl::店铺链接, E::button_clicked, 0, 0, {"on_shop_link_clicked"}},
  };
  // The eight category buttons all reach the same handler.
  for (const char* name : {ctl::女装_按钮, ctl::男装_按钮, ctl::手机配件_按钮, ctl::家电_按钮,
                           ctl::吃货_按钮, ctl::母婴_按钮, ctl::鞋包_按钮, ctl::配饰_按钮}) {
    rows.push_back({M, name, E::clicked, 0, 0, {"on_category_clicked"}});
  }
  // Each of the three promo pictures has both an enter binding and a leave binding, adding six
  // rows. That makes 19 + 8 + 6 = 33 rows in all.
  for (const char* name : {ctl::天猫按钮, ctl::淘宝包邮按钮, ctl::九块九按钮}) {
    rows.push_back({M, name, E::mouse_entered, 7, 8, {"on_promo_picture_entered", 7, 8}});
    rows.push_back({M, name, E::mouse_left, 1, 2, {"on_promo_picture_left", 1, 2}});
  }

  // Every binding in every template is counted and compared with the table size. A binding the
  // table does not list therefore fails here even though no row fires it.
  std::size_t bound = 0;
  for (const WindowTemplate& w : all_templates()) {
    bound += w.bindings.size();
    for (const ControlTemplate& c : w.controls) bound += c.bindings.size();
  }
  EXPECT_EQ(bound, rows.size());

  // Drains any calls left over, so the first row sees only its own call.
  take_handler_calls();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.control.empty() ? window(row.window).name : row.control);
    // An empty control name selects the window's own bindings.
    const std::vector<Binding>* bindings = &window(row.window).bindings;
    if (!row.control.empty()) {
      const ControlTemplate* c = control(row.window, row.control);
      ASSERT_NE(c, nullptr);
      bindings = &c->bindings;
    }
    int fired = 0;
    for (const Binding& b : *bindings) {
      // Only bindings of the row's event kind fire. The count must be exactly one, so two bindings
      // of the same kind on one control fail.
      if (b.kind != row.kind) continue;
      ASSERT_TRUE(b.handler);
      // The stub records the arguments it receives. For example, item_clicked with 9 and 2 must
      // arrive as on_product_clicked(9, 2).
      b.handler(Event{row.window, row.control, row.kind, row.arg1, row.arg2});
      ++fired;
    }
    EXPECT_EQ(fired, 1);
    // Taking the calls also empties the log for the next row. The result must be exactly one call,
    // so a handler that reaches a second stub fails.
    EXPECT_EQ(take_handler_calls(), std::vector<HandlerCall>{row.expected});
  }
}

}  // namespace
