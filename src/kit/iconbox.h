// The paged product list (IconboxEx): a widget that lays out item cards page by page from a
// shared cell template, its Control for the run time, and the process-wide registry of image
// handles that the image group hands out and the list draws.
#pragma once

#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kit/kit.h"
#include "runtime/control.h"

class QImage;

// ---- Image handles ------------------------------------------------------------------------

// Handles are unique for the life of the process and always above 0. Any thread.
std::int64_t register_image(std::shared_ptr<const QImage> image);
void release_image(std::int64_t handle);
// The picture a handle names, or null when it names none (never issued, or released).
std::shared_ptr<const QImage> image_for_handle(std::int64_t handle);

// Releases the group's pictures whose handles are not in `keep`; numbers are never reused.
void release_pictures_except(GroupphotoEx& group, const std::unordered_set<std::int64_t>& keep);

// ---- The list -----------------------------------------------------------------------------

// One element of the cell template that every card is drawn from.
struct IconboxElement {
  int number = 0;  // the column it shows
  int kind = element_text;
  QRect rect;  // relative to the cell
  bool word_wrap = false;
  int alignment = 0;  // GDI+ string alignment: 0 near, 1 centre, 2 far
  QFont font;
  int alpha = 255;  // the font's opacity
  std::optional<QColor> colour;
};

// Where the cards of one page go, for the list's size and cell settings now.
struct IconboxLayout {
  int columns = 1;
  int rows = 1;
  int left = 0;  // the block's offset inside the list
  int top = 0;
  int per_page() const { return columns * rows; }
};

class IconboxWidget : public QWidget {
 public:
  IconboxWidget(const ControlTemplate& tmpl, QWidget* parent, EventSink raise);

  // Items are numbered from 1; columns 1 to IconboxEx_columns.
  void clear();
  int append_item();  // the new item's number
  bool set_text(int item, int column, const Text& text, bool no_redraw);
  Text text(int item, int column) const;
  bool set_value(int item, int column, std::int64_t value);
  std::int64_t value(int item, int column) const;
  int item_count() const { return static_cast<int>(items_.size()); }
  int page_count() const;
  int current_page() const;
  bool set_current_page(int page);
  int items_per_page() const { return layout().per_page(); }
  void insert_element(int number, int kind, QRect rect, bool word_wrap, int alignment,
                      const Bytes& font, std::optional<std::uint32_t> colour);
  int element_count() const { return static_cast<int>(elements_.size()); }
  // Every column-1 value that names a picture.
  std::unordered_set<std::int64_t> picture_handles() const;

  int cell_width() const { return cell_width_; }
  int cell_height() const { return cell_height_; }
  int column_spacing() const { return column_spacing_; }
  int row_spacing() const { return row_spacing_; }
  bool paged() const { return paged_; }
  void set_cell_size(int width, int height);
  void set_spacing(int column_spacing, int row_spacing);
  void set_paged(bool paged);
  void set_list_geometry(const QRect& rect);

  IconboxLayout layout() const;
  // The card of a 1-based item within the list, or an empty rectangle when it is not in view.
  QRect card_rect(int item) const;
  // The 1-based item under a point of the list (0 over empty space) and its element (or 0).
  std::pair<int, int> hit(QPoint point) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  struct Item {
    std::array<Text, IconboxEx_columns> text;
    std::array<std::int64_t, IconboxEx_columns> value{};
  };
  // A picture scaled once for the element it is drawn in.
  struct ScaledPicture {
    std::shared_ptr<const QImage> source;
    QSize size;
    QPixmap pixmap;
  };

  static bool valid_column(int column) { return column >= 1 && column <= IconboxEx_columns; }
  bool valid_item(int item) const { return item >= 1 && item <= item_count(); }
  // The first item (0-based) in view and how many are.
  std::pair<int, int> items_in_view() const;
  QPoint card_origin(int slot) const;  // slot: 0-based place in the view
  void relayout();
  void redraw_item(int item);
  void paint_card(QPainter& painter, const Item& item, const QRect& card, bool hovered);
  void paint_element(QPainter& painter, const IconboxElement& element, const Item& item,
                     const QRect& card);
  const QPixmap* scaled_picture(std::int64_t handle, QSize size);
  const QPixmap& card_backdrop(QSize size, bool hovered);
  int max_scroll() const;

  EventSink raise_;
  std::deque<Item> items_;  // appends never move the items already there
  std::vector<IconboxElement> elements_;
  int cell_width_ = 0;
  int cell_height_ = 0;
  int column_spacing_ = 0;
  int row_spacing_ = 0;
  bool paged_ = true;
  int current_page_ = 1;
  int scroll_ = 0;        // pixels scrolled when not paged
  int hovered_item_ = 0;  // 1-based, 0 for none
  std::unordered_map<std::int64_t, ScaledPicture> pictures_;
  std::array<QPixmap, 2> backdrops_;  // plain and hovered
};

// The run time's view of a list.
class IconboxControl : public Control {
 public:
  IconboxControl(const ControlTemplate& tmpl, QWidget* parent, EventSink raise);
  ~IconboxControl() override;
  IconboxControl(const IconboxControl&) = delete;
  IconboxControl& operator=(const IconboxControl&) = delete;
  QWidget* widget() override { return list_; }
  IconboxWidget* list() { return list_; }
  bool get_property(Prop prop, PropertyValue& value) override;
  bool set_property(Prop prop, const PropertyValue& value) override;

 private:
  QPointer<IconboxWidget> list_;
};

// Registers the factory of ControlKind::IconboxEx with the run time.
void register_iconbox_control();
