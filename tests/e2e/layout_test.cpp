// The display decides the layout once: compact up to 1360 layout pixels wide or where the normal
// window does not fit the free screen, normal otherwise, and the window lands on the free screen.
// Cards, the underline under each bar button, the strip's wrap and pictures of the main window.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>

#include "browser/compact.h"
#include "browser/product_list.h"
#include "forms/names.h"
#include "harness.h"
#include "kit/fonts.h"
#include "kit/iconbox.h"
#include "kit/kit.h"

namespace {

// A display as the desktop reports it: its size in device pixels at a scale, and the part
// that panels leave free (its whole when `free` is empty).
struct LayoutCase {
  const char* name;
  int device_width, device_height;
  double scale;
  ScreenRect free;
  bool compact;
  int left, top;  // the main window's corner once shown
};

struct Bar {
  const char* button;
  int normal_left, normal_width, compact_left, compact_width;
};

// The bar buttons a click moves the underline under, in bar order (美妆 leaves it).
constexpr Bar bar[] = {
    {ctl::首页_按钮, 6, 93, 6, 82},         {ctl::九块九_按钮, 95, 65, 88, 57},
    {ctl::女装_按钮, 162, 48, 146, 46},     {ctl::男装_按钮, 209, 48, 191, 42},
    {ctl::手机配件_按钮, 255, 80, 233, 65}, {ctl::家电_按钮, 332, 48, 298, 46},
    {ctl::吃货_按钮, 381, 48, 344, 44},     {ctl::母婴_按钮, 428, 48, 388, 39},
    {ctl::鞋包_按钮, 477, 48, 427, 43},     {ctl::配饰_按钮, 569, 48, 514, 41},
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, WindowCardsAndUnderline) {
  const LayoutCase c = GetParam();
  TestStore store;
  fill_default_store(store, 9);
  RecordingHost& host = install_recording_host();
  // Windows are laid out in device-independent pixels, so that is what the desktop reports.
  const int width = static_cast<int>(c.device_width / c.scale);
  const int height = static_cast<int>(c.device_height / c.scale);
  host.set_display_mode(DisplayMode{32, width, height, 60});
  if (!c.free.empty()) host.set_available_area(c.free);
  const ScreenRect free = c.free.empty() ? ScreenRect{0, 0, width, height} : c.free;
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    EXPECT_EQ(prop(main_w, nullptr, Prop::width), c.compact ? 826 : 1065);
    EXPECT_EQ(prop(main_w, nullptr, Prop::height), c.compact ? 708 : 842);
    EXPECT_EQ(prop(main_w, ctl::图片列表框, Prop::width), c.compact ? 785 : 1049);
    EXPECT_EQ(prop(main_w, ctl::图片列表框, Prop::top), c.compact ? 114 : 121);
    EXPECT_EQ(exui_qumeiyexiangmushu_IconboxEx(main_w, ctl::图片列表框), 8);
    if (c.device_width > 0) {
      const WindowPlace place = window_place(main_w);
      EXPECT_EQ(place.left, c.left);
      EXPECT_EQ(place.top, c.top);
      EXPECT_EQ(place.width, c.compact ? 826 : 1065);
      EXPECT_EQ(place.height, c.compact ? 708 : 842);
      // The whole window, its title buttons and its paging buttons are on the free screen.
      EXPECT_GE(place.left, free.left);
      EXPECT_GE(place.top, free.top);
      EXPECT_LE(place.left + place.width, free.left + free.width);
      EXPECT_LE(place.top + place.height, free.top + free.height);
    }

    // Everything the user works with lies inside the window.
    const int window_width = prop(main_w, nullptr, Prop::width);
    const int window_height = prop(main_w, nullptr, Prop::height);
    for (const char* control : {ctl::缩小按钮, ctl::关闭按钮, ctl::首页_按钮, ctl::配饰_按钮,
                                ctl::编辑框EX1, ctl::标签EX2, ctl::按钮EX1, ctl::图片列表框,
                                ctl::前一页按钮, ctl::页数标签, ctl::后一页按钮}) {
      EXPECT_GE(prop(main_w, control, Prop::left), 0) << control;
      EXPECT_LE(prop(main_w, control, Prop::left) + prop(main_w, control, Prop::width),
                window_width)
          << control;
      EXPECT_LE(prop(main_w, control, Prop::top) + prop(main_w, control, Prop::height),
                window_height)
          << control;
    }
    // The search box follows the bar without overlapping it.
    EXPECT_LT(prop(main_w, ctl::配饰_按钮, Prop::left) + prop(main_w, ctl::配饰_按钮, Prop::width),
              prop(main_w, ctl::编辑框EX1, Prop::left));

    // The cards: cell size, the picture's extent and where the name begins.
    const int picture = c.compact ? 180 : 240;
    const CardProbe inside = probe_card(1, 5 + picture - 1, 5 + picture - 1);
    EXPECT_EQ(inside.width, c.compact ? 190 : 255);
    EXPECT_EQ(inside.height, c.compact ? 265 : 323);
    EXPECT_EQ(inside.element, 1);
    EXPECT_NE(probe_card(1, 5 + picture, 5 + picture).element, 1);
    EXPECT_EQ(probe_card(1, 10, 190).element, c.compact ? 2 : 1);
    // The validity text ends on the card's right edge, on the picture's lower band.
    const int validity_left = c.compact ? 55 : 120;
    const int validity_top = c.compact ? 156 : 207;
    EXPECT_EQ(probe_card(1, validity_left, validity_top).element, 7);
    EXPECT_NE(probe_card(1, validity_left - 1, validity_top).element, 7);
    EXPECT_EQ(probe_card(1, inside.width - 1, validity_top + 19).element, 7);

    const std::string png =
        std::string(VORNIK_BINARY_DIR) + "/e2e_main_" + (c.compact ? "compact" : "normal") + ".png";
    EXPECT_TRUE(save_window_png(main_w, png));

    // The underline follows every click but 美妆's, to the button's place in this layout.
    EXPECT_TRUE(underline_under(ctl::首页_按钮));
    for (const Bar& b : bar) {
      click(main_w, b.button);
      EXPECT_TRUE(underline_under(b.button)) << b.button;
      EXPECT_EQ(prop(main_w, ctl::小绿条1, Prop::left), c.compact ? b.compact_left : b.normal_left);
      EXPECT_EQ(prop(main_w, ctl::小绿条1, Prop::width),
                c.compact ? b.compact_width : b.normal_width);
      EXPECT_EQ(prop(main_w, ctl::小绿条1, Prop::top), 107);
    }
    click(main_w, ctl::美妆_按钮);
    EXPECT_TRUE(underline_under(ctl::配饰_按钮));
    ASSERT_TRUE(wait_list_settled());
  });
}

INSTANTIATE_TEST_SUITE_P(
    Displays, Layout,
    ::testing::Values(
        LayoutCase{"FullHd", 1920, 1080, 1.0, {}, false, 427, 119},
        // 1280 x 720 in layout pixels: compact, and moved down onto the screen.
        LayoutCase{"FullHdAt150Percent", 1920, 1080, 1.5, {}, true, 107, 0},
        LayoutCase{"Width1366", 1366, 768, 1.0, {}, true, 150, 0},
        LayoutCase{"Width1366WithTaskBar", 1366, 768, 1.0, {0, 0, 1366, 728}, true, 150, 0},
        LayoutCase{"Width1360", 1360, 768, 1.0, {}, true, 147, 0},
        LayoutCase{"Width1361", 1361, 1080, 1.0, {}, false, 148, 119},
        // Compact by its width alone; the corner of the normal window stays.
        LayoutCase{"Width1360Height1080", 1360, 1080, 1.0, {}, true, 147, 119},
        // The normal window fits below a top panel, but centred its top would lie under it.
        LayoutCase{"TopPanel", 1440, 900, 1.0, {0, 40, 1440, 860}, false, 187, 40},
        LayoutCase{"QueryFailed", 0, 0, 1.0, {}, true, 0, 0}),
    [](const auto& test) { return std::string(test.param.name); });

// Each card element's place. The validity ends on the card's right edge, on the picture's
// lower band; the name keeps the lines that fit above the price, which ends on the card's
// bottom edge.
TEST(CardElements, PlacesOfBothSets) {
  struct Place {
    int x, y, width, height;
    bool operator==(const Place&) const = default;
  };
  const Place normal[] = {{5, 5, 240, 240}, {5, 257, 247, 30}, {5, 287, 105, 36},  {0, 0, 1, 1},
                          {0, 0, 1, 1},     {1, 1, 1, 1},      {120, 207, 135, 20}};
  const Place compact[] = {{5, 5, 180, 180}, {5, 185, 180, 45}, {5, 230, 105, 35}, {0, 0, 1, 1},
                           {0, 0, 1, 1},     {1, 1, 1, 1},      {55, 156, 135, 20}};
  for (std::size_t i = 0; i < 7; ++i) {
    const CellElement& n = cell_layout_normal()[i];
    const CellElement& s = cell_layout_compact()[i];
    EXPECT_EQ((Place{n.x, n.y, n.width, n.height}), normal[i]) << "normal element " << i + 1;
    EXPECT_EQ((Place{s.x, s.y, s.width, s.height}), compact[i]) << "compact element " << i + 1;
    EXPECT_EQ(s.kind, n.kind);
    EXPECT_EQ(s.word_wrap, n.word_wrap);
    EXPECT_EQ(s.colour, n.colour);
    EXPECT_EQ(s.font.has_value(), n.font.has_value());
  }
}

// In both sets every text element lies inside its card and no two of them meet; the validity
// lies on the picture's band.
TEST(CardElements, TextsLieInsideTheCardAndOnNoOtherText) {
  struct Set {
    const char* name;
    const CellLayout& layout;
    int card_width, card_height;
  };
  const Set sets[] = {{"normal", cell_layout_normal(), normal_cell_width, normal_cell_height},
                      {"compact", cell_layout_compact(), compact_cell_width, compact_cell_height}};
  const auto rect = [](const CellElement& e) { return QRect(e.x, e.y, e.width, e.height); };
  for (const Set& set : sets) {
    SCOPED_TRACE(set.name);
    const QRect card(0, 0, set.card_width, set.card_height);
    for (std::size_t i = 0; i < set.layout.size(); ++i) {
      const CellElement& e = set.layout[i];
      if (e.kind != element_text) continue;
      EXPECT_TRUE(card.contains(rect(e))) << "element " << i + 1;
      for (std::size_t j = i + 1; j < set.layout.size(); ++j) {
        if (set.layout[j].kind != element_text) continue;
        EXPECT_FALSE(rect(e).intersects(rect(set.layout[j])))
            << "elements " << i + 1 << " and " << j + 1;
      }
    }
    const CellElement& validity = set.layout[6];
    EXPECT_EQ(validity.x + validity.width, set.card_width);
    const CellElement& picture = set.layout[0];
    EXPECT_GE(validity.y, picture.y);
    EXPECT_LE(validity.y + validity.height, picture.y + picture.height);
  }
}

// Where ink of one kind lies in a part of a picture: its extent, or an empty rectangle.
template <typename IsInk>
QRect ink_in(const QImage& image, QRect area, IsInk is_ink) {
  QRect ink;
  area &= image.rect();
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (is_ink(image.pixelColor(x, y))) ink |= QRect(x, y, 1, 1);
    }
  }
  return ink;
}

bool red_ink(QColor c) { return c.red() > 150 && c.green() < 120 && c.blue() < 120; }
bool blue_ink(QColor c) { return c.blue() > 150 && c.red() < 120; }

// The cards as the kit draws them from each set: every validity of the demo catalogue reads
// whole, in the width it takes drawn on its own, and a name that wraps as far as its box
// allows ends above the price, all inside the card.
TEST(CardElements, TextsReadWholeAndApartAsDrawn) {
  init_runtime();
  const char* const validities[] = {"有效期至12月25日", "有效期至12月28日", "有效期至12月31日",
                                    "有效期至2027年1月10日", "限时优惠至12月20日"};
  const Text long_name =
      gbk("韩版宽松百搭纯棉短袖T恤女夏季新款学生上衣宽松百搭纯棉短袖T恤女夏季新款学生上衣宽松百搭");
  const QFont plain = kit_default_font();
  for (const bool compact : {false, true}) {
    SCOPED_TRACE(compact ? "compact" : "normal");
    ControlTemplate t = control_template(ControlKind::IconboxEx, "list", 0, 0, 1049, 660);
    t.cell_width = compact ? compact_cell_width : normal_cell_width;
    t.cell_height = compact ? compact_cell_height : normal_cell_height;
    t.column_spacing = t.row_spacing = 5;
    t.paged = true;
    IconboxWidget list(t, nullptr, [](EventKind, int, int) {});
    list.resize(1049, 660);
    const CellLayout& layout = compact ? cell_layout_compact() : cell_layout_normal();
    for (std::size_t i = 0; i < layout.size(); ++i) {
      const CellElement& e = layout[i];
      const Bytes font =
          e.font ? exui_shengchengziti_qitamingling(e.font->face, e.font->size, e.font->style,
                                                    e.font->alpha, e.font->mode)
                 : Bytes{};
      list.insert_element(static_cast<int>(i) + 1, e.kind, {e.x, e.y, e.width, e.height},
                          e.word_wrap, 0, font, e.colour);
    }
    for (const char* validity : validities) {
      const int item = list.append_item();
      list.set_text(item, 2, long_name, false);
      list.set_text(item, 3, gbk("￥12999.00"), false);
      list.set_text(item, 7, gbk(validity), false);
    }
    QImage shot(list.size(), QImage::Format_ARGB32_Premultiplied);
    shot.fill(Qt::black);
    list.render(&shot);

    const CellElement& v = layout[6];
    const CellElement& price = layout[2];
    for (int item = 1; item <= static_cast<int>(std::size(validities)); ++item) {
      SCOPED_TRACE(validities[item - 1]);
      const QRect card = list.card_rect(item);
      // Each text is looked for a little past the card too, short of the next card, 5 away.
      const QRect around = card.adjusted(-2, 0, 2, 4);
      const QRect validity =
          ink_in(shot, QRect(around.left(), card.top() + v.y, around.width(), v.height), red_ink);
      ASSERT_FALSE(validity.isEmpty());
      const QString text = QString::fromUtf8(validities[item - 1]);
      // No "…" in place of its end: the ink is as wide as the text's own.
      EXPECT_GE(validity.width(), QFontMetrics(plain).tightBoundingRect(text).width() - 3);
      EXPECT_TRUE(card.adjusted(1, 1, -1, -1).contains(validity));
      const QRect name = ink_in(shot, around, blue_ink);
      const QRect price_ink = ink_in(shot,
                                     QRect(around.left(), card.top() + price.y, around.width(),
                                           around.bottom() + 1 - (card.top() + price.y)),
                                     red_ink);
      ASSERT_FALSE(name.isEmpty());
      ASSERT_FALSE(price_ink.isEmpty());
      EXPECT_LT(validity.bottom(), name.top());
      EXPECT_LT(name.bottom(), price_ink.top());
      EXPECT_TRUE(card.adjusted(1, 1, -1, -1).contains(name));
      EXPECT_TRUE(card.adjusted(1, 1, -1, -1).contains(price_ink));
      // The name wraps to every line its box holds: two on the normal card, three on the compact.
      EXPECT_GT(name.height(), (compact ? 2 : 1) * QFontMetrics(plain).lineSpacing());
    }
  }
}

// The strip stands still at its template place until the home list is filled, then moves one
// pixel a tick and wraps at the window's width when its right edge reaches the left edge.
TEST(Strip, StillUntilTheHomeFillThenWrapsAtTheWindowWidth) {
  for (const bool compact : {false, true}) {
    TestStore store;
    fill_default_store(store, 3);
    store.hold("/shuju.ini");
    RecordingHost& host = install_recording_host();
    host.set_display_mode(DisplayMode{32, compact ? 1280 : 1920, 1024, 60});
    run_program(store, [&] {
      ASSERT_TRUE(wait_for([&] { return store.request_count("/shuju.ini") == 1; }));
      EXPECT_EQ(prop(main_w, ctl::公告标签, Prop::left), 488);
      EXPECT_EQ(prop(main_w, ctl::时钟2, Prop::timer_period), 0);
      store.release("/shuju.ini");
      ASSERT_TRUE(wait_main_shown());
      EXPECT_EQ(prop(main_w, ctl::时钟2, Prop::timer_period), 10);
      run_on_ui([&] {
        // Stop the running timer so that only the ticks raised here move the strip.
        set_property(main_w, ctl::时钟2, Prop::timer_period, 0);
        EXPECT_EQ(prop(main_w, ctl::公告标签, Prop::width), 408);
        set_property(main_w, ctl::公告标签, Prop::left, -406);
        const int expected[] = {-407, -408, compact ? 825 : 1064, compact ? 824 : 1063};
        for (const int left : expected) {
          fire_event(main_w, ctl::时钟2, EventKind::timer_tick);
          EXPECT_EQ(prop(main_w, ctl::公告标签, Prop::left), left);
        }
      });
    });
  }
}

}  // namespace
