// vornik-demo --source DIR --out DIR: builds the demo store. The catalogue sources (UTF-8 *.ini
// and *.dat) are converted to GBK and wrapped as the program expects them; every product gets
// a picture drawn here, an offline shop page and, when it has one, a coupon page; and the
// update page the version file points at.
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "net/payload.h"
#include "runtime/text.h"

namespace {

// The store the demo catalogue's addresses point at.
const std::string store_prefix = "http://127.0.0.1:8642/";

// One catalogue record, with each field kept as the UTF-8 text between its tag and the next "]". A
// field is empty when its tag or closing bracket is missing.
struct Product {
  std::string picture_url, name, price, description, shop_link, validity, coupon_link;
};

// The value after the first `tag` up to the next "]", as the program reads it.
std::string field(const std::string& record, const std::string& tag) {
  // Only the first occurrence of the tag counts. Example: in "商品价格[9.9]商品说明[x]" the tag "商品价格["
  // gives "9.9"; with no "]" after the tag the result is empty.
  const std::size_t start = record.find(tag);
  if (start == std::string::npos) return {};
  const std::size_t from = start + tag.size();
  const std::size_t end = record.find(']', from);
  if (end == std::string::npos) return {};
  return record.substr(from, end - from);
}

// Every piece before the last "|"-separated one is a record.
std::vector<Product> products_of(const std::string& text) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  // Example: "A|B|" gives the pieces A and B, while "A|B" gives only A. A text with no "|" gives
  // no products at all, because the piece after the last bar is never pushed.
  for (std::size_t bar = text.find('|'); bar != std::string::npos; bar = text.find('|', start)) {
    pieces.push_back(text.substr(start, bar - start));
    start = bar + 1;
  }
  std::vector<Product> products;
  for (const std::string& piece : pieces) {
    // Fields are read from the UTF-8 source text before any GBK conversion, so the tags match as
    // UTF-8 bytes.
    products.push_back({field(piece, "商品图片["), field(piece, "商品名字["),
                        field(piece, "商品价格["), field(piece, "商品说明["),
                        field(piece, "商品链接["), field(piece, "商品有效期["),
                        field(piece, "优惠券链接[")});
  }
  return products;
}

// The store path of an address of the demo store ("" for any other address, or for a path
// that could name a file outside the store folder); a link's closing "~" is not part of it.
std::string store_path(std::string url) {
  if (!url.empty() && url.back() == '~') url.pop_back();
  if (url.compare(0, store_prefix.size(), store_prefix) != 0) return {};
  const std::string path = url.substr(store_prefix.size());
  // A leading "/" or any ".." is refused. The character check below admits only letters, digits
  // and "-_./", so the result is a relative path that stays under the output folder when joined to
  // it.
  if (path.empty() || path.front() == '/' || path.find("..") != std::string::npos) return {};
  const bool plain = std::all_of(path.begin(), path.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '/';
  });
  return plain ? path : std::string();
}

// Reads the whole file as raw bytes; it returns false only when the file cannot be opened.
bool read_file(const QString& path, std::string& out) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray data = file.readAll();
  out.assign(data.constData(), static_cast<std::size_t>(data.size()));
  return true;
}

// Creates the parent folders first. The mkpath result is not checked, because a failure there
// shows up when the open fails. Returns true only when every byte was written.
bool write_file(const QString& path, const std::string& data) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return file.write(data.data(), static_cast<qint64>(data.size())) ==
         static_cast<qint64>(data.size());
}

// Replaces &, <, > and the double quote, which covers element text and the double-quoted
// attributes the pages use. All other bytes, multibyte UTF-8 included, pass through unchanged.
std::string html_escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// ---- Product pictures -----------------------------------------------------------------

struct Look {
  int hue;  // the category's colour
  // Draws the category's picture in the 200 x 200 design box, using the product's main colour and
  // trim colour.
  void (*draw)(QPainter&, const QColor&, const QColor&);
};

// The first point starts the path and each later point adds a straight edge; closeSubpath adds the
// edge back to the first point.
QPainterPath polygon_path(std::initializer_list<QPointF> points) {
  QPainterPath path;
  bool first = true;
  for (const QPointF& p : points) {
    if (first)
      path.moveTo(p);
    else
      path.lineTo(p);
    first = false;
  }
  path.closeSubpath();
  return path;
}

// Each drawing fills a 200 x 200 design box; `main` is the product's colour, `trim` a
// contrasting one.
void draw_dress(QPainter& p, const QColor& main, const QColor& trim) {
  // Draws the straps, the bodice, a shaded skirt with three pleat lines, and finally a waistband
  // with a button.
  p.setPen(QPen(main.darker(130), 4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(84, 22), QPointF(88, 52));
  p.drawLine(QPointF(116, 22), QPointF(112, 52));
  p.setPen(Qt::NoPen);
  QPainterPath bodice = polygon_path({{86, 50}, {114, 50}, {120, 98}, {80, 98}});
  p.fillPath(bodice, main);
  QPainterPath skirt;
  skirt.moveTo(82, 100);
  skirt.lineTo(118, 100);
  skirt.lineTo(160, 178);
  skirt.quadTo(100, 192, 40, 178);
  skirt.closeSubpath();
  QLinearGradient shade(40, 0, 160, 0);
  shade.setColorAt(0, main.lighter(115));
  shade.setColorAt(1, main.darker(110));
  p.fillPath(skirt, shade);
  p.setPen(QPen(main.darker(120), 2));
  // Each pleat fans out from near the waist. For x = 70 the top end is at 100 + (70 - 100) * 0.2 =
  // 94, and the bottom end is at 70.
  for (int x : {70, 100, 130}) p.drawLine(QPointF(100 + (x - 100) * 0.2, 104), QPointF(x, 182));
  p.setPen(Qt::NoPen);
  // The waistband is drawn after the bodice and the skirt so that it covers the gap between them,
  // from y 98 to 100.
  p.fillRect(QRectF(79, 94, 42, 9), trim);
  p.setBrush(trim.lighter(130));
  p.drawEllipse(QPointF(100, 98.5), 6, 6);
}

void draw_shirt(QPainter& p, const QColor& main, const QColor& trim) {
  QPainterPath shirt;
  // The outline starts at the left neckline point and runs clockwise: the collar curve, the right
  // sleeve, down the right side, across the hem, and back up by the left sleeve.
  shirt.moveTo(76, 28);
  shirt.quadTo(100, 46, 124, 28);
  shirt.lineTo(166, 52);
  shirt.lineTo(150, 86);
  shirt.lineTo(136, 78);
  shirt.lineTo(136, 176);
  shirt.lineTo(64, 176);
  shirt.lineTo(64, 78);
  shirt.lineTo(50, 86);
  shirt.lineTo(34, 52);
  shirt.closeSubpath();
  QLinearGradient shade(0, 28, 0, 176);
  shade.setColorAt(0, main.lighter(112));
  shade.setColorAt(1, main.darker(108));
  p.setPen(Qt::NoPen);
  p.fillPath(shirt, shade);
  // The trim-coloured pen draws the collar and the two cuff lines. The brush is cleared so that
  // drawPath strokes the collar curve without filling it.
  p.setPen(QPen(trim, 5, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  QPainterPath collar;
  collar.moveTo(78, 30);
  collar.quadTo(100, 50, 122, 30);
  p.drawPath(collar);
  p.drawLine(QPointF(36, 56), QPointF(48, 82));
  p.drawLine(QPointF(164, 56), QPointF(152, 82));
  p.setPen(Qt::NoPen);
  p.setBrush(trim);
  p.drawRoundedRect(QRectF(112, 92, 16, 18), 3, 3);
}

void draw_phone(QPainter& p, const QColor& main, const QColor& trim) {
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x2B, 0x2B, 0x33));
  p.drawRoundedRect(QRectF(62, 14, 76, 154), 14, 14);
  QLinearGradient screen(0, 24, 0, 156);
  screen.setColorAt(0, main.lighter(130));
  screen.setColorAt(1, main.darker(115));
  p.setBrush(screen);
  p.drawRoundedRect(QRectF(68, 26, 64, 130), 7, 7);
  p.setBrush(QColor(255, 255, 255, 90));
  // A 3 x 3 grid of translucent icons, spaced 18 px across and 20 px down, starting at (76, 40).
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      p.drawRoundedRect(QRectF(76 + col * 18, 40 + row * 20, 12, 12), 3, 3);
    }
  }
  p.setBrush(QColor(0x55, 0x55, 0x60));
  p.drawEllipse(QPointF(100, 20), 2.5, 2.5);
  // A cable curling away from the phone.
  p.setPen(QPen(trim, 5, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  QPainterPath cable;
  cable.moveTo(100, 168);
  cable.cubicTo(100, 196, 150, 176, 156, 150);
  cable.cubicTo(160, 132, 176, 130, 182, 142);
  p.drawPath(cable);
  p.setPen(Qt::NoPen);
  p.setBrush(trim.darker(115));
  p.drawRoundedRect(QRectF(176, 138, 14, 22), 3, 3);
}

void draw_kettle(QPainter& p, const QColor& main, const QColor& trim) {
  // The handle is stroked first so that the body, filled afterwards, hides its ends.
  p.setPen(QPen(main.darker(130), 10, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  QPainterPath handle;
  handle.moveTo(138, 62);
  handle.cubicTo(176, 62, 176, 140, 140, 146);
  p.drawPath(handle);
  p.setPen(Qt::NoPen);
  QPainterPath spout = polygon_path({{62, 84}, {34, 62}, {30, 68}, {60, 104}});
  p.fillPath(spout, main.darker(110));
  QPainterPath body;
  body.moveTo(66, 54);
  body.lineTo(134, 54);
  body.lineTo(146, 160);
  body.quadTo(147, 168, 138, 168);
  body.lineTo(62, 168);
  body.quadTo(53, 168, 54, 160);
  body.closeSubpath();
  QLinearGradient shade(54, 0, 146, 0);
  shade.setColorAt(0, main.lighter(125));
  shade.setColorAt(0.45, main);
  shade.setColorAt(1, main.darker(120));
  p.fillPath(body, shade);
  p.setBrush(main.darker(125));
  // An ellipse on the top edge of the body forms the lid opening, with the knob above it; the base
  // and a small green light come after.
  p.drawEllipse(QPointF(100, 54), 36, 8);
  p.setBrush(trim);
  p.drawEllipse(QPointF(100, 46), 9, 6);
  p.setBrush(QColor(0x33, 0x33, 0x3A));
  p.drawRoundedRect(QRectF(50, 168, 100, 14), 5, 5);
  p.setBrush(QColor(0x7C, 0xE0, 0x8A));
  p.drawEllipse(QPointF(100, 175), 3, 3);
  p.setBrush(QColor(255, 255, 255, 70));
  p.drawRoundedRect(QRectF(74, 66, 10, 84), 5, 5);
}

void draw_snack(QPainter& p, const QColor& main, const QColor& trim) {
  QPainterPath bag;
  bag.moveTo(50, 34);
  // A zigzag top edge for x from 55 to 145 in steps of 10: even i rises to y 26 and odd i stays at
  // 34. The loop below mirrors this along the bottom, between 166 and 174.
  for (int i = 0; i < 10; ++i) bag.lineTo(55 + i * 10, i % 2 ? 34 : 26);
  bag.lineTo(150, 34);
  bag.quadTo(160, 100, 150, 166);
  for (int i = 0; i < 10; ++i) bag.lineTo(145 - i * 10, i % 2 ? 166 : 174);
  bag.lineTo(50, 166);
  bag.quadTo(40, 100, 50, 34);
  bag.closeSubpath();
  QLinearGradient shade(40, 0, 160, 0);
  shade.setColorAt(0, main.lighter(120));
  shade.setColorAt(0.5, main);
  shade.setColorAt(1, main.darker(118));
  p.setPen(Qt::NoPen);
  p.fillPath(bag, shade);
  p.setBrush(QColor(255, 250, 240));
  p.drawEllipse(QPointF(100, 108), 36, 32);
  p.setBrush(trim);
  // Five trim-coloured blobs inside the white oval.
  for (const QPointF& c : {QPointF(88, 100), QPointF(108, 96), QPointF(98, 116), QPointF(116, 114),
                           QPointF(82, 118)}) {
    p.drawEllipse(c, 9, 7);
  }
  p.setBrush(QColor(255, 255, 255, 200));
  p.drawRoundedRect(QRectF(66, 48, 68, 16), 8, 8);
}

void draw_bottle(QPainter& p, const QColor& main, const QColor& trim) {
  p.setPen(Qt::NoPen);
  QPainterPath nipple;
  nipple.moveTo(84, 52);
  nipple.cubicTo(84, 30, 92, 18, 100, 18);
  nipple.cubicTo(108, 18, 116, 30, 116, 52);
  nipple.closeSubpath();
  p.fillPath(nipple, QColor(0xF5, 0xD3, 0x9A));
  p.setBrush(trim);
  p.drawRoundedRect(QRectF(72, 50, 56, 22), 6, 6);
  QLinearGradient glass(66, 0, 134, 0);
  glass.setColorAt(0, QColor(255, 255, 255, 235));
  glass.setColorAt(1, QColor(235, 240, 250, 235));
  p.setBrush(glass);
  p.drawRoundedRect(QRectF(68, 72, 64, 110), 16, 16);
  p.setBrush(main.lighter(115));
  p.drawRoundedRect(QRectF(72, 120, 56, 58), 12, 12);
  p.setPen(QPen(main.darker(140), 2));
  // Four measuring marks on the left of the glass, 18 px apart starting at y 90.
  for (int i = 0; i < 4; ++i) p.drawLine(QPointF(72, 90 + i * 18), QPointF(84, 90 + i * 18));
  p.setPen(Qt::NoPen);
  // Four cubic curves make a heart on the label, meeting at (112, 108) at the top and at (112,
  // 124) at the point.
  QPainterPath heart;
  heart.moveTo(112, 108);
  heart.cubicTo(112, 100, 124, 100, 124, 108);
  heart.cubicTo(124, 114, 116, 118, 112, 124);
  heart.cubicTo(108, 118, 100, 114, 100, 108);
  heart.cubicTo(100, 100, 112, 100, 112, 108);
  p.fillPath(heart, trim);
}

void draw_handbag(QPainter& p, const QColor& main, const QColor& trim) {
  p.setPen(QPen(main.darker(135), 8, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  QPainterPath handle;
  handle.moveTo(70, 76);
  handle.cubicTo(70, 26, 130, 26, 130, 76);
  p.drawPath(handle);
  p.setPen(Qt::NoPen);
  QPainterPath body;
  body.moveTo(46, 74);
  body.lineTo(154, 74);
  body.lineTo(164, 164);
  body.quadTo(165, 174, 154, 174);
  body.lineTo(46, 174);
  body.quadTo(35, 174, 36, 164);
  body.closeSubpath();
  QLinearGradient shade(0, 74, 0, 174);
  shade.setColorAt(0, main.lighter(112));
  shade.setColorAt(1, main.darker(115));
  p.fillPath(body, shade);
  // The flap shares the body's top edge and curves down to y 116 in the middle, the midpoint of a
  // quadratic from y 104 through control y 128; it is filled darker over the body.
  QPainterPath flap;
  flap.moveTo(46, 74);
  flap.lineTo(154, 74);
  flap.lineTo(150, 104);
  flap.quadTo(100, 128, 50, 104);
  flap.closeSubpath();
  p.fillPath(flap, main.darker(112));
  p.setBrush(trim);
  p.drawRoundedRect(QRectF(92, 108, 16, 14), 3, 3);
  p.setPen(QPen(QColor(255, 255, 255, 90), 1.5, Qt::DashLine));
  p.setBrush(Qt::NoBrush);
  p.drawLine(QPointF(48, 166), QPointF(152, 166));
}

void draw_watch(QPainter& p, const QColor& main, const QColor& trim) {
  p.setPen(Qt::NoPen);
  p.setBrush(main.darker(115));
  // The strap is one tall rounded bar; the crown and the case are drawn afterwards so they cover
  // it.
  p.drawRoundedRect(QRectF(80, 6, 40, 188), 10, 10);
  p.setBrush(QColor(0, 0, 0, 40));
  for (int y : {24, 40, 152, 168}) p.drawEllipse(QPointF(100, y), 3, 3);
  p.setBrush(trim);
  p.drawRect(QRectF(144, 94, 8, 12));
  QRadialGradient metal(QPointF(90, 88), 60);
  metal.setColorAt(0, trim.lighter(140));
  metal.setColorAt(1, trim.darker(115));
  p.setBrush(metal);
  p.drawEllipse(QPointF(100, 100), 48, 48);
  p.setBrush(QColor(255, 252, 245));
  p.drawEllipse(QPointF(100, 100), 40, 40);
  p.setPen(QPen(QColor(0x44, 0x44, 0x4C), 3));
  // Twelve ticks, 30 degrees apart, each drawn in a rotated frame that is restored afterwards so
  // the rotations do not add up. Ticks where i is a multiple of 3 run from radius 34 to 28; the
  // others run only to 31.
  for (int i = 0; i < 12; ++i) {
    p.save();
    p.translate(100, 100);
    p.rotate(i * 30);
    p.drawLine(QPointF(0, -34), QPointF(0, i % 3 == 0 ? -28 : -31));
    p.restore();
  }
  p.setPen(QPen(QColor(0x33, 0x33, 0x3A), 4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(100, 100), QPointF(100, 76));
  p.drawLine(QPointF(100, 100), QPointF(118, 108));
  // The hour and minute hands are dark grey; the third hand uses the product colour.
  p.setPen(QPen(main, 2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(100, 100), QPointF(82, 122));
}

// Maps each category name, as taken from a picture's file name, to a base hue in degrees and a
// drawing. A category missing from this table gets hue 20 and no drawing in product_picture.
const std::map<std::string, Look>& looks() {
  static const std::map<std::string, Look> table = {
      {"nvzhuan", {345, draw_dress}},       {"nanzhuan", {210, draw_shirt}},
      {"shoujipeijian", {190, draw_phone}}, {"jiadian", {25, draw_kettle}},
      {"chihuo", {38, draw_snack}},         {"muyin", {330, draw_bottle}},
      {"xiebao", {18, draw_handbag}},       {"peishi", {280, draw_watch}},
  };
  return table;
}

QFont ui_font(int pixel_size, bool bold) {
  // The font is requested by family name; Qt substitutes another family when it is missing, so the
  // wrapping and the price tag width depend on the fonts installed.
  QFont font(QStringLiteral("WenQuanYi Micro Hei"));
  font.setPixelSize(pixel_size);
  font.setBold(bold);
  return font;
}

// At most two lines of `text` in `box`, the second shortened with "…" when needed.
void draw_wrapped(QPainter& p, const QRectF& box, const QString& text) {
  // The first line is the text, shortened one character at a time until it fits the width; the
  // remainder is elided to a single line. If not even one character fits, the first line comes out
  // empty and the whole text goes, elided, to the second line.
  const QFontMetricsF metrics(p.font());
  QString first = text;
  while (!first.isEmpty() && metrics.horizontalAdvance(first) > box.width()) first.chop(1);
  QString rest = text.mid(first.size());
  rest = metrics.elidedText(rest, Qt::ElideRight, box.width());
  const double line = metrics.lineSpacing();
  // Centres one or two lines vertically. With a line spacing of 36 in the 72-high name box, two
  // lines start at the top of the box and a single line starts 18 below it.
  const double top = box.top() + (box.height() - line * (rest.isEmpty() ? 1 : 2)) / 2;
  p.drawText(QPointF(box.left(), top + metrics.ascent()), first);
  if (!rest.isEmpty()) p.drawText(QPointF(box.left(), top + line + metrics.ascent()), rest);
}

// Paints a 400 x 400 image in order: tinted background, soft highlight, floor shadow, the category
// drawing, the name band, the price tag and, for products with a coupon link, a ribbon. Each later
// step paints over the earlier ones.
QImage product_picture(const std::string& category, int number, const Product& product) {
  constexpr int side = 400;
  // The image starts uninitialized; the opaque background gradient that comes first covers all of
  // it.
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const auto look = looks().find(category);
  const int hue = look != looks().end() ? look->second.hue : 20;
  // Each product of a category gets its own shade of the category's colour.
  const int shifted = (hue + (number * 23) % 50 - 25 + 360) % 360;
  const QColor main = QColor::fromHsv(shifted, 150, 225);
  // The trim colour uses the opposite hue, 180 degrees round the wheel.
  const QColor trim = QColor::fromHsv((shifted + 180) % 360, 120, 215);

  QLinearGradient back(0, 0, 0, side);
  back.setColorAt(0, QColor::fromHsv(shifted, 28, 255));
  back.setColorAt(1, QColor::fromHsv(shifted, 55, 245));
  p.fillRect(image.rect(), back);
  QRadialGradient spot(QPointF(200, 160), 170);
  spot.setColorAt(0, QColor(255, 255, 255, 230));
  spot.setColorAt(1, QColor(255, 255, 255, 0));
  p.fillRect(image.rect(), spot);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 22));
  p.drawEllipse(QPointF(200, 234), 90, 10);

  if (look != looks().end()) {
    p.save();
    // Places the 200 x 200 design box at x 100 to 300 and y 30 to 230, centred across the image
    // and above the name band at y 248.
    p.translate(100, 30);
    look->second.draw(p, main, trim);
    p.restore();
  }

  // The name on a white band. The card draws the validity text over the picture's lower
  // right corner, so the band stays clear of the bottom sixth.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 235));
  p.drawRect(QRectF(0, 248, side, 80));
  p.fillRect(QRectF(0, 248, side, 4), QColor(0xE8, 0x47, 0x2B));
  p.setFont(ui_font(28, true));
  p.setPen(QColor(0x3A, 0x2A, 0x22));
  draw_wrapped(p, QRectF(22, 254, side - 44, 72), QString::fromStdString(product.name));

  // The price on a red tag in the corner.
  const QString price = QString::fromStdString(product.price);
  p.setFont(ui_font(30, true));
  // The tag is as wide as the price plus 16 px on each side and sits 14 px from the top and right
  // edges. With a height of 48, a corner radius of 24 gives it round ends.
  const double width = QFontMetricsF(p.font()).horizontalAdvance(price) + 32;
  QPainterPath tag;
  tag.addRoundedRect(QRectF(side - width - 14, 14, width, 48), 24, 24);
  p.fillPath(tag, QColor(0xE8, 0x47, 0x2B));
  p.setPen(Qt::white);
  p.drawText(QRectF(side - width - 14, 14, width, 48), Qt::AlignCenter, price);

  if (!product.coupon_link.empty()) {
    // A five-point banner in the top left corner, with a notch cut up into its bottom edge as far
    // as (50, 56).
    QPainterPath ribbon = polygon_path({{14, 14}, {86, 14}, {86, 70}, {50, 56}, {14, 70}});
    p.fillPath(ribbon, QColor(0xF6, 0xB9, 0x3B));
    p.setPen(QColor(0x8A, 0x3A, 0x10));
    p.setFont(ui_font(28, true));
    p.drawText(QRectF(14, 14, 72, 42), Qt::AlignCenter, QString::fromUtf8("券"));
  }
  // Painting is ended before the image is returned.
  p.end();
  return image;
}

// Creates the parent folders, then saves as PNG whatever the file's extension; returns false when
// the save fails.
bool save_png(const QImage& image, const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  return image.save(path, "PNG");
}

// ---- Pages ------------------------------------------------------------------------------

std::string page(const std::string& title, const std::string& body) {
  // The title is escaped here, but the body goes in as given, so callers escape any catalogue text
  // they put in it.
  return "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>" +
         html_escape(title) +
         "</title><style>"
         "body{margin:0;font-family:sans-serif;background:#fff6e9;color:#3a2a22}"
         "header{background:#e8472b;color:#fff;padding:14px 24px;font-size:20px}"
         "main{max-width:720px;margin:24px auto;background:#fff;border-radius:12px;"
         "padding:24px;box-shadow:0 2px 10px rgba(120,50,10,.12)}"
         "img{width:320px;height:320px;border-radius:8px;float:left;margin-right:24px}"
         ".price{color:#e8472b;font-size:28px;font-weight:bold}"
         ".coupon{border:2px dashed #f6b93b;border-radius:10px;padding:18px;text-align:center}"
         ".note{clear:both;color:#a08070;font-size:13px;padding-top:16px}"
         "</style></head><body><header>Vornik</header><main>" +
         body +
         "<p class=\"note\">Offline demo page of the Vornik demo store.</p></main></body></html>\n";
}

std::string shop_page(const Product& product, const std::string& picture_path) {
  // The picture is linked from the store root, "/" plus its store path, so it resolves the same
  // way from a shop page in any subfolder.
  return page(product.name, "<img src=\"/" + html_escape(picture_path) + "\" alt=\"\"><h1>" +
                                html_escape(product.name) + "</h1><p class=\"price\">" +
                                html_escape(product.price) + "</p><p>" +
                                html_escape(product.description) + "</p><p>" +
                                html_escape(product.validity) + "</p>");
}

std::string coupon_page(const Product& product) {
  return page(product.name, "<div class=\"coupon\"><h1>优惠券已领取</h1><p>" +
                                html_escape(product.name) + "</p><p>" +
                                html_escape(product.validity) +
                                "</p><p>回到商品页下单即可使用。</p></div>");
}

// Exit status 2 is used for bad arguments, unlike the 1 used for missing sources and failed
// writes.
int usage() {
  std::fprintf(stderr, "usage: vornik-demo --source DIR --out DIR\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Pictures only: no window is ever shown, so no display is needed, nor a desktop's theme
  // plugin (one that opens a display of its own ends the process where there is none).
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qunsetenv("QT_QPA_PLATFORMTHEME");
  QString source, out;
  // Each flag needs a value, so an unknown argument or a flag given last leads to usage. A
  // repeated flag keeps its last value.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--source" && i + 1 < argc)
      source = QString::fromLocal8Bit(argv[++i]);
    else if (arg == "--out" && i + 1 < argc)
      out = QString::fromLocal8Bit(argv[++i]);
    else
      return usage();
  }
  if (source.isEmpty() || out.isEmpty()) return usage();
  // QGuiApplication gets a fixed one-element argument list, so none of the user's arguments are
  // read as Qt options. app_argc must live as long as app, because the application keeps a
  // reference to it. The application must exist before any fonts or text are drawn.
  int app_argc = 1;
  char app_name[] = "vornik-demo";
  char* app_argv[] = {app_name, nullptr};
  QGuiApplication app(app_argc, app_argv);

  const QDir source_dir(source);
  // Only files are listed, sorted by name, so the catalogues are processed in a fixed order. The
  // same order decides which product a shared picture or page is built from.
  const QStringList files = source_dir.entryList({"*.ini", "*.dat"}, QDir::Files, QDir::Name);
  if (files.isEmpty()) {
    std::fprintf(stderr, "vornik-demo: no *.ini or *.dat in %s\n", qPrintable(source));
    return 1;
  }
  if (!QDir().mkpath(out)) {
    std::fprintf(stderr, "vornik-demo: cannot make %s\n", qPrintable(out));
    return 1;
  }
  const QDir out_dir(out);
  std::set<std::string> pictures, pages;
  int failures = 0;
  // A failure is reported and counted, and processing goes on with the next file or product; any
  // failure makes the exit status 1.
  auto fail = [&](const std::string& message) {
    std::fprintf(stderr, "vornik-demo: %s\n", message.c_str());
    ++failures;
  };

  for (const QString& name : files) {
    std::string text;
    if (!read_file(source_dir.filePath(name), text)) {
      fail("cannot read " + name.toStdString());
      continue;
    }
    // Checks the round trip: text that changes when converted to GBK and back holds characters GBK
    // lacks. A zero byte in the GBK form is refused as well.
    const Text plain = gbk(text);
    if (utf8_from_gbk(plain) != text || plain.find('\0') != std::string::npos) {
      fail(name.toStdString() + " is not UTF-8 text that GBK can hold");
      continue;
    }
    // The GBK text is stored, wrapped with unwrap_key(), under the source's own file name.
    if (!write_file(out_dir.filePath(name), wrap_payload(plain, unwrap_key()))) {
      fail("cannot write " + name.toStdString());
      continue;
    }
    // vornik.dat is converted and written like the other files but is not read as a product
    // catalogue.
    if (name == "vornik.dat") continue;

    int number = 0;
    for (const Product& product : products_of(text)) {
      ++number;
      const std::string picture = store_path(product.picture_url);
      if (picture.empty()) {
        fail(name.toStdString() + ": picture outside the demo store: " + product.picture_url);
        continue;
      }
      // insert reports whether the path is new, so a picture shared by several products is drawn
      // only once, from the first of them in file order.
      if (pictures.insert(picture).second) {
        // The category is in the picture's name ("pictures/nvzhuan-03.png").
        const std::string base =
            QFileInfo(QString::fromStdString(picture)).baseName().toStdString();
        // Example: "pictures/nvzhuan-03.png" has the base name "nvzhuan-03", giving category
        // "nvzhuan" and index 3. With no "-", find returns npos and npos + 1 wraps to 0, so both
        // the category and the index are taken from the whole base name; the index is then atoi of
        // a name that starts with a letter, which is 0.
        const std::string category = base.substr(0, base.find('-'));
        const int index = std::atoi(base.substr(std::min(base.size(), base.find('-') + 1)).c_str());
        if (!save_png(product_picture(category, index, product),
                      out_dir.filePath(QString::fromStdString(picture)))) {
          fail("cannot write " + picture);
        }
      }
      // A missing or outside shop link is reported, but the coupon is still handled. Each page
      // path is written only once, for the first product that names it; a path already in the set
      // skips the write.
      const std::string shop = store_path(product.shop_link);
      if (shop.empty()) {
        fail(name.toStdString() + ": shop link outside the demo store: " + product.shop_link);
      } else if (pages.insert(shop).second &&
                 !write_file(out_dir.filePath(QString::fromStdString(shop)),
                             shop_page(product, picture))) {
        fail("cannot write " + shop);
      }
      // The coupon link is optional; only a non-empty one has to lie in the store.
      if (product.coupon_link.empty()) continue;
      const std::string coupon = store_path(product.coupon_link);
      if (coupon.empty()) {
        fail(name.toStdString() + ": coupon link outside the demo store: " + product.coupon_link);
      } else if (pages.insert(coupon).second &&
                 !write_file(out_dir.filePath(QString::fromStdString(coupon)),
                             coupon_page(product))) {
        fail("cannot write " + coupon);
      }
    }
  }

  // The update page is the same on every run and uses no catalogue data.
  const std::string update =
      page("Vornik",
           "<h1>Vornik</h1><p>当前已是最新版本。</p><p>This demo store offers no download.</p>");
  if (!write_file(out_dir.filePath("update.html"), update)) fail("cannot write update.html");
  // Lists only the shop pages, in the set's sorted order. The paths are not escaped: store_path
  // lets through only letters, digits and "-_./", none of which html_escape changes.
  std::string index = "<ul>";
  for (const std::string& shop : pages) {
    if (shop.rfind("shop/", 0) == 0) index += "<li><a href=\"/" + shop + "\">" + shop + "</a></li>";
  }
  index += "</ul>";
  if (!write_file(out_dir.filePath("index.html"), page("Vornik demo store", index))) {
    fail("cannot write index.html");
  }
  // The counts are of distinct pictures and of shop and coupon pages; update.html and index.html
  // are not included.
  std::fprintf(stderr, "vornik-demo: %d catalogue files, %zu pictures, %zu pages in %s\n",
               static_cast<int>(files.size()), pictures.size(), pages.size(), qPrintable(out));
  // The exit status is 1 if anything failed, even though the other outputs were still written.
  return failures == 0 ? 0 : 1;
}
