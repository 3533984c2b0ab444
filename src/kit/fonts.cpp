/*
 * Encodes font settings as a byte value and decodes them again, and turns a FontSpec into a QFont.
 * The value holds four marker bytes, a 4-byte face length, the face bytes, then seven 4-byte
 * integers. font_from_value returns only size, style, alpha and mode, and qfont_from_spec uses
 * size and style.
 */
#include "kit/fonts.h"

#include <QFontDatabase>
#include <QString>
#include <QStringList>
#include <cstring>

namespace {

constexpr char font_magic[4] = {'V', 'F', 'N', 'T'};
constexpr std::size_t int_fields = 7;  // size, style, alpha, mode, three more

// Writes v in little-endian order: 258 becomes 02 01 00 00.
void put_int(Bytes& out, int v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(u >> (8 * k)));
}

int get_int(const Bytes& in, std::size_t at) {
  std::uint32_t u = 0;
  for (int k = 0; k < 4; ++k) u |= static_cast<std::uint32_t>(in[at + k]) << (8 * k);
  return static_cast<int>(u);
}

// The installed CJK face we draw unknown faces with.
QString fallback_face() {
  // The list is searched once, on the first call, and the result is kept. It stays empty if none
  // of the listed families is installed.
  static const QString face = [] {
    const QStringList families = QFontDatabase::families();
    for (const char* wanted : {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Noto Sans SC",
                               "Source Han Sans SC", "AR PL UMing CN"}) {
      if (families.contains(QString::fromLatin1(wanted))) return QString::fromLatin1(wanted);
    }
    return QString();
  }();
  return face;
}

}  // namespace

Bytes exui_shengchengziti_qitamingling(const Text& face, int size, int style, int alpha, int mode,
                                       int extra1, int extra2, int extra3) {
  // A 6-byte face gives 4 + 4 + 6 + 28 = 42 bytes.
  Bytes out(std::begin(font_magic), std::end(font_magic));
  put_int(out, static_cast<int>(face.size()));
  out.insert(out.end(), face.begin(), face.end());
  for (int v : {size, style, alpha, mode, extra1, extra2, extra3}) put_int(out, v);
  return out;
}

std::optional<FontSpec> font_from_value(const Bytes& value) {
  if (value.size() < 8 || std::memcmp(value.data(), font_magic, 4) != 0) return std::nullopt;
  const int face_len = get_int(value, 4);
  // The length must match exactly. Trailing or missing bytes, or a negative face length, reject
  // the whole value.
  if (face_len < 0 || value.size() != 8 + static_cast<std::size_t>(face_len) + 4 * int_fields) {
    return std::nullopt;
  }
  FontSpec spec;
  spec.face.assign(value.begin() + 8, value.begin() + 8 + face_len);
  const std::size_t at = 8 + static_cast<std::size_t>(face_len);
  spec.size = get_int(value, at);
  spec.style = get_int(value, at + 4);
  spec.alpha = get_int(value, at + 8);
  spec.mode = get_int(value, at + 12);
  return spec;
}

QFont qfont_from_spec(const FontSpec& spec) {
  const QString face = QString::fromStdString(utf8_from_gbk(spec.face));
  QFont font;
  // Without a usable face or a fallback, the QFont keeps its default family.
  if (!face.isEmpty() && QFontDatabase::families().contains(face)) {
    font.setFamily(face);
  } else if (!fallback_face().isEmpty()) {
    font.setFamily(fallback_face());
  }
  // A size of zero or less becomes 12 px. Style bit 1 makes the font bold and bit 2 makes it
  // italic, so a style of 3 gives bold italic.
  font.setPixelSize(spec.size > 0 ? spec.size : 12);
  font.setBold((spec.style & 1) != 0);
  font.setItalic((spec.style & 2) != 0);
  return font;
}

QFont kit_default_font() {
  FontSpec spec;
  spec.size = 12;
  return qfont_from_spec(spec);
}
