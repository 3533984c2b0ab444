// The list widget: layout, paging, painting and presses. Only the cards in view are ever
// looked at, so a list of many thousand items appends and paints as fast as a short one.
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextLayout>
#include <QTextOption>
#include <QWheelEvent>
#include <algorithm>
#include <limits>
#include <vector>

#include "kit/fonts.h"
#include "kit/iconbox.h"

namespace {

// Colours of the list's background, the card face and its borders. default_text is used when a
// text element has no colour of its own.
const QColor list_background(0xf3, 0xf4, 0xf6);
const QColor card_face(0xff, 0xff, 0xff);
const QColor card_border(0xe4, 0xe6, 0xea);
const QColor card_hover_border(0xff, 0x6a, 0x00);
const QColor default_text(0x33, 0x33, 0x33);
// Radii in device-independent pixels; picture_radius is multiplied by the pixel ratio when a
// picture is rounded.
constexpr qreal card_radius = 8;
constexpr qreal picture_radius = 6;
// How far a card's shadow and hover ring reach outside its cell.
constexpr int shadow_reach = 4;

// Red is read from the low byte, then green, then blue, and the top byte is ignored. For example,
// 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
QColor colour_from_colorref(std::uint32_t value) {
  return QColor(static_cast<int>(value & 0xff), static_cast<int>((value >> 8) & 0xff),
                static_cast<int>((value >> 16) & 0xff));
}

// 1 maps to centre and 2 to right; every other value, 0 included, maps to left.
Qt::Alignment horizontal_alignment(int alignment) {
  switch (alignment) {
    case 1:
      return Qt::AlignHCenter;
    case 2:
      return Qt::AlignRight;
    default:
      return Qt::AlignLeft;
  }
}

// One-pixel elements are the template's way of keeping a column without showing it.
bool shown(const IconboxElement& element) {
  // Both paint_card and hit() check this, so a hidden element neither draws nor takes presses.
  return element.rect.width() > 1 && element.rect.height() > 1;
}

// How far a line's ink reaches right of where it starts: italic glyphs lean past their advance.
qreal ink_extent(const QFontMetricsF& metrics, const QString& line) {
  // An upright line's reach is its advance; an italic line's tight bounding box may reach further
  // right.
  return std::max(metrics.horizontalAdvance(line), metrics.tightBoundingRect(line).right());
}

struct FittedLine {
  QString text;
  qreal extent = 0;  // its ink's reach, as ink_extent
};

// The line as it fits in `room` pixels: whole, or cut after a whole glyph and ended with "…".
FittedLine fit_line(const QFontMetricsF& metrics, const QString& line, qreal room) {
  // When the whole line fits, it is returned unchanged with its measured reach.
  const qreal whole = ink_extent(metrics, line);
  if (whole <= room) return {line, whole};
  qreal width = room;
  // elidedText measures by advance, so an italic cut may still overrun. Each attempt therefore
  // narrows the width by the overshoot, at least one pixel. For example, with room 100, a cut
  // whose ink reaches 103 leads to a retry at 97. After eight tries, or once the width reaches 0,
  // the line is returned empty and nothing is drawn.
  for (int attempt = 0; attempt < 8 && width > 0; ++attempt) {
    QString cut = metrics.elidedText(line, Qt::ElideRight, width);
    const qreal extent = ink_extent(metrics, cut);
    if (extent <= room) return {std::move(cut), extent};
    width -= std::max(extent - room, qreal(1));
  }
  return {};
}

struct PlacedLine {
  QPointF top_left;
  QString text;
  qreal width = 0;
  qreal height = 0;
  qreal ascent = 0;
};

// Lays a text element out inside its card. Word-wrapped text breaks at its own width and keeps
// to its own height; one-line text may run on to the card's right edge. Either way only whole
// lines that fit are kept, and a line cut short, or the last one kept when lines were left
// out, ends in "…", so no glyph is ever drawn in part.
std::vector<PlacedLine> place_text(const QString& text, const QFont& font, bool word_wrap,
                                   Qt::Alignment alignment, const QRect& area, const QRect& inner,
                                   QPaintDevice* device) {
  QString laid = text;
  // "\r\n" is replaced first, so it becomes one separator rather than two. QTextLayout breaks
  // lines at a Unicode line separator inside a single paragraph.
  laid.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
  laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
  QTextLayout layout(laid, font, device);
  QTextOption option(alignment | Qt::AlignTop);
  option.setWrapMode(word_wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  layout.setTextOption(option);
  // Word-wrapped text stops at its own rectangle's bottom, and one-line text at the card's inner
  // bottom. The +1 is needed because QRect::bottom() is the last pixel row, not one past it; the
  // same holds for right() below.
  const qreal bottom = (word_wrap ? area.bottom() : inner.bottom()) + 1.0;
  // This is the width any line may take, from the element's left edge to the card's inner right
  // edge; fit_line cuts lines that are longer.
  const qreal room = inner.right() + 1.0 - area.left();
  struct Span {
    int start, length;
    qreal y, height, ascent;
  };
  std::vector<Span> spans;
  bool left_out = false;
  qreal y = area.top();
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    // Without wrapping, each line gets a width far beyond any card, so QTextLayout breaks only at
    // the line separators.
    line.setLineWidth(word_wrap ? area.width() : std::numeric_limits<int>::max() / 4);
    // The first line is kept even when it is taller than the room. Any later line that would pass
    // the bottom stops the layout and marks the text as cut.
    if (!spans.empty() && y + line.height() > bottom) {
      left_out = true;
      break;
    }
    spans.push_back({line.textStart(), line.textLength(), y, line.height(), line.ascent()});
    y += line.height();
  }
  layout.endLayout();

  // The metrics are built for the painter's device, so the widths match what drawText produces
  // there.
  const QFontMetricsF metrics(font, device);
  std::vector<PlacedLine> placed;
  for (std::size_t k = 0; k < spans.size(); ++k) {
    const Span& span = spans[k];
    const bool last_kept = left_out && k + 1 == spans.size();
    // The last kept line takes all the remaining text, not only its own span. fit_line then cuts
    // it with an ellipsis where the hidden lines would start.
    QString line = last_kept ? laid.mid(span.start) : laid.mid(span.start, span.length);
    line.replace(QChar::LineSeparator, QLatin1Char(' '));
    while (!last_kept && line.endsWith(QLatin1Char(' '))) line.chop(1);
    FittedLine shown = fit_line(metrics, line, room);
    // When the remaining text fits whole even though lines were left out, "…" is still appended to
    // show the cut. If the ellipsis then overflows, fit_line shortens the line again.
    if (last_kept && shown.text == line) shown = fit_line(metrics, line + QChar(0x2026), room);
    const qreal width = shown.extent;
    qreal x = area.left();
    // Aligned within its own rectangle while it fits there; a longer line starts at its left.
    if (width <= area.width()) {
      // The flags are tested bitwise; left alignment adds nothing to x.
      if (alignment & Qt::AlignHCenter) x += (area.width() - width) / 2;
      if (alignment & Qt::AlignRight) x += area.width() - width;
    }
    // The line's height is kept for the backing behind text, and its ascent for the baseline.
    placed.push_back({QPointF(x, span.y), std::move(shown.text), width, span.height, span.ascent});
  }
  return placed;
}

}  // namespace

IconboxWidget::IconboxWidget(const ControlTemplate& tmpl, QWidget* parent, EventSink raise)
    : QWidget(parent),
      raise_(std::move(raise)),
      cell_width_(tmpl.cell_width),
      cell_height_(tmpl.cell_height),
      column_spacing_(tmpl.column_spacing),
      row_spacing_(tmpl.row_spacing),
      paged_(tmpl.paged) {
  // Mouse tracking lets mouseMoveEvent hover without a button held. WA_OpaquePaintEvent is allowed
  // because paintEvent fills the whole exposed area with list_background first.
  setGeometry(tmpl.left, tmpl.top, tmpl.width, tmpl.height);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFont(kit_default_font());
}

// ---- Items ----------------------------------------------------------------------------------

void IconboxWidget::clear() {
  items_.clear();
  // shrink_to_fit lets the deque give back its blocks after a long list is emptied. The cached
  // scalings are dropped too, because they belong to the old items.
  items_.shrink_to_fit();
  current_page_ = 1;
  scroll_ = 0;
  hovered_item_ = 0;
  pictures_.clear();
  update();
}

int IconboxWidget::append_item() {
  items_.emplace_back();
  const int item = item_count();
  redraw_item(item);  // nothing to draw unless it lands on the page in view
  return item;
}

bool IconboxWidget::set_text(int item, int column, const Text& text, bool no_redraw) {
  if (!valid_item(item) || !valid_column(column)) return false;
  // Item and column are checked above as 1-based, so the -1 indices never go below zero.
  items_[static_cast<std::size_t>(item) - 1].text[static_cast<std::size_t>(column) - 1] = text;
  // With no_redraw the text is stored but no repaint is queued. It appears at the next paint that
  // covers the card.
  if (!no_redraw) redraw_item(item);
  return true;
}

Text IconboxWidget::text(int item, int column) const {
  if (!valid_item(item) || !valid_column(column)) return {};
  return items_[static_cast<std::size_t>(item) - 1].text[static_cast<std::size_t>(column) - 1];
}

bool IconboxWidget::set_value(int item, int column, std::int64_t value) {
  if (!valid_item(item) || !valid_column(column)) return false;
  items_[static_cast<std::size_t>(item) - 1].value[static_cast<std::size_t>(column) - 1] = value;
  // A value may name a picture, so every set repaints the card.
  redraw_item(item);
  return true;
}

std::int64_t IconboxWidget::value(int item, int column) const {
  if (!valid_item(item) || !valid_column(column)) return 0;
  return items_[static_cast<std::size_t>(item) - 1].value[static_cast<std::size_t>(column) - 1];
}

std::unordered_set<std::int64_t> IconboxWidget::picture_handles() const {
  std::unordered_set<std::int64_t> handles;
  for (const Item& item : items_) {
    // Only column 1 counts, and only positive values, because handles are always above 0.
    if (item.value[0] > 0) handles.insert(item.value[0]);
  }
  return handles;
}

void IconboxWidget::insert_element(int number, int kind, QRect rect, bool word_wrap, int alignment,
                                   const Bytes& font, std::optional<std::uint32_t> colour) {
  IconboxElement element;
  element.number = number;
  element.kind = kind;
  element.rect = rect;
  element.word_wrap = word_wrap;
  element.alignment = alignment;
  // Bytes that font_from_value cannot read fall back to the kit's default font, and alpha stays
  // 255. A spec's alpha is clamped to 0 to 255 for QColor::setAlpha.
  if (const auto spec = font_from_value(font)) {
    element.font = qfont_from_spec(*spec);
    element.alpha = std::clamp(spec->alpha, 0, 255);
  } else {
    element.font = kit_default_font();
  }
  if (colour) element.colour = colour_from_colorref(*colour);
  elements_.push_back(std::move(element));
  // The whole widget is repainted because the template is shared by every card.
  update();
}

// ---- Layout and pages -------------------------------------------------------------------

IconboxLayout IconboxWidget::layout() const {
  // A cell that does not fit still gets a place, so a page always holds at least one item.
  const int cw = std::max(cell_width_, 1);
  const int ch = std::max(cell_height_, 1);
  const int cs = std::max(column_spacing_, 0);
  const int rs = std::max(row_spacing_, 0);
  IconboxLayout l;
  // Adding one spacing to the width counts n cells and n-1 gaps. For example, width 500, cell 150
  // and spacing 10 give (500+10)/160 = 3 columns. The block is then 3*150+2*10 = 470 wide, so left
  // = (500-470)/2 = 15.
  l.columns = std::max(1, (width() + cs) / (cw + cs));
  l.rows = std::max(1, (height() + rs) / (ch + rs));
  l.left = std::max(0, (width() - (l.columns * cw + (l.columns - 1) * cs)) / 2);
  l.top = std::max(0, (height() - (l.rows * ch + (l.rows - 1) * rs)) / 2);
  return l;
}

int IconboxWidget::page_count() const {
  if (!paged_) return 1;
  const int per_page = layout().per_page();
  // The division rounds up: 25 items at 12 per page give 3 pages. An empty list still has 1 page,
  // and an unpaged list always reports 1.
  return std::max(1, (item_count() + per_page - 1) / per_page);
}

// The stored page is clamped on reading, so it stays in range after fewer pages fit.
int IconboxWidget::current_page() const { return std::min(current_page_, page_count()); }

bool IconboxWidget::set_current_page(int page) {
  if (page < 1 || page > page_count()) return false;
  current_page_ = page;
  // The item under the pointer changes with the page; the next mouse move sets it again.
  hovered_item_ = 0;
  update();
  return true;
}

void IconboxWidget::set_cell_size(int width, int height) {
  cell_width_ = width;
  cell_height_ = height;
  relayout();
}

void IconboxWidget::set_spacing(int column_spacing, int row_spacing) {
  column_spacing_ = column_spacing;
  row_spacing_ = row_spacing;
  relayout();
}

void IconboxWidget::set_paged(bool paged) {
  paged_ = paged;
  relayout();
}

void IconboxWidget::set_list_geometry(const QRect& rect) {
  setGeometry(rect);
  relayout();  // at once: a hidden widget gets its resize event only when shown
}

void IconboxWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

void IconboxWidget::relayout() {
  current_page_ = current_page();  // fewer pages may fit now
  // More room or fewer items lower max_scroll, so the scroll is pulled back into range.
  scroll_ = std::clamp(scroll_, 0, max_scroll());
  hovered_item_ = 0;
  pictures_.clear();  // picture elements keep their sizes, but cells may change under them
  update();
}

std::pair<int, int> IconboxWidget::items_in_view() const {
  const IconboxLayout l = layout();
  const int n = item_count();
  if (paged_) {
    // A page's slice of the items: page 3 at 12 per page starts at index 24 and holds up to 12
    // items.
    const int first = (current_page() - 1) * l.per_page();
    return {first, std::clamp(n - first, 0, l.per_page())};
  }
  // Unpaged, the rows shown are those whose band lies between scroll_ and scroll_+height after the
  // top margin. The +1 on last_row covers a row that is only partly visible.
  const int pitch = std::max(cell_height_, 1) + std::max(row_spacing_, 0);
  const int first_row = std::max(0, (scroll_ - l.top) / pitch);
  const int last_row = std::max(0, (scroll_ + height() - l.top) / pitch);
  const int first = std::min(n, first_row * l.columns);
  const int end = std::min(n, (last_row + 1) * l.columns);
  return {first, end - first};
}

QPoint IconboxWidget::card_origin(int index) const {
  const IconboxLayout l = layout();
  // Paged, the index is folded into a place on the current page. Unpaged, the whole list is one
  // tall grid shifted up by scroll_. For example, with 3 columns and a pitch of 160 by 210, slot 4
  // lies in column 1, row 1, at left+160, top+210.
  const int slot = paged_ ? index % l.per_page() : index;
  const int pitch_x = std::max(cell_width_, 1) + std::max(column_spacing_, 0);
  const int pitch_y = std::max(cell_height_, 1) + std::max(row_spacing_, 0);
  return {l.left + (slot % l.columns) * pitch_x,
          l.top + (slot / l.columns) * pitch_y - (paged_ ? 0 : scroll_)};
}

QRect IconboxWidget::card_rect(int item) const {
  if (!valid_item(item)) return {};
  const auto [first, count] = items_in_view();
  const int index = item - 1;
  // Items out of view get an empty rectangle, which redraw_item and hit() treat as nothing to do.
  if (index < first || index >= first + count) return {};
  return {card_origin(index), QSize(std::max(cell_width_, 1), std::max(cell_height_, 1))};
}

int IconboxWidget::max_scroll() const {
  if (paged_) return 0;
  const IconboxLayout l = layout();
  const int rows = (item_count() + l.columns - 1) / l.columns;
  const int pitch = std::max(cell_height_, 1) + std::max(row_spacing_, 0);
  // This is the full height, both margins plus every row's pitch less the last row's spacing,
  // minus the widget's height. For example, 10 rows at pitch 210 with spacing 10, top 0 and height
  // 600 give 2100-10-600 = 1490.
  return std::max(0, 2 * l.top + rows * pitch - std::max(row_spacing_, 0) - height());
}

void IconboxWidget::redraw_item(int item) {
  const QRect card = card_rect(item);
  if (!card.isEmpty()) {
    // The area is grown by shadow_reach because the backdrop's shadow and hover border paint
    // outside the cell.
    update(card.adjusted(-shadow_reach, -shadow_reach, shadow_reach, shadow_reach));
  }
}

std::pair<int, int> IconboxWidget::hit(QPoint point) const {
  const auto [first, count] = items_in_view();
  // Only the cards in view are tested, so the cost does not grow with the list.
  for (int index = first; index < first + count; ++index) {
    const QRect card = card_rect(index + 1);
    if (!card.contains(point)) continue;
    const QPoint local = point - card.topLeft();
    // The element drawn last lies on top.
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
      // The element's number, which is its column, is reported, not its place in the template.
      if (shown(*it) && it->rect.contains(local)) return {index + 1, it->number};
    }
    return {index + 1, 0};
  }
  return {0, 0};
}

// ---- Painting -----------------------------------------------------------------------------

const QPixmap* IconboxWidget::scaled_picture(std::int64_t handle, QSize size) {
  auto source = image_for_handle(handle);
  // A handle that names nothing, or an empty element size, drops its cached scaling and draws
  // nothing.
  if (!source || source->isNull() || size.isEmpty()) {
    pictures_.erase(handle);
    return nullptr;
  }
  ScaledPicture& cached = pictures_[handle];
  // The picture is rescaled only when the handle now names another image (compared by pointer) or
  // the size changed. It is scaled in device pixels, so high-DPI screens get full detail.
  if (cached.source != source || cached.size != size) {
    const qreal ratio = devicePixelRatioF();
    const QImage scaled =
        source->scaled(size * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Rounded once here, so a paint only blits.
    QImage rounded(scaled.size(), QImage::Format_ARGB32_Premultiplied);
    rounded.fill(Qt::transparent);
    {
      QPainter p(&rounded);
      p.setRenderHint(QPainter::Antialiasing);
      QPainterPath path;
      path.addRoundedRect(QRectF(rounded.rect()), picture_radius * ratio, picture_radius * ratio);
      p.setClipPath(path);
      p.drawImage(0, 0, scaled);
    }
    cached.pixmap = QPixmap::fromImage(std::move(rounded));
    // With the ratio set, drawPixmap places the pixmap at its device-independent size,
    // area.size().
    cached.pixmap.setDevicePixelRatio(ratio);
    cached.source = std::move(source);
    cached.size = size;
  }
  return &cached.pixmap;
}

void IconboxWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), list_background);
  const auto [first, count] = items_in_view();

  // Scaled pictures are kept for the cards in view only.
  if (pictures_.size() > static_cast<std::size_t>(count) * 2 + 8) {
    std::unordered_set<std::int64_t> in_view;
    for (int index = first; index < first + count; ++index) {
      in_view.insert(items_[static_cast<std::size_t>(index)].value[0]);
    }
    std::erase_if(pictures_, [&](const auto& entry) { return !in_view.contains(entry.first); });
  }

  for (int index = first; index < first + count; ++index) {
    const QRect card = card_rect(index + 1);
    const QRect reach = card.adjusted(-shadow_reach, -shadow_reach, shadow_reach, shadow_reach);
    // Cards whose shadow misses the repainted region are skipped, so redraw_item repaints just one
    // card.
    if (!event->region().intersects(reach)) continue;
    paint_card(painter, items_[static_cast<std::size_t>(index)], card, hovered_item_ == index + 1);
  }
}

const QPixmap& IconboxWidget::card_backdrop(QSize size, bool hovered) {
  // There is one cached pixmap per state, plain and hovered, shared by every card. It is rebuilt
  // only when the card size or the pixel ratio changes, and it is shadow_reach larger on each
  // side.
  QPixmap& backdrop = backdrops_[hovered ? 1 : 0];
  const qreal ratio = devicePixelRatioF();
  const QSize full = size + QSize(2 * shadow_reach, 2 * shadow_reach);
  if (backdrop.deviceIndependentSize().toSize() == full && backdrop.devicePixelRatio() == ratio) {
    return backdrop;
  }
  QImage image(full * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The face is inset half a pixel so the one-pixel border falls on whole pixels rather than
  // across two.
  const QRectF face =
      QRectF(QPointF(shadow_reach, shadow_reach), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5);
  // A soft shadow of a few widening translucent layers, heavier below; cheaper than a blur.
  p.setPen(Qt::NoPen);
  const int layers = hovered ? 4 : 3;
  // Overlapping layers of the same translucent black darken toward the card. Layer k spreads 0.6k
  // sideways, 0.3k up and 0.9k down, so the shadow sits low. At hovered k = 4 it reaches 3.6 down,
  // inside shadow_reach.
  for (int k = layers; k >= 1; --k) {
    p.setBrush(QColor(0, 0, 0, hovered ? 10 : 7));
    p.drawRoundedRect(face.adjusted(-k * 0.6, -k * 0.3, k * 0.6, k * 0.9), card_radius + k * 0.6,
                      card_radius + k * 0.6);
  }
  p.setBrush(card_face);
  p.setPen(QPen(hovered ? card_hover_border : card_border, 1));
  p.drawRoundedRect(face, card_radius, card_radius);
  p.end();
  backdrop = QPixmap::fromImage(std::move(image));
  return backdrop;
}

void IconboxWidget::paint_card(QPainter& painter, const Item& item, const QRect& card,
                               bool hovered) {
  // The card's face and shadow are the same for every card: drawn once, then blitted.
  painter.drawPixmap(card.topLeft() - QPoint(shadow_reach, shadow_reach),
                     card_backdrop(card.size(), hovered));
  // Elements are painted in template order, so later ones lie on top, which hit() matches by
  // searching from the end.
  for (const IconboxElement& element : elements_) {
    if (shown(element)) paint_element(painter, element, item, card);
  }
}

void IconboxWidget::paint_element(QPainter& painter, const IconboxElement& element,
                                  const Item& item, const QRect& card) {
  const QRect area = element.rect.translated(card.topLeft());
  // The card less its one-pixel border.
  const QRect inner = card.adjusted(1, 1, -1, -1);
  // A text may use the rest of its card; pictures and buttons stay inside their own rectangle.
  const QRect clip = element.kind == element_text ? inner : area & inner;
  // Nothing is drawn for an element lying wholly outside the card.
  if (clip.isEmpty() || !inner.intersects(area)) return;
  const bool has_column = valid_column(element.number);
  const auto column = static_cast<std::size_t>(element.number) - 1;
  // Item text is converted with utf8_from_gbk on every paint; picture elements take no text.
  const QString text = has_column && element.kind != element_picture
                           ? QString::fromStdString(utf8_from_gbk(item.text[column]))
                           : QString();
  painter.save();
  // Whatever an element draws stays inside its clip, and so inside the card's inner rectangle.
  painter.setClipRect(clip);
  switch (element.kind) {
    case element_picture: {
      if (!has_column) break;
      // The column's value is read as an image handle, and the picture is stretched to the
      // element's rectangle without keeping its aspect ratio.
      if (const QPixmap* picture = scaled_picture(item.value[column], area.size())) {
        painter.drawPixmap(area.topLeft(), *picture);
      }
      break;
    }
    case element_button: {
      // Only the look of an enabled, raised push button is drawn; a press on it is reported
      // through hit() like any other element.
      QStyleOptionButton option;
      option.initFrom(this);
      option.rect = area;
      option.text = text;
      option.state = QStyle::State_Enabled | QStyle::State_Raised;
      option.fontMetrics = QFontMetrics(element.font);
      painter.setFont(element.font);
      style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
      break;
    }
    default: {
      if (text.isEmpty()) break;
      const std::vector<PlacedLine> lines =
          place_text(text, element.font, element.word_wrap, horizontal_alignment(element.alignment),
                     area, inner, painter.device());
      if (lines.empty()) break;
      QColor colour = element.colour.value_or(default_text);
      // The element's alpha replaces any alpha the colour had.
      colour.setAlpha(element.alpha);
      painter.setFont(element.font);
      // Text over a picture gets a light backing so that it stays readable on any photo.
      const bool over_picture = std::any_of(elements_.begin(), elements_.end(), [&](auto& e) {
        // Both rectangles are template rectangles, relative to the cell. A picture counts only
        // when its column holds a positive value.
        return e.kind == element_picture && shown(e) && e.rect.intersects(element.rect) &&
               valid_column(e.number) && item.value[static_cast<std::size_t>(e.number) - 1] > 0;
      });
      if (over_picture) {
        // The backing spans every placed line, widened by 3 pixels sideways and 1 pixel up and
        // down, and is clipped to the card's inner rectangle.
        QRectF bounds;
        for (const PlacedLine& line : lines) {
          bounds |= QRectF(line.top_left, QSizeF(line.width, line.height));
        }
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 215));
        painter.drawRoundedRect(bounds.adjusted(-3, -1, 3, 1) & QRectF(inner), 3, 3);
      }
      painter.setPen(colour);
      for (const PlacedLine& line : lines) {
        // drawText takes a baseline point, so each line's ascent is added to its top.
        painter.drawText(line.top_left + QPointF(0, line.ascent), line.text);
      }
      break;
    }
  }
  painter.restore();
}

// ---- Pointer ------------------------------------------------------------------------------

void IconboxWidget::mousePressEvent(QMouseEvent* event) {
  // Presses other than the left button go to QWidget, which passes them on.
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  const auto [item, element] = hit(event->position().toPoint());
  // A press on empty space between or around cards raises no event.
  if (item == 0) return;
  // The handler may refill or even destroy the list: nothing of ours is touched after it.
  if (raise_) raise_(EventKind::item_clicked, item, element);
}

void IconboxWidget::mouseMoveEvent(QMouseEvent* event) {
  const int item = hit(event->position().toPoint()).first;
  if (item == hovered_item_) return;
  // Both the old and the new card are repainted, so the hover ring moves. redraw_item(0) does
  // nothing because 0 is not a valid item.
  redraw_item(hovered_item_);
  hovered_item_ = item;
  redraw_item(hovered_item_);
  if (item != 0) {
    setCursor(Qt::PointingHandCursor);
  } else {
    unsetCursor();
  }
}

void IconboxWidget::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  // The card last hovered is repainted without its ring.
  redraw_item(hovered_item_);
  hovered_item_ = 0;
  unsetCursor();
}

void IconboxWidget::wheelEvent(QWheelEvent* event) {
  if (paged_) {
    QWidget::wheelEvent(event);
    return;
  }
  // An angle delta of 120, a common wheel notch, scrolls 60 pixels. A positive delta moves toward
  // the top, and the result is clamped to 0 to max_scroll.
  const int scrolled = std::clamp(scroll_ - event->angleDelta().y() / 2, 0, max_scroll());
  if (scrolled != scroll_) {
    scroll_ = scrolled;
    hovered_item_ = 0;
    update();
  }
}

// ---- The run time's view --------------------------------------------------------------------

IconboxControl::IconboxControl(const ControlTemplate& tmpl, QWidget* parent, EventSink raise)
    : list_(new IconboxWidget(tmpl, parent, std::move(raise))) {}

// A list in a window goes with the window's widgets; one without a parent is ours to delete.
IconboxControl::~IconboxControl() {
  // QPointer reads null once the widget is gone, so a list already destroyed with its window is
  // not deleted again.
  IconboxWidget* const list = list_.data();
  if (list != nullptr && list->parentWidget() == nullptr) delete list;
}

bool IconboxControl::get_property(Prop prop, PropertyValue& value) {
  const IconboxWidget* list = list_.data();
  if (list == nullptr) return false;
  switch (prop) {
    case Prop::cell_width:
      value = list->cell_width();
      return true;
    case Prop::cell_height:
      value = list->cell_height();
      return true;
    case Prop::column_spacing:
      value = list->column_spacing();
      return true;
    case Prop::row_spacing:
      value = list->row_spacing();
      return true;
    case Prop::paged:
      // The paged setting is reported as the int 1 or 0.
      value = list->paged() ? 1 : 0;
      return true;
    default:
      return false;  // place and size: the run time reads them from the widget
  }
}

bool IconboxControl::set_property(Prop prop, const PropertyValue& value) {
  IconboxWidget* const found = list_.data();
  if (found == nullptr) return false;
  // For a value that does not hold an int, v is null.
  const int* v = std::get_if<int>(&value);
  switch (prop) {
    case Prop::left:
    case Prop::top:
    case Prop::width:
    case Prop::height:
    case Prop::cell_width:
    case Prop::cell_height:
    case Prop::column_spacing:
    case Prop::row_spacing:
    case Prop::paged:
      break;
    default:
      return false;
  }
  if (v == nullptr) return true;  // a value of another type changes nothing
  IconboxWidget& list = *found;
  QRect place = list.geometry();
  switch (prop) {
    case Prop::left:
      place.moveLeft(*v);
      list.set_list_geometry(place);
      break;
    case Prop::top:
      place.moveTop(*v);
      list.set_list_geometry(place);
      break;
    case Prop::width:
      // Negative sizes become 0; left and top may be negative.
      place.setWidth(std::max(*v, 0));
      list.set_list_geometry(place);
      break;
    case Prop::height:
      place.setHeight(std::max(*v, 0));
      list.set_list_geometry(place);
      break;
    case Prop::cell_width:
      // Cell size and spacing are stored as given, negatives included. layout() clamps them when
      // it uses them: cells to at least 1, spacing to at least 0.
      list.set_cell_size(*v, list.cell_height());
      break;
    case Prop::cell_height:
      list.set_cell_size(list.cell_width(), *v);
      break;
    case Prop::column_spacing:
      list.set_spacing(*v, list.row_spacing());
      break;
    case Prop::row_spacing:
      list.set_spacing(list.column_spacing(), *v);
      break;
    // Only Prop::paged reaches here; any nonzero int turns paging on.
    default:
      list.set_paged(*v != 0);
      break;
  }
  return true;
}
