// PictureEx: a picture, an animation of frames, or a look the kit draws itself ("green_bar").
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "kit/controls.h"

namespace {

QPixmap decode(const Bytes& bytes) {
  QImage image;
  if (!bytes.empty()) image.loadFromData(bytes.data(), static_cast<int>(bytes.size()));
  return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

class PictureWidget : public QWidget {
 public:
  PictureWidget(const ControlTemplate& tmpl, QWidget* parent, EventSink raise)
      : QWidget(parent),
        raise_(std::move(raise)),
        skin_(QString::fromStdString(tmpl.skin)),
        opacity_(std::clamp(tmpl.opacity, 0, 255)) {
    setGeometry(tmpl.left, tmpl.top, tmpl.width, tmpl.height);
    setMouseTracking(true);
    // An animation's frames are decoded as they first come up, so that a window with a long
    // animation opens at once.
    encoded_ = tmpl.frames.empty() ? std::vector<Bytes>{tmpl.picture} : tmpl.frames;
    frames_.resize(encoded_.size());
    next_frame(0);
    mark_opaque();
    if (encoded_.size() > 1) {
      auto* animation = new QTimer(this);
      connect(animation, &QTimer::timeout, this, [this] {
        next_frame((frame_ + 1) % encoded_.size());
        mark_opaque();
        update();
      });
      animation->start(tmpl.frame_ms > 0 ? tmpl.frame_ms : 100);
    }
  }

  int opacity() const { return opacity_; }
  void set_opacity(int opacity) {
    opacity_ = std::clamp(opacity, 0, 255);
    mark_opaque();
    update();
  }
  std::size_t frame() const { return frame_; }

 protected:
  void paintEvent(QPaintEvent* event) override {
    (void)event;
    if (opacity_ == 0) return;
    QPainter painter(this);
    painter.setOpacity(opacity_ / 255.0);
    if (skin_ == QLatin1String("green_bar")) {
      paint_green_bar(painter);
      return;
    }
    // Pictures are drawn as they are, from the top-left corner: the templates size the
    // controls for them.
    if (frame_ < frames_.size() && !frames_[frame_].isNull()) {
      painter.drawPixmap(0, 0, frames_[frame_]);
    }
  }

  void enterEvent(QEnterEvent* event) override {
    const QPoint at = event->position().toPoint();
    raise_(EventKind::mouse_entered, at.x(), at.y());
  }

  void leaveEvent(QEvent* event) override {
    (void)event;
    const QPoint at = mapFromGlobal(QCursor::pos());
    raise_(EventKind::mouse_left, at.x(), at.y());
  }

  void resizeEvent(QResizeEvent* event) override {
    mark_opaque();
    QWidget::resizeEvent(event);
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    const QPoint at = event->position().toPoint();
    raise_(EventKind::mouse_moved, at.x(), at.y());
    // The window still sees it, for dragging by the title area.
    event->ignore();
  }

 private:
  // Shows the first frame from `from` on that is a picture, decoding as it goes; a frame that
  // is no picture is passed over, as if it were not there.
  void next_frame(std::size_t from) {
    for (std::size_t k = 0; k < encoded_.size(); ++k) {
      const std::size_t i = (from + k) % encoded_.size();
      if (frames_[i].isNull() && !encoded_[i].empty()) {
        frames_[i] = decode(encoded_[i]);
        if (frames_[i].isNull()) encoded_[i].clear();
      }
      if (!frames_[i].isNull()) {
        frame_ = i;
        return;
      }
    }
  }

  // A picture that covers the control with no see-through pixel hides what lies beneath, which
  // then need not be painted: the strip's label scrolls over such a picture and repaints a
  // hundred times a second.
  void mark_opaque() {
    bool opaque = opacity_ == 255 && skin_.isEmpty() && frame_ < frames_.size();
    if (opaque) {
      const QPixmap& shown = frames_[frame_];
      const QSizeF covered = shown.deviceIndependentSize();
      opaque = !shown.isNull() && !shown.hasAlphaChannel() && covered.width() >= width() &&
               covered.height() >= height();
    }
    setAttribute(Qt::WA_OpaquePaintEvent, opaque);
  }

  void paint_green_bar(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bar = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(bar.topLeft(), bar.bottomLeft());
    fill.setColorAt(0.0, kit_look::green().lighter(112));
    fill.setColorAt(1.0, kit_look::green());
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const qreal radius = std::min(bar.height(), bar.width()) / 2.0;
    painter.drawRoundedRect(bar, radius, radius);
  }

  EventSink raise_;
  QString skin_;
  int opacity_;
  std::vector<Bytes> encoded_;   // emptied once found to be no picture
  std::vector<QPixmap> frames_;  // null until decoded
  std::size_t frame_ = 0;
};

class PictureControl : public Control {
 public:
  explicit PictureControl(PictureWidget* picture) : picture_(picture) {}
  QWidget* widget() override { return picture_; }

  bool get_property(Prop prop, PropertyValue& value) override {
    PictureWidget* picture = picture_.data();
    if (prop != Prop::opacity || picture == nullptr) return false;
    value = picture->opacity();
    return true;
  }

  bool set_property(Prop prop, const PropertyValue& value) override {
    PictureWidget* picture = picture_.data();
    if (prop != Prop::opacity || picture == nullptr) return false;
    if (const int* opacity = std::get_if<int>(&value)) picture->set_opacity(*opacity);
    return true;
  }

 private:
  QPointer<PictureWidget> picture_;
};

}  // namespace

std::unique_ptr<Control> make_picture(const ControlTemplate& tmpl, QWidget* parent,
                                      EventSink raise) {
  return std::make_unique<PictureControl>(new PictureWidget(tmpl, parent, std::move(raise)));
}
