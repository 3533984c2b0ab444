/*
 * Draws the program's pictures with QPainter into transparent images and encodes them, as PNG or,
 * for the tray icon, as a single-image ICO built byte by byte. Shared pieces (the bag, the sparkle
 * and the coupon) are drawn in their own design coordinates. Callers place them by translating,
 * rotating and scaling the painter first, so the logo, the promotional cards and the splash frames
 * reuse them at any size. Each public getter at the end fills a function-local static on its first
 * call, so each picture is drawn once. A splash frame depends only on its index.
 */
#include "forms/pictures.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// The palette: warm and few.
const QColor accent(0xE8, 0x47, 0x2B);
const QColor accent_light(0xF4, 0x6A, 0x3E);
const QColor accent_deep(0xC9, 0x34, 0x1C);
const QColor gold(0xF6, 0xB9, 0x3B);
const QColor gold_deep(0xE0, 0x9A, 0x1F);
const QColor cream(0xFF, 0xF4, 0xDF);

// Encodes through a QBuffer writing into a QByteArray, then copies those bytes into the caller's
// Bytes type.
Bytes to_png(const QImage& image) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return Bytes(data.begin(), data.end());
}

QImage blank(int width, int height) {
  // Everything starts fully transparent, so any pixel a drawing leaves alone stays see-through in
  // the PNG or ICO.
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// Text needs the font database, which exists only with a GUI application; without one the
// pictures are drawn without their words.
bool can_draw_text() {
  // qobject_cast gives null both when no application exists and when the application is only a
  // QCoreApplication.
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// A four-pointed sparkle centred on c.
void draw_sparkle(QPainter& p, QPointF c, double r, const QColor& colour) {
  QPainterPath star;
  // Each side is a quadratic curve whose control point sits close to the centre, which makes the
  // sides concave. For r = 9, w is 2.52 and the control points lie about 1 unit from c, so the
  // four tips are sharp.
  const double w = r * 0.28;
  star.moveTo(c.x(), c.y() - r);
  star.quadTo(c.x() + w * 0.4, c.y() - w * 0.4, c.x() + r, c.y());
  star.quadTo(c.x() + w * 0.4, c.y() + w * 0.4, c.x(), c.y() + r);
  star.quadTo(c.x() - w * 0.4, c.y() + w * 0.4, c.x() - r, c.y());
  star.quadTo(c.x() - w * 0.4, c.y() - w * 0.4, c.x(), c.y() - r);
  p.fillPath(star, colour);
}

// The shopping bag with its gold handle and the V mark, in a 100 x 100 design box; its foot
// stands at (50, 84).
void draw_bag(QPainter& p, const QBrush& body, const QColor& fold, const QColor& mark) {
  // The handle is drawn first: its ends reach y = 42, below the bag's top edge at 37, so the body
  // painted next covers them.
  p.setPen(QPen(gold, 6.5, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  QPainterPath arc;
  arc.moveTo(37, 42);
  arc.cubicTo(37, 19, 63, 19, 63, 42);
  p.drawPath(arc);

  QPainterPath bag;
  bag.moveTo(26, 37);
  bag.lineTo(74, 37);
  bag.lineTo(78, 78);
  bag.quadTo(78.6, 84, 72, 84);
  bag.lineTo(28, 84);
  bag.quadTo(21.4, 84, 22, 78);
  bag.closeSubpath();
  p.setPen(Qt::NoPen);
  p.fillPath(bag, body);
  p.fillRect(QRectF(26, 37, 48, 5), fold);  // the fold along the top edge
  p.setBrush(gold_deep);                    // handle rivets
  p.drawEllipse(QPointF(37, 44.5), 2.6, 2.6);
  p.drawEllipse(QPointF(63, 44.5), 2.6, 2.6);

  p.setPen(QPen(mark, 7.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  // The V runs from (38, 55) down to (50, 71) and back up to (62, 55), within the body's 37 to 84
  // height.
  const std::array<QPointF, 3> chevron = {QPointF(38, 55), QPointF(50, 71), QPointF(62, 55)};
  p.drawPolyline(chevron.data(), static_cast<int>(chevron.size()));
}

// The program's mark: the bag on a rounded red-orange tile, in a 100 x 100 design box.
void draw_logo(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath tile;
  tile.addRoundedRect(QRectF(2, 2, 96, 96), 22, 22);
  QLinearGradient fill(0, 2, 0, 98);
  fill.setColorAt(0, accent_light);
  fill.setColorAt(0.55, accent);
  fill.setColorAt(1, accent_deep);
  p.fillPath(tile, fill);
  // A soft sheen on the upper half keeps the tile from looking flat.
  p.save();
  // The clip keeps the sheen inside the rounded corners. save/restore drops the clip again before
  // the bag and sparkles are drawn.
  p.setClipPath(tile);
  QLinearGradient sheen(0, 2, 0, 50);
  sheen.setColorAt(0, QColor(255, 255, 255, 70));
  sheen.setColorAt(1, QColor(255, 255, 255, 0));
  p.fillRect(QRectF(2, 2, 96, 48), sheen);
  p.restore();

  draw_bag(p, cream, QColor(0xF3, 0xDC, 0xB8), accent);
  draw_sparkle(p, QPointF(81, 20), 9, QColor(0xFF, 0xE3, 0x8A));
  draw_sparkle(p, QPointF(19, 80), 5, QColor(255, 236, 190, 200));
}

QImage logo_image(int width, int height) {
  QImage image = blank(width, height);
  QPainter p(&image);
  // Fits the square design into the shorter side and centres it along the longer one. For 101 x
  // 103 the side is 101, the offset is (0, 1) and the scale is 1.01.
  const double side = std::min(width, height);
  p.translate((width - side) / 2.0, (height - side) / 2.0);
  p.scale(side / 100.0, side / 100.0);
  draw_logo(p);
  p.end();
  return image;
}

void put_u16(Bytes& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void put_u32(Bytes& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
  }
}

// An ICO file with one 32-bit image: the colour rows bottom-up in BGRA, then the AND mask,
// which marks the fully transparent pixels for readers that ignore alpha.
Bytes make_ico(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
  const int width = image.width();
  const int height = image.height();
  // Mask rows hold one bit per pixel, padded to whole 32-bit words. For width 101 that is 4 words,
  // or 16 bytes.
  const int mask_stride = ((width + 31) / 32) * 4;
  // Colour rows need no padding because each pixel already takes 4 bytes.
  const std::uint32_t colour_size = static_cast<std::uint32_t>(width * height * 4);
  const std::uint32_t mask_size = static_cast<std::uint32_t>(mask_stride * height);
  // For the 101 x 103 tray icon: 40 + 41,612 + 1,648 = 43,300 bytes. Adding the 6-byte header and
  // the 16-byte directory entry gives the 43,322 the header file states.
  const std::uint32_t image_size = 40 + colour_size + mask_size;

  Bytes out;
  out.reserve(6 + 16 + image_size);
  put_u16(out, 0);  // reserved
  put_u16(out, 1);  // an icon
  put_u16(out, 1);  // one image
  // The directory stores width and height in one byte each.
  out.push_back(static_cast<std::uint8_t>(width));
  out.push_back(static_cast<std::uint8_t>(height));
  out.push_back(0);  // no palette
  out.push_back(0);
  put_u16(out, 1);   // planes
  put_u16(out, 32);  // bits per pixel
  put_u32(out, image_size);
  // The image data starts right after the header and the single directory entry, at byte 22.
  put_u32(out, 6 + 16);

  // A 40-byte BITMAPINFOHEADER. Its compression, size, resolution and colour-count fields follow,
  // with every field except the size of the colour data left at 0.
  put_u32(out, 40);
  put_u32(out, static_cast<std::uint32_t>(width));
  // ICO images declare twice the real height because the colour rows and the mask rows are stacked
  // in one bitmap.
  put_u32(out, static_cast<std::uint32_t>(height * 2));  // colour rows and mask rows
  put_u16(out, 1);
  put_u16(out, 32);
  put_u32(out, 0);  // no compression
  put_u32(out, colour_size);
  put_u32(out, 0);
  put_u32(out, 0);
  put_u32(out, 0);
  put_u32(out, 0);

  // Rows go bottom-up as in any upright bitmap, and each pixel is written as B, G, R, A.
  for (int y = height - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < width; ++x) {
      out.push_back(static_cast<std::uint8_t>(qBlue(row[x])));
      out.push_back(static_cast<std::uint8_t>(qGreen(row[x])));
      out.push_back(static_cast<std::uint8_t>(qRed(row[x])));
      out.push_back(static_cast<std::uint8_t>(qAlpha(row[x])));
    }
  }
  for (int y = height - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    Bytes mask(static_cast<std::size_t>(mask_stride), 0);
    for (int x = 0; x < width; ++x) {
      // Bits run from the most significant bit of each byte. Pixel x = 10, for example, sets 0x20
      // in byte 1.
      if (qAlpha(row[x]) == 0) mask[static_cast<std::size_t>(x / 8)] |= 0x80 >> (x % 8);
    }
    out.insert(out.end(), mask.begin(), mask.end());
  }
  return out;
}

QImage category_bar_image() {
  constexpr int width = 1087;
  constexpr int height = 48;
  QImage image = blank(width, height);
  QPainter p(&image);
  QLinearGradient fill(0, 0, 0, height);
  fill.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
  fill.setColorAt(0.7, QColor(0xFF, 0xF7, 0xEA));
  fill.setColorAt(1, QColor(0xFF, 0xEF, 0xD9));
  p.fillRect(image.rect(), fill);
  // One gold line along the top, then a pale line and an accent line as the bottom two rows.
  p.fillRect(QRect(0, 0, width, 1), QColor(0xF2, 0xC4, 0x6D));
  p.fillRect(QRect(0, height - 2, width, 1), QColor(0xF0, 0xA0, 0x88));
  p.fillRect(QRect(0, height - 1, width, 1), accent);
  p.end();
  return image;
}

QImage strip_image() {
  constexpr int width = 1123;
  constexpr int height = 24;
  QImage image = blank(width, height);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient fill(0, 0, 0, height);
  fill.setColorAt(0, QColor(0xFF, 0xF7, 0xE6));
  fill.setColorAt(1, QColor(0xFF, 0xE6, 0xB8));
  p.fillRect(image.rect(), fill);
  // A faint row of diamonds, like the perforation of a coupon.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xE0, 0x9A, 0x1F, 40));
  // Diamonds are centred at x = 14, 42, … every 28 pixels; the last is at 1106, which makes 40 of
  // them, each 6 by 6 around y = 12.
  for (int x = 14; x < width; x += 28) {
    const std::array<QPointF, 4> diamond = {QPointF(x, 9), QPointF(x + 3, 12), QPointF(x, 15),
                                            QPointF(x - 3, 12)};
    p.drawPolygon(diamond.data(), static_cast<int>(diamond.size()));
  }
  p.fillRect(QRect(0, 0, width, 1), QColor(0xF2, 0xC4, 0x6D));
  p.fillRect(QRect(0, height - 1, width, 1), QColor(0xEB, 0xB0, 0x4A));
  p.end();
  return image;
}

// A coupon ticket with notched ends and a "%" sign, centred on c, turned by `angle` degrees;
// `shine` in [0, 1] sweeps a light band across it.
void draw_coupon(QPainter& p, QPointF c, double scale, double angle, double shine,
                 const QColor& face) {
  // The order matters: translate, then rotate, then scale, so the ticket turns about its own
  // centre c. The scale then applies in the ticket's own axes.
  p.save();
  p.translate(c);
  p.rotate(angle);
  p.scale(scale, scale);
  QPainterPath ticket;
  ticket.addRoundedRect(QRectF(-40, -22, 80, 44), 6, 6);
  QPainterPath notches;
  notches.addEllipse(QPointF(-40, 0), 7, 7);
  notches.addEllipse(QPointF(40, 0), 7, 7);
  // The two circles centred on the short ends cut half-round notches 7 units deep into each end.
  ticket = ticket.subtracted(notches);
  // The shadow is the same shape, shifted 2 right and 3 down and drawn first, so the ticket covers
  // all but its lower right rim.
  p.fillPath(ticket.translated(2, 3), QColor(120, 50, 10, 40));
  QLinearGradient fill(0, -22, 0, 22);
  fill.setColorAt(0, face.lighter(112));
  fill.setColorAt(1, face);
  p.fillPath(ticket, fill);

  // The tear line and the "%" sign.
  QPen dash(QColor(255, 255, 255, 190), 1.6, Qt::DashLine);
  p.setPen(dash);
  p.drawLine(QPointF(-16, -17), QPointF(-16, 17));
  p.setPen(QPen(Qt::white, 3.2, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawLine(QPointF(21, -12), QPointF(3, 12));
  p.drawEllipse(QPointF(5, -8), 4.2, 4.2);
  p.drawEllipse(QPointF(19, 8), 4.2, 4.2);
  p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(-31, -6), QPointF(-23, -6));
  p.drawLine(QPointF(-31, 2), QPointF(-25, 2));

  // A shine of 0 or 1 and anything outside that range draws no band, so a caller can push the
  // value past either end to idle the sweep.
  if (shine > 0 && shine < 1) {
    p.setClipPath(ticket);
    // The band travels from x = −70 to 70, beyond both 40-unit ends. For example, shine 0.5 puts
    // it at the ticket's centre.
    const double x = -70 + 140 * shine;
    QLinearGradient band(x - 14, 0, x + 14, 0);
    band.setColorAt(0, QColor(255, 255, 255, 0));
    band.setColorAt(0.5, QColor(255, 255, 255, 150));
    band.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(band);
    const std::array<QPointF, 4> slant = {QPointF(x - 10, -30), QPointF(x + 22, -30),
                                          QPointF(x + 10, 30), QPointF(x - 22, 30)};
    p.drawPolygon(slant.data(), static_cast<int>(slant.size()));
  }
  p.restore();
}

QImage splash_frame(int index) {
  QImage image = blank(splash_width, splash_height);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Index 0 to 15 gives a phase of 0 to 15/16, never 1, so the last frame is not a copy of the
  // first and the loop runs without a doubled frame.
  const double phase = static_cast<double>(index) / splash_frame_count;  // 0 .. 1
  const double turn = 2 * std::numbers::pi * phase;

  QLinearGradient sky(0, 0, 0, splash_height);
  sky.setColorAt(0, QColor(0xFF, 0xF6, 0xE9));
  sky.setColorAt(1, QColor(0xFF, 0xE4, 0xC8));
  p.fillRect(image.rect(), sky);
  QRadialGradient glow(QPointF(200, 62), 150);
  glow.setColorAt(0, QColor(255, 255, 255, 200));
  glow.setColorAt(1, QColor(255, 255, 255, 0));
  p.fillRect(image.rect(), glow);

  // Confetti drifting down, a whole cycle per loop so the animation repeats seamlessly.
  const std::array<QColor, 3> confetti = {accent, gold, QColor(0xF2, 0x8C, 0x5B)};
  for (int i = 0; i < 18; ++i) {
    // Pieces spread over x = 12 to 388. Each falls a full 225 pixels per loop and wraps, landing
    // between y = −6 and 219, so frame 0 follows frame 15 smoothly.
    const double x = 12 + std::fmod(i * 83.7, 376.0);
    const double y = std::fmod(i * 41.3 + phase * 225.0, 225.0) - 6;
    p.save();
    p.translate(x, y);
    // Even and odd pieces spin opposite ways, each a whole turn per loop.
    p.rotate(i * 37 + phase * 360 * ((i % 2) ? 1 : -1));
    QColor c = confetti[static_cast<std::size_t>(i % 3)];
    c.setAlpha(90);
    p.fillRect(QRectF(-3, -1.5, 6, 3), c);
    p.restore();
  }

  // The bag bounces twice a loop, squashing a little as it lands; its shadow shrinks as it
  // rises.
  const double lift = std::abs(std::sin(turn)) * 16;
  // squash is 1 at the top and 0.94 on landing. The bag is then drawn 1.15/0.94 wide and 1.15 ×
  // 0.94 high, which keeps its area.
  const double squash = 1.0 - 0.06 * (1 - std::abs(std::sin(turn)));
  p.setPen(Qt::NoPen);
  // The shadow fades from alpha 60 on the ground to 34 at the top, and shrinks from 34 x 6 to
  // about 21 x 3.6.
  p.setBrush(QColor(150, 70, 20, static_cast<int>(60 - lift * 1.6)));
  p.drawEllipse(QPointF(200, 112), 34 - lift * 0.8, 6 - lift * 0.15);
  p.save();
  p.translate(200, 110 - lift);
  p.scale(1.15 / squash, 1.15 * squash);
  // This moves the bag's foot (50, 84) to the origin, so it lands at (200, 110 − lift) just above
  // the shadow at y = 112.
  p.translate(-50, -84);
  QLinearGradient body(0, 37, 0, 84);
  body.setColorAt(0, accent_light);
  body.setColorAt(1, accent);
  draw_bag(p, body, accent_deep, cream);
  p.restore();

  // Coupons either side, swaying, with a shine that sweeps across each in turn.
  const double sway = std::sin(turn) * 7;
  // The left shine is inside (0, 1) for phases below 0.625, and the right one for phases above
  // 0.375. Their sweeps overlap in the middle of the loop.
  draw_coupon(p, QPointF(100, 70 + std::sin(turn + 1.2) * 4), 0.9, -12 + sway, phase * 1.6,
              gold_deep);
  draw_coupon(p, QPointF(300, 70 + std::sin(turn + 2.4) * 4), 0.9, 12 - sway, phase * 1.6 - 0.6,
              accent);

  // Sparkles that twinkle in turn.
  const std::array<QPointF, 5> spots = {QPointF(150, 24), QPointF(262, 20), QPointF(56, 124),
                                        QPointF(344, 126), QPointF(232, 136)};
  for (std::size_t i = 0; i < spots.size(); ++i) {
    const double t = std::sin(turn + static_cast<double>(i) * 1.3);
    // Each sparkle shows for the half of the loop where its sine is positive, growing to radius 9
    // and alpha 255 at the peak. The 1.3 offsets stagger them.
    if (t <= 0) continue;
    QColor c = (i % 2) ? gold : QColor(0xFF, 0xD5, 0x6A);
    c.setAlpha(static_cast<int>(120 + 135 * t));
    draw_sparkle(p, spots[i], 3 + 6 * t, c);
  }
  p.end();
  return image;
}

QImage promo_image(PromoPicture which) {
  constexpr int width = 168;
  constexpr int height = 128;
  QImage image = blank(width, height);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QColor top, bottom;
  const char* words = "";
  // All three enumerators set the colours; words keeps the empty text for any other value.
  switch (which) {
    case PromoPicture::tmall:
      top = QColor(0xF2, 0x4B, 0x3A);
      bottom = QColor(0xC4, 0x1E, 0x2A);
      words = "\xE5\xA4\xA9\xE7\x8C\xAB";  // 天猫
      break;
    case PromoPicture::free_shipping:
      top = QColor(0xFF, 0x8A, 0x3D);
      bottom = QColor(0xE8, 0x47, 0x2B);
      words = "\xE5\x8C\x85\xE9\x82\xAE";  // 包邮
      break;
    case PromoPicture::nine_nine:
      top = QColor(0xFF, 0xC9, 0x4D);
      bottom = QColor(0xE8, 0x97, 0x1A);
      words = "9.9";
      break;
  }
  QPainterPath card;
  card.addRoundedRect(QRectF(1, 1, width - 2, height - 2), 12, 12);
  QLinearGradient fill(0, 0, 0, height);
  fill.setColorAt(0, top);
  fill.setColorAt(1, bottom);
  p.fillPath(card, fill);
  p.save();
  p.setClipPath(card);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 36));
  p.drawEllipse(QPointF(140, 18), 60, 60);
  p.restore();
  p.save();
  // The 100-unit design box shrinks to 62 pixels at (96, 50), which puts the bag's foot at about
  // (127, 102) on the card's right.
  p.translate(96, 50);
  p.scale(0.62, 0.62);
  draw_bag(p, cream, QColor(0xF3, 0xDC, 0xB8), bottom);
  p.restore();
  // Without a GUI application the card keeps its colours, bag and sparkle but gets no words.
  if (can_draw_text()) {
    QFont font;
    font.setPixelSize(26);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(14, 34, 90, 60), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(words));
  }
  draw_sparkle(p, QPointF(24, 22), 7, QColor(255, 240, 200));
  p.end();
  return image;
}

}  // namespace

const Bytes& tray_icon_image() {
  // The ICO is built from the same logo drawing at the tray size, 101 x 103.
  static const Bytes icon = make_ico(logo_image(tray_icon_width, tray_icon_height));
  return icon;
}

const Bytes& logo_picture() {
  static const Bytes png = to_png(logo_image(37, 37));
  return png;
}

const Bytes& category_bar_picture() {
  static const Bytes png = to_png(category_bar_image());
  return png;
}

const Bytes& strip_picture() {
  static const Bytes png = to_png(strip_image());
  return png;
}

const Bytes& promo_picture(PromoPicture which) {
  // The array follows the enum's order, tmall, free_shipping, nine_nine, so the enum value indexes
  // it directly.
  static const std::array<Bytes, 3> pngs = {to_png(promo_image(PromoPicture::tmall)),
                                            to_png(promo_image(PromoPicture::free_shipping)),
                                            to_png(promo_image(PromoPicture::nine_nine))};
  return pngs[static_cast<std::size_t>(which)];
}

const std::vector<Bytes>& splash_frames() {
  // All 16 frames are drawn and encoded together on the first call, in index order.
  static const std::vector<Bytes> frames = [] {
    std::vector<Bytes> all;
    all.reserve(splash_frame_count);
    for (int i = 0; i < splash_frame_count; ++i) all.push_back(to_png(splash_frame(i)));
    return all;
  }();
  return frames;
}
