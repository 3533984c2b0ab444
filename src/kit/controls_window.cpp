// WindowEx: the skin that paints a window's ground, frame and title, and lets a frameless
// window be dragged by its title area.
#include <QEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "kit/controls.h"
#include "kit/fonts.h"

namespace {

// Child widget laid over the whole window. It paints the window's ground and title, and it watches
// the window's own events so that it can follow resizes and drag a frameless window.
class WindowSkin : public QWidget {
 public:
  WindowSkin(QWidget* window, QString title, QFont title_font, bool frameless)
      : QWidget(window),
        window_(window),
        title_(std::move(title)),
        title_font_(std::move(title_font)),
        frameless_(frameless) {
    setGeometry(window->rect());
    // The filter sees the window's events before the window does. Returning true from it consumes
    // an event.
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_) return false;
    switch (event->type()) {
      case QEvent::Resize:
        // Without this, the skin would keep its first size and leave the rest of a resized window
        // unpainted.
        setGeometry(window_->rect());
        return false;
      case QEvent::MouseButtonPress:
        return press(static_cast<QMouseEvent*>(event));
      case QEvent::MouseMove:
        // Moves and releases are only taken while the manual drag below is active; otherwise they
        // pass through untouched.
        if (!dragging_) return false;
        // The new top-left is the cursor minus the grab offset. With a grab of (100,20) and the
        // cursor at (500,300), the window goes to (400,280).
        window_->move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - grab_);
        return true;
      case QEvent::MouseButtonRelease:
        if (!dragging_) return false;
        dragging_ = false;
        return true;
      default:
        return false;
    }
  }

  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF all = rect();
    // A framed window has a title bar from the system, so the skin only fills the ground.
    if (!frameless_) {
      painter.fillRect(all, kit_look::ground());
      return;
    }
    if (title_.isEmpty()) {
      paint_plain(painter, all);
    } else {
      paint_titled(painter, all, event->rect());
    }
  }

 private:
  bool press(QMouseEvent* event) {
    // Presses that no control took arrive here; those in the title area move the window.
    if (!frameless_ || event->button() != Qt::LeftButton ||
        event->position().y() >= kit_look::title_height) {
      return false;
    }
    // The window system's own move is tried first. Only if it is refused does the skin track the
    // mouse itself.
    if (QWindow* handle = window_->windowHandle(); handle != nullptr && handle->startSystemMove()) {
      return true;
    }
    dragging_ = true;
    // The offset is measured from frameGeometry because move() places the frame, so the two stay
    // consistent.
    grab_ = event->globalPosition().toPoint() - window_->frameGeometry().topLeft();
    return true;
  }

  void paint_titled(QPainter& painter, const QRectF& all, const QRect& exposed) {
    painter.fillRect(all, kit_look::ground());
    // The band is 39 px tall, one less than title_height. The dark line drawn below it fills the
    // title area's last row.
    const QRectF band(0, 0, all.width(), kit_look::title_height - 1);
    QLinearGradient warm(band.topLeft(), band.topRight());
    warm.setColorAt(0.0, kit_look::accent());
    warm.setColorAt(1.0, kit_look::accent_light());
    painter.fillRect(band, warm);
    // A soft sheen across the upper half keeps the band from looking flat.
    QLinearGradient sheen(band.topLeft(), band.bottomLeft());
    sheen.setColorAt(0.0, QColor(255, 255, 255, 38));
    sheen.setColorAt(0.5, QColor(255, 255, 255, 0));
    painter.fillRect(band, sheen);
    painter.fillRect(QRectF(0, band.bottom(), all.width(), 1), kit_look::accent_dark());

    // Shaping the title costs more than the rest of the skin, and the repaints that reach the
    // skin every second (the page buttons and their label) lie below the band.
    if (exposed.top() <= kit_look::title_height) {
      painter.setFont(title_font_);
      painter.setPen(QColor(0, 0, 0, 45));
      const QRectF text_area(8, 0, all.width() - 16, band.height());
      // A translucent black copy shifted one pixel down serves as a shadow under the white title.
      painter.drawText(text_area.translated(0, 1), Qt::AlignLeft | Qt::AlignVCenter, title_);
      painter.setPen(Qt::white);
      painter.drawText(text_area, Qt::AlignLeft | Qt::AlignVCenter, title_);
    }

    // Antialiasing is turned off so the one-pixel border stays crisp. The -1 adjust keeps it
    // inside the widget.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QColor(0, 0, 0, 40));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(all.adjusted(0, 0, -1, -1));
  }

  void paint_plain(QPainter& painter, const QRectF& all) {
    painter.fillRect(all, kit_look::cream());
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(kit_look::accent());
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(all.adjusted(0, 0, -1, -1));
  }

  QWidget* window_;
  QString title_;
  QFont title_font_;
  bool frameless_;
  bool dragging_ = false;
  QPoint grab_;
};

class WindowSkinControl : public Control {
 public:
  explicit WindowSkinControl(WindowSkin* skin) : skin_(skin) {}
  QWidget* widget() override { return skin_; }

 private:
  QPointer<WindowSkin> skin_;
};

}  // namespace

std::unique_ptr<Control> make_window_skin(const ControlTemplate& tmpl, QWidget* parent,
                                          EventSink raise) {
  (void)tmpl;
  (void)raise;
  // The control template and sink are unused; everything comes from the window's template. Without
  // one, the window counts as frameless with an empty title and is painted plain.
  QString title;
  QFont title_font = kit_default_font();
  bool frameless = true;
  if (const WindowTemplate* window = template_of_window(parent)) {
    frameless = window->frameless;
    title = QString::fromStdString(utf8_from_gbk(window->skin_title));
    if (window->skin_title_font) title_font = qfont_from_spec(*window->skin_title_font);
  }
  return std::make_unique<WindowSkinControl>(new WindowSkin(parent, title, title_font, frameless));
}
