// The list widget on its own: layout, paging, columns, presses and painting.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "kit/fonts.h"
#include "kit/iconbox.h"
#include "kit_test_app.h"

namespace {

// Exercises IconboxWidget on its own, without the run time. Each list is built from list_template,
// filled with append_item and given card elements by insert_product_cells. It is then checked
// through layout, card_rect and hit, through presses and wheel turns sent as Qt events, and
// through images made by render. Clicks reach the fixture's callback, which keeps them as item and
// element pairs in clicks. Drawing tests find coloured ink with ink_in and last_runs and compare
// it with the card rectangles. The normal set uses 1049 x 660 lists with 255 x 323 cells, the
// compact set 785 x 545 with 190 x 265. The last test writes rendered pages to test_output_path to
// be looked at.
struct Clicked {
  int item;
  int element;
};

ControlTemplate list_template(int width, int height, int cell_width, int cell_height) {
  ControlTemplate t;
  t.kind = ControlKind::IconboxEx;
  t.name = "list";
  t.width = width;
  t.height = height;
  t.cell_width = cell_width;
  t.cell_height = cell_height;
  t.column_spacing = 5;
  t.row_spacing = 5;
  t.paged = true;
  return t;
}

// The product cards' template as the deals browser inserts it: the normal or the compact set.
void insert_product_cells(IconboxWidget& list, bool compact = false) {
  // The price and button fonts come as bytes from the font export. free_ink in the price test
  // builds the same font from a FontSpec with these arguments, so its widths compare.
  const Bytes price_font = exui_shengchengziti_qitamingling(gbk("随意"), 32, 3, 255, 3);
  const Bytes button_font = exui_shengchengziti_qitamingling(gbk("点我进店铺"), 13, 2, 255, 3);
  const int picture = compact ? 180 : 240;
  // Column 1 is the picture, 240 square, or 180 in the compact set. The drawing tests read
  // 0xFF0000u as blue and 0x0000FFu as red: column 2's name is drawn blue and column 3's price
  // red.
  list.insert_element(1, element_picture, {5, 5, picture, picture}, false, 0, {}, std::nullopt);
  // In the drawing tests the name, inserted with true, wraps to a second line. The price and
  // column 7, inserted with false, stay on one line and end in an ellipsis.
  list.insert_element(2, element_text, compact ? QRect(5, 185, 180, 50) : QRect(5, 257, 247, 39),
                      true, 0, {}, 0xFF0000u);
  list.insert_element(3, element_text, {5, compact ? 220 : 285, 105, 100}, false, 0, price_font,
                      0x0000FFu);
  list.insert_element(4, element_button, {0, 0, 1, 1}, false, 0, button_font, std::nullopt);
  list.insert_element(5, element_button, {0, 0, 1, 1}, false, 0, button_font, std::nullopt);
  list.insert_element(6, element_text, {1, 1, 1, 1}, true, 0, {}, 0xFF0000u);
  // Column 7 overlaps the picture's lower right part, at x 155 to 289 and y 207 to 226. Presses
  // there resolve to 7, not 1.
  list.insert_element(7, element_text, {155, 207, 135, 20}, false, 0, {}, 0x0000FFu);
}

class IconboxTest : public ::testing::Test {
 protected:
  void SetUp() override { ensure_test_app(); }

  // The defaults are the normal set. The callback keeps item_clicked events only, with a as the
  // item and b as the element.
  std::unique_ptr<IconboxWidget> make_list(int width = 1049, int height = 660, int cell_width = 255,
                                           int cell_height = 323) {
    return std::make_unique<IconboxWidget>(list_template(width, height, cell_width, cell_height),
                                           nullptr, [this](EventKind kind, int a, int b) {
                                             if (kind == EventKind::item_clicked)
                                               clicks.push_back({a, b});
                                           });
  }

  static void append(IconboxWidget& list, int count) {
    for (int k = 0; k < count; ++k) list.append_item();
  }

  // For a release the buttons state is empty, as Qt reports it after the button comes up.
  static void press(IconboxWidget& list, QPoint at, Qt::MouseButton button = Qt::LeftButton,
                    QEvent::Type type = QEvent::MouseButtonPress) {
    QMouseEvent event(type, QPointF(at), list.mapToGlobal(QPointF(at)), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
    QApplication::sendEvent(&list, &event);
  }

  static QImage render(IconboxWidget& list) {
    // Filled black first, so any pixel the list leaves unpainted stays black and cannot be
    // mistaken for the white card face.
    QImage image(list.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    list.render(&image);
    return image;
  }

  std::vector<Clicked> clicks;
};

TEST_F(IconboxTest, LaysOutFourByTwoCardsCentredInBothCardSizes) {
  struct Case {
    int width, height, cell_width, cell_height;
    int left, top;  // the block's centred offset
  };
  // Centred offsets come from the leftover space. Normal set: (1049 - (4 x 255 + 3 x 5)) / 2 = 7
  // and (660 - (2 x 323 + 5)) / 2 = 4. Compact set: (785 - 775) / 2 = 5 and (545 - 535) / 2 = 5. A
  // fifth normal column would need 1295 pixels.
  for (const Case& c : {Case{1049, 660, 255, 323, 7, 4}, Case{785, 545, 190, 265, 5, 5}}) {
    SCOPED_TRACE(c.width);
    auto list = make_list(c.width, c.height, c.cell_width, c.cell_height);
    const IconboxLayout layout = list->layout();
    EXPECT_EQ(layout.columns, 4);
    EXPECT_EQ(layout.rows, 2);
    EXPECT_EQ(list->items_per_page(), 8);
    EXPECT_EQ(layout.left, c.left);
    EXPECT_EQ(layout.top, c.top);
    append(*list, 8);
    // Left to right in rows, spacings between.
    EXPECT_EQ(list->card_rect(1), QRect(c.left, c.top, c.cell_width, c.cell_height));
    EXPECT_EQ(list->card_rect(4).left(), c.left + 3 * (c.cell_width + 5));
    EXPECT_EQ(list->card_rect(5),
              QRect(c.left, c.top + c.cell_height + 5, c.cell_width, c.cell_height));
    // right() and bottom() are inclusive, so the list's last pixel is width - 1 and height - 1.
    EXPECT_LE(list->card_rect(8).right(), c.width - 1);
    EXPECT_LE(list->card_rect(8).bottom(), c.height - 1);
  }
}

TEST_F(IconboxTest, PagesCountItemsAndMoveOnlyWithinRange) {
  auto list = make_list();
  EXPECT_EQ(list->item_count(), 0);
  // An empty list has one page, and page 1 is current.
  EXPECT_EQ(list->page_count(), 1);
  EXPECT_EQ(list->current_page(), 1);

  EXPECT_EQ(list->append_item(), 1);
  append(*list, 7);
  EXPECT_EQ(list->page_count(), 1);
  // The ninth item opens page 2.
  EXPECT_EQ(list->append_item(), 9);
  EXPECT_EQ(list->page_count(), 2);

  // Page 0, negative pages and pages past the last are refused without moving the current page.
  for (int page : {0, -1, 3, 100}) {
    EXPECT_FALSE(list->set_current_page(page)) << page;
    EXPECT_EQ(list->current_page(), 1);
  }
  EXPECT_FALSE(list->card_rect(1).isEmpty());
  // card_rect is empty for an item that is not on the current page.
  EXPECT_TRUE(list->card_rect(9).isEmpty());

  ASSERT_TRUE(list->set_current_page(2));
  EXPECT_EQ(list->current_page(), 2);
  EXPECT_TRUE(list->card_rect(8).isEmpty());
  // Item 9 alone, in the first place of the page.
  EXPECT_EQ(list->card_rect(9), QRect(7, 4, 255, 323));
  EXPECT_FALSE(list->set_current_page(3));
  EXPECT_EQ(list->current_page(), 2);
}

TEST_F(IconboxTest, EmptyingBringsPageOneBack) {
  auto list = make_list();
  append(*list, 20);
  EXPECT_EQ(list->page_count(), 3);
  ASSERT_TRUE(list->set_current_page(3));
  // Clearing from page 3 sets the current page back to 1, the one page left.
  list->clear();
  EXPECT_EQ(list->item_count(), 0);
  EXPECT_EQ(list->page_count(), 1);
  EXPECT_EQ(list->current_page(), 1);
  // A new fill numbers from 1 again and starts on page 1.
  EXPECT_EQ(list->append_item(), 1);
  EXPECT_FALSE(list->card_rect(1).isEmpty());
}

TEST_F(IconboxTest, StoresColumnTextsAndValues) {
  auto list = make_list();
  append(*list, 2);
  const Text shop = gbk("点我进店铺哦") + "http://127.0.0.1/item?id=1~";
  // Columns run from 1 to 7, and items from 1 to the item count.
  for (int column = 1; column <= 7; ++column) {
    EXPECT_TRUE(list->set_text(2, column, "c" + std::to_string(column), false));
  }
  EXPECT_TRUE(list->set_text(2, 4, shop, true));  // stored without a redraw all the same
  EXPECT_TRUE(list->set_value(2, 1, 42));
  EXPECT_TRUE(list->set_value(2, 7, -5));

  EXPECT_EQ(list->text(2, 4), shop);
  EXPECT_EQ(list->text(2, 7), "c7");
  EXPECT_EQ(list->value(2, 1), 42);
  EXPECT_EQ(list->value(2, 7), -5);
  EXPECT_EQ(list->text(1, 4), "");  // the other item is untouched
  EXPECT_EQ(list->value(1, 1), 0);

  // Out of range: nothing stored, empty values read.
  struct Case {
    int item, column;
  };
  // Items 0 and 3 lie outside the two items; columns 0 and 8 lie outside 1 to 7.
  for (const Case& c : {Case{0, 1}, Case{3, 1}, Case{1, 0}, Case{1, 8}, Case{-1, -1}}) {
    EXPECT_FALSE(list->set_text(c.item, c.column, "x", false));
    EXPECT_FALSE(list->set_value(c.item, c.column, 9));
    EXPECT_EQ(list->text(c.item, c.column), "");
    EXPECT_EQ(list->value(c.item, c.column), 0);
  }
  // Only column 1 counts as a picture handle. Item 2's 42 is there, but column 7's -5 is not, nor
  // item 1's value that was never set.
  EXPECT_EQ(list->picture_handles(), (std::unordered_set<std::int64_t>{42}));
}

TEST_F(IconboxTest, PressOverACardOfPageTwoRaisesItsItemAndElement) {
  auto list = make_list();
  insert_product_cells(*list);
  append(*list, 13);
  // With 13 items, page 2 shows items 9 to 13 in its first five places.
  ASSERT_TRUE(list->set_current_page(2));

  // Card k of page 2 is item 8 + k; the point lies on the picture, then on the price.
  for (int k = 1; k <= 5; ++k) {
    const QRect card = list->card_rect(8 + k);
    ASSERT_FALSE(card.isEmpty()) << k;
    // (100, 100) lies in the picture, which spans 5 to 244. (20, 300) lies below the name's rows
    // 257 to 295 and inside the price's rectangle, which starts at 285.
    press(*list, card.topLeft() + QPoint(100, 100));
    press(*list, card.topLeft() + QPoint(20, 300));
  }
  ASSERT_EQ(clicks.size(), 10u);
  for (int k = 1; k <= 5; ++k) {
    EXPECT_EQ(clicks[2 * k - 2].item, 8 + k);
    EXPECT_EQ(clicks[2 * k - 2].element, 1);
    EXPECT_EQ(clicks[2 * k - 1].item, 8 + k);
    EXPECT_EQ(clicks[2 * k - 1].element, 3);
  }

  clicks.clear();
  const QRect first = list->card_rect(9);
  press(*list, first.topLeft() + QPoint(200, 220));               // element 7 lies over the picture
  press(*list, first.topLeft() + QPoint(250, 250));               // inside the card, on no element
  press(*list, first.topRight() + QPoint(3, 10));                 // column spacing
  press(*list, list->card_rect(13).topRight() + QPoint(50, 50));  // where no card is left
  press(*list, QPoint(2, 2));                                     // the margin
  // Neither a right press nor a left release raises a click, so only the two left presses on card
  // 9 count.
  press(*list, first.center(), Qt::RightButton);
  press(*list, first.center(), Qt::LeftButton, QEvent::MouseButtonRelease);
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_EQ(clicks[0].item, 9);
  EXPECT_EQ(clicks[0].element, 7);
  EXPECT_EQ(clicks[1].item, 9);
  EXPECT_EQ(clicks[1].element, 0);
}

TEST_F(IconboxTest, PropertiesRelayOutAndKeepThePageInRange) {
  // Built through IconboxControl, so layout changes arrive through set_property as property
  // writes.
  IconboxControl control(list_template(1049, 660, 255, 323), nullptr, {});
  IconboxWidget& list = *control.list();
  append(list, 20);
  ASSERT_TRUE(list.set_current_page(3));

  // The compact layout's writes, in its order.
  for (auto [prop, value] : {std::pair{Prop::left, 19},
                             {Prop::width, 785},
                             {Prop::height, 545},
                             {Prop::cell_width, 190},
                             {Prop::cell_height, 265},
                             {Prop::top, 114}}) {
    EXPECT_TRUE(control.set_property(prop, value));
  }
  EXPECT_EQ(list.geometry(), QRect(19, 114, 785, 545));
  EXPECT_EQ(list.items_per_page(), 8);
  // Still 8 a page, so 20 items keep 3 pages and page 3 stays current.
  EXPECT_EQ(list.current_page(), 3);
  PropertyValue read;
  ASSERT_TRUE(control.get_property(Prop::cell_height, read));
  EXPECT_EQ(std::get<int>(read), 265);
  ASSERT_TRUE(control.get_property(Prop::paged, read));
  EXPECT_EQ(std::get<int>(read), 1);
  // Caption is not a property this control takes, so the write is refused.
  EXPECT_FALSE(control.set_property(Prop::caption, Text("x")));

  // Twice as many cards a page: 20 items need two pages, so page 3 is gone.
  EXPECT_TRUE(control.set_property(Prop::height, 1100));
  // 4 x 265 + 3 x 5 = 1075 fits in 1100, and a fifth row would need 1345, so a page holds 4 x 4 =
  // 16. 20 items then take 2 pages, and the current page drops from 3 to 2, the last.
  EXPECT_EQ(list.items_per_page(), 16);
  EXPECT_EQ(list.page_count(), 2);
  EXPECT_EQ(list.current_page(), 2);
  // Item 20 is the fourth card of page 2.
  EXPECT_FALSE(list.card_rect(20).isEmpty());

  // A cell wider than the list still gets one place a row.
  EXPECT_TRUE(control.set_property(Prop::cell_width, 2000));
  EXPECT_EQ(list.layout().columns, 1);
  // One column of 4 rows gives 4 a page.
  EXPECT_EQ(list.items_per_page(), 4);
}

TEST_F(IconboxTest, AnUnpagedListIsOnePageThatScrolls) {
  auto list = make_list();
  // Unpaged, the list is a single page, so page 2 is refused.
  list->set_paged(false);
  append(*list, 20);
  EXPECT_EQ(list->page_count(), 1);
  EXPECT_FALSE(list->set_current_page(2));
  EXPECT_FALSE(list->card_rect(1).isEmpty());
  // Item 13 starts the fourth row, below the list's 660 pixels, so it has no rectangle until the
  // list scrolls.
  EXPECT_TRUE(list->card_rect(13).isEmpty());

  const QPointF at(100, 100);
  // A downward wheel turn scrolls the list, and card rectangles follow the scroll.
  QWheelEvent wheel(at, list->mapToGlobal(at), QPoint(), QPoint(0, -720), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(list.get(), &wheel);
  EXPECT_TRUE(list->card_rect(1).isEmpty());  // scrolled out of view
  EXPECT_FALSE(list->card_rect(13).isEmpty());
  // hit maps a point to an item and an element. No elements were inserted here, so the element is
  // 0.
  const auto [item, element] = list->hit(list->card_rect(13).center());
  EXPECT_EQ(item, 13);
  EXPECT_EQ(element, 0);

  list->set_paged(true);  // back to pages: the scroll no longer counts
  EXPECT_EQ(list->page_count(), 3);
  // Paged again, 20 items make 3 pages, and card 1 is back in the first place.
  EXPECT_EQ(list->card_rect(1), QRect(7, 4, 255, 323));
}

TEST_F(IconboxTest, DrawsPicturesOfLiveHandlesOnly) {
  auto list = make_list();
  insert_product_cells(*list);
  append(*list, 3);
  QImage green(64, 64, QImage::Format_ARGB32_Premultiplied);
  green.fill(QColor(0, 200, 0));
  // Handles are looked up when the list paints: the released one draws nothing, just like -1.
  const std::int64_t live = register_image(std::make_shared<const QImage>(green));
  const std::int64_t gone = register_image(std::make_shared<const QImage>(green));
  release_image(gone);
  list->set_value(1, 1, live);
  list->set_value(2, 1, gone);
  list->set_value(3, 1, -1);

  const QImage shot = render(*list);
  const auto picture_centre = [&](int item) {
    // (125, 125) lies inside the 240-pixel picture placed at (5, 5).
    return shot.pixelColor(list->card_rect(item).topLeft() + QPoint(125, 125));
  };
  EXPECT_EQ(picture_centre(1), QColor(0, 200, 0));
  EXPECT_EQ(picture_centre(2), QColor(Qt::white));  // the card's face, no picture
  EXPECT_EQ(picture_centre(3), QColor(Qt::white));
  // Releasing a handle that is already set clears the picture at the next paint, though the item's
  // value stays as it was.
  release_image(live);
  EXPECT_EQ(render(*list).pixelColor(list->card_rect(1).topLeft() + QPoint(125, 125)),
            QColor(Qt::white));
}

TEST_F(IconboxTest, DrawsTextsInTheirColoursInsideTheirCards) {
  auto list = make_list();
  insert_product_cells(*list);
  append(*list, 1);
  // 62 W's cannot fit in 247 pixels, so the name has to wrap.
  list->set_text(1, 2, "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", false);
  list->set_text(1, 3, "888888888888888888888888", false);
  const QImage shot = render(*list);
  const QRect card = list->card_rect(1);
  const auto count = [&](QRect area, auto test) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) n += test(shot.pixelColor(x, y)) ? 1 : 0;
    }
    return n;
  };
  const auto bluish = [](QColor c) { return c.blue() > 150 && c.red() < 120; };
  const auto reddish = [](QColor c) { return c.red() > 150 && c.blue() < 120; };
  // The name wraps into its second line, in blue; the price is red.
  EXPECT_GT(count(QRect(card.left() + 5, card.top() + 257, 247, 14), bluish), 20);
  EXPECT_GT(count(QRect(card.left() + 5, card.top() + 272, 247, 12), bluish), 20);
  EXPECT_GT(count(QRect(card.left() + 5, card.top() + 285, 105, 37), reddish), 50);
  // Nothing of the long price leaves the card: not to the right, not below.
  EXPECT_EQ(count(QRect(card.right() + 1, card.top(), 5, card.height()), reddish), 0);
  EXPECT_EQ(count(QRect(card.left(), card.bottom() + 2, card.width(), 3), reddish), 0);
}

// Where the ink of one colour lies in a part of a rendered image.
struct Ink {
  // All stay -1 until some column has ink. bottom is the lowest ink row across all columns.
  int left = -1, right = -1, bottom = -1;
  std::vector<int> columns;  // the x of every column with ink, left to right
};

template <typename IsInk>
Ink ink_in(const QImage& image, QRect area, IsInk is_ink) {
  Ink ink;
  // Clipped to the image, so a caller can ask for a strip that reaches past its edge, as the price
  // test does.
  area &= image.rect();
  for (int x = area.left(); x <= area.right(); ++x) {
    bool any = false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      if (!is_ink(image.pixelColor(x, y))) continue;
      any = true;
      ink.bottom = std::max(ink.bottom, y);
    }
    if (!any) continue;
    if (ink.left < 0) ink.left = x;
    ink.right = x;
    ink.columns.push_back(x);
  }
  return ink;
}

bool red_ink(QColor c) { return c.red() > 150 && c.green() < 120 && c.blue() < 120; }
bool blue_ink(QColor c) { return c.blue() > 150 && c.red() < 120; }

// The runs of adjacent ink columns at the right end of the ink, rightmost first.
std::vector<int> last_runs(const Ink& ink, std::size_t count) {
  std::vector<int> widths;
  int width = 0;
  for (auto x = ink.columns.rbegin(); x != ink.columns.rend() && widths.size() < count; ++x) {
    ++width;
    // The walk goes from the right. A run ends where the next column to the left is not x - 1, or
    // at the first column. Columns {10, 11, 14, 15, 16} give runs of 3, then 2, and the walk stops
    // after count runs.
    if (std::next(x) == ink.columns.rend() || *std::next(x) != *x - 1) {
      widths.push_back(width);
      width = 0;
    }
  }
  return widths;
}

TEST_F(IconboxTest, PricesReadWholeOrEndInAnEllipsisAtTheCardsEdge) {
  struct Case {
    const char* price;
    bool whole;  // reads whole in both card sizes
  };
  // The first two prices fit whole in both the 255- and the 190-pixel cards; the third fits in
  // neither.
  const Case cases[] = {
      {"￥129.00", true},
      {"￥12999.00", true},
      {"￥1234567890123456.00", false},
  };
  // The price alone, drawn where nothing clips it: what a whole price looks like.
  const auto free_ink = [](const QString& price) {
    // The arguments match the price font in insert_product_cells. The price is drawn red at x 40
    // on an image 900 wide, so the longest price is never clipped.
    const FontSpec spec{gbk("随意"), 32, 3, 255, 3};
    QImage image(900, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(qfont_from_spec(spec));
    p.setPen(Qt::red);
    p.drawText(QPointF(40, 60), price);
    p.end();
    return ink_in(image, image.rect(), red_ink);
  };
  for (const bool compact : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (compact ? "compact " : "normal ") << c.price);
      auto list = compact ? make_list(785, 545, 190, 265) : make_list();
      insert_product_cells(*list, compact);
      append(*list, 2);
      list->set_text(1, 3, gbk(c.price), false);
      const QImage shot = render(*list);
      const QRect card = list->card_rect(1);
      // The strip is 2 pixels wider than the card on each side and 4 taller, so ink that crosses
      // the card's border would be caught.
      const Ink ink = ink_in(
          shot, QRect(card.left() - 2, card.top(), card.width() + 4, card.height() + 4), red_ink);
      ASSERT_GE(ink.left, 0);
      // Inside the card's border, and past the 105 pixels of the price's own rectangle.
      EXPECT_GT(ink.left, card.left());
      EXPECT_LT(ink.right, card.right());
      EXPECT_LT(ink.bottom, card.bottom());
      const Ink free = free_ink(QString::fromUtf8(c.price));
      if (c.whole) {
        // Every glyph whole: as wide as the price drawn on its own.
        EXPECT_NEAR(ink.right - ink.left, free.right - free.left, 1);
      } else {
        EXPECT_LT(ink.right - ink.left, free.right - free.left);
        // The ink runs past x 5 + 105, so the price is clipped at the card and not at its own
        // rectangle.
        EXPECT_GT(ink.right, card.left() + 5 + 105);
        // Ends in three small dots, each apart from the next.
        const std::vector<int> runs = last_runs(ink, 3);
        ASSERT_EQ(runs.size(), 3u);
        // Each of the three rightmost runs is at most 8 columns wide.
        for (const int width : runs) EXPECT_LE(width, 8);
      }
    }
  }
}

TEST_F(IconboxTest, OneLineTextEndsInAnEllipsisAtTheCardsEdge) {
  // The validity text starts 155 pixels in; the name breaks into two lines of its own height.
  auto list = make_list();
  insert_product_cells(*list);
  append(*list, 3);
  // Column 7's rectangle, 135 wide from x 155, reaches past the 255-pixel card. Item 2's text is
  // far longer than the 100 pixels left to the edge.
  list->set_text(1, 7, gbk("有效期"), false);
  list->set_text(2, 7, gbk("有效期至 2016-11-20 23:59:59 截止"), false);
  list->set_text(1, 2, gbk("韩版宽松百搭纯棉短袖T恤女夏季新款学生上衣宽松百搭纯棉"), false);
  list->set_text(2, 2,
                 gbk("韩版宽松百搭纯棉短袖T恤 女夏季新款学生上衣 宽松百搭纯棉短袖T恤 女夏季新款 "
                     "学生上衣 宽松百搭纯棉短袖T恤 女夏季新款学生上衣"),
                 false);
  const QImage shot = render(*list);
  const QRect short_card = list->card_rect(1);
  const QRect long_card = list->card_rect(2);
  const auto validity = [&](const QRect& card) {
    // The strip from top + 200 to top + 229 covers column 7's rows 207 to 226, and its 4 extra
    // columns catch ink past the edge.
    return ink_in(shot, QRect(card.left(), card.top() + 200, card.width() + 4, 30), red_ink);
  };
  const Ink short_validity = validity(short_card);
  const Ink long_validity = validity(long_card);
  ASSERT_GE(short_validity.left, 0);
  // The short text ends less than 200 pixels into the card.
  EXPECT_LT(short_validity.right - short_card.left(), 200);
  // The long one runs on to the card's edge, and not over it.
  EXPECT_GT(long_validity.right, long_card.right() - 15);
  EXPECT_LT(long_validity.right, long_card.right());
  // Both texts start at the same offset, so the cut falls at the end of the text and not at its
  // start.
  EXPECT_EQ(long_validity.left - long_card.left(), short_validity.left - short_card.left());

  // A name longer than two lines shows two whole lines, nothing of a third below them.
  const auto name = [&](const QRect& card) {
    // Rows top + 250 to top + 299 cover the name's 257 to 295 and where a third line would reach.
    return ink_in(shot, QRect(card.left(), card.top() + 250, card.width(), 50), blue_ink);
  };
  const Ink two_lines = name(short_card);
  const Ink many_lines = name(long_card);
  ASSERT_GE(two_lines.bottom, 0);
  // No ink sits lower than the two-line name's lowest row, give or take a pixel.
  EXPECT_LE(many_lines.bottom, two_lines.bottom + 1);
  EXPECT_LT(many_lines.right, long_card.right());
}

TEST_F(IconboxTest, SavesPagesOfCardsToLookAt) {
  for (const bool compact : {false, true}) {
    auto list = compact ? make_list(785, 545, 190, 265) : make_list();
    insert_product_cells(*list, compact);
    const QColor tints[] = {QColor(0xf6, 0xa1, 0x92), QColor(0x8e, 0xc5, 0xfc),
                            QColor(0xa8, 0xe0, 0x63), QColor(0xfd, 0xd8, 0x35)};
    for (int k = 0; k < 6; ++k) {
      const int item = list->append_item();
      QImage picture(300, 300, QImage::Format_ARGB32_Premultiplied);
      QPainter p(&picture);
      QLinearGradient gradient(0, 0, 300, 300);
      gradient.setColorAt(0, tints[k % 4]);
      gradient.setColorAt(1, tints[k % 4].darker(140));
      p.fillRect(picture.rect(), gradient);
      p.end();
      // The sixth card gets no picture, so the saved page also shows a bare card face.
      if (k != 5) {
        list->set_value(item, 1, register_image(std::make_shared<const QImage>(picture)));
      }
      list->set_text(item, 2,
                     gbk("韩版宽松百搭纯棉短袖T恤 女夏季新款学生上衣 第") + std::to_string(item),
                     false);
      const char* const prices[] = {"￥19.9", "￥129.00", "￥12999.00",
                                    "￥49.9", "￥59.9",   "￥69.9"};
      list->set_text(item, 3, gbk(prices[k]), false);
      list->set_text(item, 7, gbk("有效期至 11-20"), false);
    }
    render(*list);  // a first paint delivers the pending resize, as showing the list would
    // The pointer rests on the second card.
    const QPointF at(list->card_rect(2).center());
    QMouseEvent move(QEvent::MouseMove, at, list->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(list.get(), &move);
    const QImage shot = render(*list);
    // The top edge of card 2, under the pointer, is drawn unlike card 1's.
    EXPECT_NE(shot.pixelColor(list->card_rect(2).topLeft() + QPoint(100, 0)),
              shot.pixelColor(list->card_rect(1).topLeft() + QPoint(100, 0)));
    const std::string name = compact ? "iconbox_page_compact.png" : "iconbox_page.png";
    // The saved page goes to test_output_path, and the save must succeed.
    EXPECT_TRUE(shot.save(QString::fromStdString(test_output_path(name))));
  }
}

}  // namespace
