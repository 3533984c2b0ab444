// The kit's simple controls in windows of our own: what they show, what they raise and the
// properties they keep.
#include <QAbstractButton>
#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "fixture.h"
#include "kit/controls.h"

namespace {

constexpr WindowId main_w = WindowId::main_window;

// Collects every event a bound control raises, in the order it arrives; SetUp clears it, so each
// test indexes from zero.
std::vector<Event> g_events;  // UI thread only
// The binding stores a copy of each event it receives, so a test can check its kind, control and
// arguments after the call that raised it.
Binding record(EventKind kind) {
  return {kind, [](const Event& e) { g_events.push_back(e); }};
}

// The face name is written here in UTF-8 and turned into GBK by gbk, because FontSpec holds the
// face in that encoding; style defaults to 0.
FontSpec font(const char* face_utf8, int size, int style = 0) {
  FontSpec spec;
  spec.face = gbk(face_utf8);
  spec.size = size;
  spec.style = style;
  return spec;
}

// Sends a left-button event straight to the widget, without going through the window system. The
// position is in the widget's own coordinates and the global one is mapped from it. On a release
// no button is still held, so the button state is NoButton; on a press it is LeftButton.
void press(QWidget* widget, QPoint at, QEvent::Type type = QEvent::MouseButtonPress) {
  QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

// grab renders the widget on its own, so a control is pictured without the ones over it; the image
// may carry a device pixel ratio above 1.
QImage picture_of(QWidget* widget) { return widget->grab().toImage(); }
// The colour a picture of a widget shows at a place in the widget, on a scaled screen too.
QColor colour_at(const QImage& picture, QPoint at) {
  // The logical point is scaled by the picture's pixel ratio before it is read: with ratio 2,
  // point (30, 25) reads pixel (60, 50).
  return picture.pixelColor((QPointF(at) * picture.devicePixelRatio()).toPoint());
}

class KitControls : public ::testing::Test {
 protected:
  // Events recorded by an earlier test must not count in this one.
  void SetUp() override { g_events.clear(); }
};

TEST_F(KitControls, LabelShowsItsCaptionAndReportsPressesWherever) {
  WindowTemplate w = make_window(main_w, "main_window", 300, 120);
  // The hint (20..200, 10..34) lies over the box (10..210, 8..36), so the two share most of their
  // area.
  w.controls.push_back(make_control(ControlKind::LabelEx, "hint", 20, 10, 180, 24));
  w.controls.back().caption = gbk("找不到想要的？试试搜一搜吧~");
  w.controls.back().font = font("宋体", 12);
  w.controls.back().bindings.push_back(record(EventKind::left_button_down));
  w.controls.push_back(make_control(ControlKind::EditboxEx, "box", 10, 8, 200, 28));
  w.controls.back().bindings.push_back(record(EventKind::left_button_down));
  w.controls.push_back(make_control(ControlKind::LabelEx, "two_lines", 20, 50, 200, 60));
  // The caption holds a CRLF line break, and the label is 60 high so that it has room for two
  // lines.
  w.controls.back().caption = gbk("活动数据更新时间：\r\n2026-12-14");
  start_runtime({w});
  ASSERT_TRUE(load_window(main_w));
  QWidget* top = find_window_widget(main_w);
  QWidget* hint = widget_of(main_w, "hint");

  // (30, 12) is in the hint's own coordinates; the event must report those, not the window's (50,
  // 22).
  press(hint, {30, 12});
  ASSERT_EQ(g_events.size(), 1u);
  EXPECT_EQ(g_events[0].kind, EventKind::left_button_down);
  EXPECT_EQ(g_events[0].control, "hint");
  EXPECT_EQ(g_events[0].arg1, 30);
  EXPECT_EQ(g_events[0].arg2, 12);
  // Window point (100, 20) lies inside both the hint and the box; while the hint has a caption, it
  // is the hint that takes the hit.
  EXPECT_EQ(top->childAt(100, 20), hint);

  // Emptied, the hint no longer stands between the user and the box beneath it.
  set_property(main_w, "hint", Prop::caption, Text());
  EXPECT_EQ(get_property_text(main_w, "hint", Prop::caption), "");
  // The same point now reaches the box, so an empty label gives up its mouse area.
  EXPECT_EQ(top->childAt(100, 20), widget_of(main_w, "box"));

  // Both lines of a two-line caption are drawn: ink in the upper and the lower half.
  const QImage lines = picture_of(widget_of(main_w, "two_lines"));
  // Returns true as soon as any pixel in rows [from, to) is darker than mid-grey. The split at row
  // 30 is half of the label's 60-pixel height.
  const auto has_ink = [&lines](int from, int to) {
    for (int y = from; y < to; ++y) {
      for (int x = 0; x < lines.width(); ++x) {
        if (qGray(lines.pixel(x, y)) < 128) return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(has_ink(0, 30));
  EXPECT_TRUE(has_ink(30, 60));
}

// What a one-line label shows, drawn afresh with drawText over the label's own background:
// the label keeps its caption shaped between paints, and must still show the caption, font
// and size it has now, at the very pixels drawText gives.
QImage drawn_afresh(QWidget* label, const QImage& background, const QString& caption) {
  // The copy keeps the caller's background untouched, so one background can be reused for several
  // expected pictures.
  QImage expected = background.copy();
  QPainter painter(&expected);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // The pen follows the pixel size: 24 or more uses the accent and anything smaller the ink, so
  // the 35-pixel headline expects the accent and the 12-pixel cases the ink.
  painter.setPen(label->font().pixelSize() >= 24 ? kit_look::accent() : kit_look::ink());
  painter.setFont(label->font());
  // A caption that fits is centred. One wider than the label is left-aligned, so its start stays
  // in view and the rest is cut at the right edge.
  const int needed = QFontMetrics(label->font()).horizontalAdvance(caption);
  const int flags =
      (needed <= label->width() ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
  // The rectangle is in logical pixels from the origin; a painter on a scaled image maps it to
  // device pixels itself.
  painter.drawText(QRect(QPoint(), label->size()), flags, caption);
  return expected;
}

TEST_F(KitControls, OneLineLabelDrawsItsCurrentCaptionFontAndSizeAsDrawTextWould) {
  struct Case {
    const char* name;
    QRect at;
    int pixels;
    const char* caption;
  };
  // One case for each layout: a wide strip, a caption too long for its width, a label only 9 high
  // for 12-pixel text, a 35-pixel headline drawn in the accent, and a caption with an ampersand, a
  // tab and trailing spaces, which must come out exactly as drawText draws them with the flags
  // above.
  const Case cases[] = {
      {"strip", {10, 10, 408, 16}, 12, "数据更新时间：2026-12-14 09:30"},
      {"too_long", {10, 40, 120, 24}, 12, "找不到想要的？试试搜一搜吧~很长很长"},
      {"too_low", {10, 70, 120, 9}, 12, "1/5 Ag"},
      {"headline", {10, 90, 176, 104}, 35, "100%"},
      {"marks", {200, 40, 200, 24}, 12, "A&B\tC  "},
  };
  WindowTemplate w = make_window(main_w, "main_window", 450, 210);
  for (const Case& c : cases) {
    w.controls.push_back(make_control(ControlKind::LabelEx, c.name, c.at.x(), c.at.y(),
                                      c.at.width(), c.at.height()));
    // Each case keeps the same face and only the pixel size changes.
    w.controls.back().font = font("宋体", c.pixels);
  }
  start_runtime({w});
  ASSERT_TRUE(load_window(main_w));
  for (const Case& c : cases) {
    QWidget* label = widget_of(main_w, c.name);
    // Loaded without a caption, the label shows only its background, which is taken before the
    // caption is set.
    const QImage background = picture_of(label);
    set_property(main_w, c.name, Prop::caption, gbk(c.caption));
    // The caption must change the picture, so the equality below cannot pass merely because both
    // pictures are blank.
    EXPECT_NE(picture_of(label), background) << c.name;
    EXPECT_EQ(picture_of(label), drawn_afresh(label, background, QString::fromUtf8(c.caption)))
        << c.name;
  }

  // The strip's caption, font and size change after it has been drawn: each change is shown.
  QWidget* strip = widget_of(main_w, "strip");
  // Captured while the strip still shows its first caption, to show later that the new caption
  // replaced it and was not drawn over it.
  const QImage first = picture_of(strip);
  // Clearing the caption gives back the bare background; the new caption is then expected over
  // that background.
  set_property(main_w, "strip", Prop::caption, Text());
  const QImage background = picture_of(strip);
  const QString later = QString::fromUtf8("数据更新时间：2027-01-02 18:05");
  set_property(main_w, "strip", Prop::caption, gbk(later.toStdString()));
  EXPECT_NE(picture_of(strip), first);
  EXPECT_EQ(picture_of(strip), drawn_afresh(strip, background, later));
  // The font is changed on the widget itself, not through set_property; the label must still draw
  // in it, because drawn_afresh reads label->font() for the expected picture.
  QFont bigger = strip->font();
  bigger.setPixelSize(14);
  strip->setFont(bigger);
  EXPECT_EQ(picture_of(strip), drawn_afresh(strip, background, later));
  // After narrowing to 300, the same caption at 14 pixels may no longer fit, and drawn_afresh then
  // expects left alignment instead of centring.
  set_property(main_w, "strip", Prop::width, 300);
  // copy takes a rectangle in device pixels, so the logical size is scaled by the ratio: on a
  // scale-2 screen the 300 x 16 strip keeps 600 x 32 pixels.
  const QImage narrower =
      background.copy(QRect(QPoint(), strip->size() * background.devicePixelRatio()));
  EXPECT_EQ(picture_of(strip), drawn_afresh(strip, narrower, later));
}

TEST_F(KitControls, EditBoxTakesChineseFromTheInputMethodAndKeepsItAsGbk) {
  WindowTemplate w = make_window(main_w, "main_window", 300, 60);
  w.controls.push_back(make_control(ControlKind::EditboxEx, "box", 10, 10, 190, 28));
  w.controls.back().bindings.push_back(record(EventKind::left_button_down));
  start_runtime({w});
  ASSERT_TRUE(load_window(main_w));
  auto* box = qobject_cast<QLineEdit*>(widget_of(main_w, "box"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(get_property_text(main_w, "box", Prop::content), "");

  // The pointer press inside the box must be reported with the box's own coordinates, just as the
  // label's was.
  press(box, {15, 9});
  ASSERT_EQ(g_events.size(), 1u);
  EXPECT_EQ(g_events[0].arg1, 15);
  EXPECT_EQ(g_events[0].arg2, 9);

  // Composing text is not committed text: "lianyiqun" must never reach the content.
  QInputMethodEvent preedit(QStringLiteral("lianyiqun"), {});
  QApplication::sendEvent(box, &preedit);
  // A commit with no preedit ends the composition and inserts the committed characters at the
  // cursor.
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8("连衣裙"));
  QApplication::sendEvent(box, &commit);
  // insert adds at the cursor, which is after the committed characters, so the content reads in
  // that order.
  box->insert(QStringLiteral(" A"));
  // The content property hands the widget's Unicode text back as GBK bytes.
  EXPECT_EQ(get_property_text(main_w, "box", Prop::content), gbk("连衣裙 A"));

  // Set from GBK bytes, the box shows the same characters as Unicode.
  set_property(main_w, "box", Prop::content, gbk("女装"));
  EXPECT_EQ(box->text(), QString::fromUtf8("女装"));
  // A character GBK lacks comes back as question marks, never as broken bytes.
  box->setText(QString::fromUtf8("包\U0001F600"));
  const Text content = get_property_text(main_w, "box", Prop::content);
  ASSERT_GT(content.size(), 2u);
  EXPECT_EQ(content.substr(0, 2), gbk("包"));
  EXPECT_EQ(content.find_first_not_of('?', 2), Text::npos);
}

// focus_control hands the keys to an edit box, its cursor at the end of what it holds; a box
// that has the focus already keeps its cursor where it is.
TEST_F(KitControls, FocusedEditBoxTakesTheKeysAtTheEndOfItsText) {
  WindowTemplate w = make_window(main_w, "main_window", 300, 60);
  w.controls.push_back(make_control(ControlKind::LabelEx, "hint", 10, 30, 100, 20));
  w.controls.push_back(make_control(ControlKind::EditboxEx, "box", 10, 0, 190, 28));
  // The box's caption gives it its starting content.
  w.controls.back().caption = gbk("女装");
  w.controls.push_back(make_control(ControlKind::EditboxEx, "other", 10, 30, 190, 28));
  start_runtime({w});
  ASSERT_TRUE(load_window(main_w));
  auto* box = qobject_cast<QLineEdit*>(widget_of(main_w, "box"));
  auto* other = qobject_cast<QLineEdit*>(widget_of(main_w, "other"));
  // Another box holds the focus first, and the box's cursor is put at 0, so that both the move of
  // focus and the jump to the end can be seen.
  other->setFocus();
  box->setCursorPosition(0);
  // Each key goes to whatever widget has the focus at that moment, so it lands wherever
  // focus_control left it.
  const auto type = [](const QString& text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, text);
    QApplication::sendEvent(QApplication::focusWidget(), &press);
  };

  focus_control(main_w, "box");
  // The focus is waited for rather than checked at once.
  ASSERT_TRUE(wait_until([box] { return QApplication::focusWidget() == box; }));
  type(QStringLiteral("A"));
  // The cursor was at 0, yet the key lands after the last character, so focus_control moved the
  // cursor to the end.
  EXPECT_EQ(get_property_text(main_w, "box", Prop::content), gbk("女装A"));
  // The box already has the focus, so focus_control must leave the cursor at 1 and B goes between
  // the two characters.
  box->setCursorPosition(1);
  focus_control(main_w, "box");
  type(QStringLiteral("B"));
  EXPECT_EQ(get_property_text(main_w, "box", Prop::content), gbk("女B装A"));
  // A control that takes no keys, or no control at all, leaves the focus alone.
  focus_control(main_w, "hint");
  focus_control(main_w, "nothing");
  EXPECT_EQ(QApplication::focusWidget(), box);
  EXPECT_EQ(get_property_text(main_w, "other", Prop::content), "");
}

TEST_F(KitControls, ButtonsRaiseClickedAndKeepTheirCaptionsAndFonts) {
  WindowTemplate w = make_window(main_w, "main_window", 400, 80);
  w.controls.push_back(make_control(ControlKind::ButtonEx, "search", 10, 10, 56, 28));
  w.controls.back().caption = gbk("搜索");
  w.controls.back().bindings.push_back(record(EventKind::clicked));
  // The close button has a skin and no caption; it must still raise clicked.
  w.controls.push_back(make_control(ControlKind::ButtonEx, "close", 100, 10, 16, 16));
  w.controls.back().skin = "close";
  w.controls.back().bindings.push_back(record(EventKind::clicked));
  w.controls.push_back(make_control(ControlKind::SuperbuttonEx, "tab", 150, 0, 48, 48));
  w.controls.back().caption = gbk("女装");
  w.controls.back().skin = "category";
  w.controls.back().font = font("华康海报体W12", 15);
  w.controls.back().bindings.push_back(record(EventKind::clicked));
  start_runtime({w});
  ASSERT_TRUE(load_window(main_w));

  // qobject_cast checks that each kind really is a QAbstractButton before it is clicked.
  for (const char* name : {"search", "close", "tab"}) {
    auto* button = qobject_cast<QAbstractButton*>(widget_of(main_w, name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
  }
  // Exactly one clicked event per button, in the order they were clicked.
  ASSERT_EQ(g_events.size(), 3u);
  EXPECT_EQ(g_events[0].control, "search");
  EXPECT_EQ(g_events[1].control, "close");
  EXPECT_EQ(g_events[2].control, "tab");
  EXPECT_EQ(g_events[2].kind, EventKind::clicked);
  EXPECT_EQ(get_property_text(main_w, "search", Prop::caption), gbk("搜索"));
  EXPECT_EQ(get_property_text(main_w, "tab", Prop::caption), gbk("女装"));

  // SuperbuttonEx.font: a font value in, the same value out, drawn in that font.
  QWidget* tab = widget_of(main_w, "tab");
  // The pixel size comes from the template's font, 15.
  EXPECT_EQ(tab->font().pixelSize(), 15);
  // Built with size 13 and style 1; the checks below show that style 1 here gives a bold font.
  const Bytes compact = exui_shengchengziti_qitamingling(gbk("华康海报体W12"), 13, 1);
  set_property(main_w, "tab", Prop::font, compact);
  EXPECT_EQ(tab->font().pixelSize(), 13);
  EXPECT_TRUE(tab->font().bold());
  // What no font value is changes nothing.
  set_property(main_w, "tab", Prop::font, Bytes{1, 2, 3});
  EXPECT_EQ(tab->font().pixelSize(), 13);
  // Only left and width change; top 0 and height 48 stay as loaded.
  set_property(main_w, "tab", Prop::left, 120);
  set_property(main_w, "tab", Prop::width, 41);
  EXPECT_EQ(tab->geometry(), QRect(120, 0, 41, 48));
}

TEST_F(KitControls, PictureHoverEventsOpacityAndAnimation) {
  WindowTemplate w = make_window(main_w, "main_window", 300, 200);
  w.controls.push_back(make_control(ControlKind::PictureEx, "promo", 10, 10, 40, 30));
  w.controls.back().picture = png_of(40, 30, QColor(0, 0, 255));
  w.controls.back().bindings.push_back(record(EventKind::mouse_entered));
  w.controls.back().bindings.push_back(record(EventKind::mouse_left));
  w.controls.push_back(make_control(ControlKind::PictureEx, "animation", 60, 10, 20, 20));
  // Two one-colour frames, red then green, each meant to be shown for 10 ms.
  w.controls.back().frames = {png_of(20, 20, QColor(255, 0, 0)), png_of(20, 20, QColor(0, 255, 0))};
  w.controls.back().frame_ms = 10;
  w.controls.push_back(make_control(ControlKind::PictureEx, "underline", 100, 10, 142, 5));
  w.controls.back().skin = "green_bar";
  w.controls.push_back(make_control(ControlKind::PictureEx, "broken", 100, 40, 20, 20));
  // These bytes are no image; loading must still make the control.
  w.controls.back().picture = Bytes{'n', 'o', 't'};
  start_runtime({w});
  ASSERT_TRUE(load_window(main_w));
  QWidget* promo = widget_of(main_w, "promo");

  EXPECT_EQ(picture_of(promo).pixelColor(20, 15), QColor(0, 0, 255));
  // The local point (5, 6) is what the entered event must report; (15, 16) is the point in the
  // window.
  QEnterEvent enter(QPointF(5, 6), QPointF(15, 16), promo->mapToGlobal(QPointF(5, 6)));
  QApplication::sendEvent(promo, &enter);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(promo, &leave);
  ASSERT_EQ(g_events.size(), 2u);
  EXPECT_EQ(g_events[0].kind, EventKind::mouse_entered);
  EXPECT_EQ(g_events[0].arg1, 5);
  EXPECT_EQ(g_events[0].arg2, 6);
  EXPECT_EQ(g_events[1].kind, EventKind::mouse_left);
  EXPECT_EQ(g_events[1].control, "promo");

  // Opacity runs 0 to 255, so 100 is a bit under half strength.
  set_property(main_w, "promo", Prop::opacity, 100);
  EXPECT_EQ(get_property_int(main_w, "promo", Prop::opacity), 100);
  // (30, 25) in the window lies inside the promo picture (10..50, 10..40). Blended with the
  // ground, its red rises above 100 while blue still leads.
  const QColor faded = find_window_widget(main_w)->grab().toImage().pixelColor(30, 25);
  EXPECT_GT(faded.red(), 100);  // the ground shows through
  EXPECT_GT(faded.blue(), faded.red());
  // A value above the range is clamped to 255, not kept as given.
  set_property(main_w, "promo", Prop::opacity, 999);
  EXPECT_EQ(get_property_int(main_w, "promo", Prop::opacity), 255);

  // The frames take turns, round and round.
  QWidget* animation = widget_of(main_w, "animation");
  // Builds a wait condition that samples the centre of the 20 x 20 animation.
  const auto shows = [animation](QColor colour) {
    return [animation, colour] { return picture_of(animation).pixelColor(10, 10) == colour; };
  };
  // Green, red and then green again shows the animation returns to its first frame after the last
  // one, not only that it advances once.
  EXPECT_TRUE(wait_until(shows(QColor(0, 255, 0))));
  EXPECT_TRUE(wait_until(shows(QColor(255, 0, 0))));
  EXPECT_TRUE(wait_until(shows(QColor(0, 255, 0))));

  // (71, 2) is the middle of the 142 x 5 bar.
  const QColor bar = picture_of(widget_of(main_w, "underline")).pixelColor(71, 2);
  EXPECT_GT(bar.green(), 150);
  EXPECT_LT(bar.red(), 100);
  EXPECT_NE(widget_of(main_w, "broken"), nullptr);  // no picture, no harm
}

// A picture that covers its whole control with solid pixels hides what lies beneath and spares
// its painting; where it leaves any part see-through, what lies beneath must still show.
TEST_F(KitControls, PictureShowsWhatLiesBeneathWhereverItIsNotSolid) {
  const QColor red(255, 0, 0);
  struct Case {
    const char* name;
    Bytes picture;
    bool shows_beneath;
  };
  // A full cover in solid red, a cover that is wholly transparent, a picture smaller than its
  // control, and bytes that are no image.
  const Case cases[] = {
      {"solid", png_of(40, 30, red), false},
      {"see_through", png_of(40, 30, QColor(255, 0, 0, 0)), true},
      {"too_small", png_of(20, 15, red), true},
      {"no_picture", Bytes{'n', 'o', 't'}, true},
  };
  const QPoint probe(30, 25);  // in each 40 x 30 control, outside the small picture
  WindowTemplate w = make_window(main_w, "main_window", 300, 100);
  // Controls are placed 50 apart at left 10, 60, 110 and 160, each 40 x 30.
  int left = 10;
  for (const Case& c : cases) {
    w.controls.push_back(make_control(ControlKind::PictureEx, c.name, left, 10, 40, 30));
    w.controls.back().picture = c.picture;
    left += 50;
  }
  // The skin is given as 48 x 48; in the window-skin test it stretches to the whole window.
  w.controls.push_back(make_control(ControlKind::WindowEx, "skin", 0, 0, 48, 48));
  w.controls.back().skin = "window";
  start_runtime({w});
  ASSERT_TRUE(load_window(main_w));
  QWidget* top = find_window_widget(main_w);
  // (280, 80) is right of and below every picture control, so it shows the bare ground.
  const QColor beneath = colour_at(picture_of(top), {280, 80});

  const auto check = [&](const char* when) {
    const QImage window = picture_of(top);
    for (const Case& c : cases) {
      // Converts the probe into window coordinates, e.g. the solid control at (10, 10) gives (40,
      // 35).
      const QPoint at = widget_of(main_w, c.name)->geometry().topLeft() + probe;
      EXPECT_EQ(colour_at(window, at), c.shows_beneath ? beneath : red) << c.name << when;
    }
  };
  check("");
  // Faded, the solid picture lets the ground through too; at full strength it hides it again.
  set_property(main_w, "solid", Prop::opacity, 100);
  const QColor faded = colour_at(picture_of(top), widget_of(main_w, "solid")->geometry().center());
  EXPECT_NE(faded, red);
  EXPECT_NE(faded, beneath);
  // Back at 255, the solid picture must hide the ground again, so nothing from the faded state may
  // linger.
  set_property(main_w, "solid", Prop::opacity, 255);
  check(" at full strength again");
}

TEST_F(KitControls, WindowSkinFillsTheWindowAndItsTitleAreaDragsIt) {
  WindowTemplate w = make_window(main_w, "main_window", 400, 300);
  w.skin_title = "Vornik";
  w.skin_title_font = font("华康海报体W12(P)", 20);
  w.controls.push_back(make_control(ControlKind::ButtonEx, "close", 370, 9, 16, 16));
  w.controls.back().skin = "close";
  w.controls.push_back(make_control(ControlKind::WindowEx, "skin", 0, 0, 48, 48));
  w.controls.back().skin = "window";
  RecordingHost& host = start_runtime({w});
  // Set before load_window, so the window is placed under this display mode.
  host.set_display_mode({32, 1000, 800, 60});
  ASSERT_TRUE(load_window(main_w));
  QWidget* top = find_window_widget(main_w);
  QWidget* skin = widget_of(main_w, "skin");
  // The 48 x 48 skin is stretched to the window's 400 x 300.
  EXPECT_EQ(skin->geometry(), QRect(0, 0, 400, 300));
  // A null control name addresses the window itself; the skin follows the new width.
  set_property(main_w, nullptr, Prop::width, 320);
  EXPECT_EQ(skin->geometry(), QRect(0, 0, 320, 300));

  // A press in the title area moves the window with the pointer.
  ASSERT_EQ(window_place(main_w).left, 300);
  ASSERT_EQ(window_place(main_w).top, 250);
  // (150, 12) is in the title area. Moving to (180, 32) is a shift of (30, 20), so the window goes
  // from (300, 250) to (330, 270).
  press(skin, {150, 12});
  // The point is mapped through the top window; the skin sits at (0, 0), so the coordinates are
  // the same.
  QMouseEvent move(QEvent::MouseMove, QPointF(180, 32), top->mapToGlobal(QPointF(180, 32)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(skin, &move);
  press(skin, {180, 32}, QEvent::MouseButtonRelease);
  EXPECT_EQ(window_place(main_w).left, 330);
  EXPECT_EQ(window_place(main_w).top, 270);

  // Below it, nothing moves.
  press(skin, {150, 120});
  QMouseEvent below(QEvent::MouseMove, QPointF(200, 200), top->mapToGlobal(QPointF(200, 200)),
                    Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(skin, &below);
  press(skin, {200, 200}, QEvent::MouseButtonRelease);
  EXPECT_EQ(window_place(main_w).left, 330);
  EXPECT_EQ(window_place(main_w).top, 270);
}

TEST_F(KitControls, RepaintExportRedrawsTheControlItsHandleNames) {
  // Counts the paint events that reach the widget and lets each one through, so the label still
  // paints normally.
  struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++paints;
      return false;
    }
  };
  WindowTemplate w = make_window(main_w, "main_window", 200, 100);
  w.controls.push_back(make_control(ControlKind::LabelEx, "pages", 10, 10, 72, 24));
  w.controls.back().caption = "1/3";
  start_runtime({w});
  ASSERT_TRUE(load_window(main_w));
  // Until the window is exposed, no paint would be delivered and the count below would stay at
  // zero.
  ASSERT_TRUE(wait_until([] {
    const QWindow* shown = find_window_widget(main_w)->windowHandle();
    return shown != nullptr && shown->isExposed();
  }));
  PaintCounter counter;
  widget_of(main_w, "pages")->installEventFilter(&counter);
  // Exactly one paint is counted before the call returns, so the redraw happens during the call.
  exui_zujianshuaxindaochuangkou_kuozhanjiekou(window_handle(main_w, "pages"));
  EXPECT_EQ(counter.paints, 1);
  // A zero handle and the window's own handle name no control, so neither adds a paint.
  exui_zujianshuaxindaochuangkou_kuozhanjiekou(0);
  exui_zujianshuaxindaochuangkou_kuozhanjiekou(window_handle(main_w));  // a window: no control
  EXPECT_EQ(counter.paints, 1);
}

TEST_F(KitControls, KitMessageBoxGoesToTheHost) {
  RecordingHost& host = start_runtime({make_window(main_w, "main_window", 100, 100)});
  // The call returns 1, and the host records the title, text and delay it was given.
  EXPECT_EQ(exui_xinxikuangEX_qitamingling(gbk("提示"), gbk("该分类暂未开放"), 3000), 1);
  const auto boxes = host.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, gbk("提示"));
  EXPECT_EQ(boxes[0].text, gbk("该分类暂未开放"));
  EXPECT_EQ(boxes[0].delay_ms, 3000);
  // The call came from the test's own thread, not from a worker.
  EXPECT_FALSE(boxes[0].from_worker);
}

// A window with one of each control, saved as a PNG for a person to look at.
TEST_F(KitControls, SavedPictureOfAWindowShowsItsControls) {
  WindowTemplate w = make_window(main_w, "main_window", 560, 250);
  // The title is padded on the left with 24 spaces.
  w.skin_title = std::string(24, ' ') + "Vornik";
  w.skin_title_font = font("华康海报体W12(P)", 20);
  // Returns a pointer to the template it has just added, so the caller can set more fields at
  // once. The pointer is only good until the next push_back, which may move the vector's storage,
  // so each one is used right away.
  const auto add = [&w](ControlKind kind, const char* name, QRect at, const char* caption = "") {
    w.controls.push_back(make_control(kind, name, at.x(), at.y(), at.width(), at.height()));
    w.controls.back().caption = gbk(caption);
    return &w.controls.back();
  };
  add(ControlKind::PictureEx, "underline", {10, 107, 93, 5})->skin = "green_bar";
  // Parallel arrays give each tab its name and caption, its left edge and its width.
  const char* tabs[] = {"领卷优惠区", "九块九", "女装", "男装"};
  const int lefts[] = {6, 95, 162, 209};
  const int widths[] = {93, 65, 48, 48};
  for (int k = 0; k < 4; ++k) {
    ControlTemplate* tab =
        add(ControlKind::SuperbuttonEx, tabs[k], {lefts[k], 64, widths[k], 48}, tabs[k]);
    tab->skin = "category";
    tab->font = font("华康海报体W12", 15);
  }
  add(ControlKind::ButtonEx, "search", {477, 74, 56, 28}, "搜索")->font = font("宋体", 12);
  add(ControlKind::LabelEx, "hint", {300, 76, 170, 24}, "试试搜一搜吧~")->font = font("宋体", 12);
  add(ControlKind::EditboxEx, "box", {290, 74, 186, 28});
  add(ControlKind::ButtonEx, "close", {526, 12, 16, 16})->skin = "close";
  add(ControlKind::ButtonEx, "minimise", {500, 12, 16, 16})->skin = "minimise";
  add(ControlKind::LabelEx, "strip", {120, 43, 300, 16}, "数据更新时间：2026-12-14 09:30")->font =
      font("宋体", 12);
  add(ControlKind::LabelEx, "pages", {244, 200, 72, 24}, "1/5")->font = font("宋体", 12);
  add(ControlKind::ButtonEx, "prev", {176, 200, 72, 24}, "上一页");
  add(ControlKind::ButtonEx, "next", {312, 200, 72, 24}, "下一页");
  add(ControlKind::LabelEx, "percent", {10, 130, 176, 60}, "100%")->font = font("宋体", 35);
  ControlTemplate* logo = add(ControlKind::PictureEx, "logo", {0, 0, 37, 37});
  logo->picture = png_of(37, 37, QColor(0xFF, 0xC8, 0x3C));
  // A white bar 560 x 48 lies behind the tabs, from height 64 to 112.
  ControlTemplate* bar = add(ControlKind::PictureEx, "bar", {0, 64, 560, 48});
  bar->picture = png_of(560, 48, QColor(0xFF, 0xFF, 0xFF));
  add(ControlKind::WindowEx, "skin", {0, 0, 48, 48})->skin = "window";
  start_runtime({w});
  ASSERT_TRUE(load_start_window(main_w));

  const std::string path = output_path("runtime_kit_controls.png");
  ASSERT_TRUE(save_window_png(main_w, path));
  // The splash window was never loaded, so there is nothing to save and the call fails.
  EXPECT_FALSE(save_window_png(WindowId::splash_window, output_path("nothing.png")));
  QImage saved(QString::fromStdString(path));
  // The file has the window's logical size, whatever the screen's scale.
  ASSERT_EQ(saved.size(), QSize(560, 250));
  // The title band in the accent, a white tab bar, the ground below, the search button.
  const QColor band = saved.pixelColor(200, 20);
  EXPECT_GT(band.red(), 200);
  EXPECT_LT(band.blue(), 120);
  // (440, 70) lies in the white bar, above the hint and the box, which start at heights 76 and 74.
  EXPECT_EQ(saved.pixelColor(440, 70), QColor(255, 255, 255));
  EXPECT_LT(std::abs(saved.pixelColor(450, 160).red() - 0xF4), 8);
  // (480, 88) lies inside the search button (477..533, 74..102), which must show as a strong red.
  EXPECT_GT(saved.pixelColor(480, 88).red(), 180);
  EXPECT_LT(saved.pixelColor(480, 88).green(), 120);
}

}  // namespace
