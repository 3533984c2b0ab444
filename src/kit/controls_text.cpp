// LabelEx and EditboxEx: texts shown and typed. Both keep GBK at their edges and Unicode inside.
#include <QFontMetrics>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTextLayout>
#include <QWidget>
#include <algorithm>
#include <memory>

#include "kit/controls.h"
#include "kit/fonts.h"

namespace {

QString from_gbk(const Text& text) { return QString::fromStdString(utf8_from_gbk(text)); }
Text to_gbk(const QString& text) { return gbk(text.toStdString()); }

// Labels this big carry a headline figure (the loading percentage) and take the accent.
constexpr int headline_pixels = 24;
// A line width no caption reaches, so that a one-line caption is never wrapped.
constexpr qreal never_wraps = 0x01000000;

class LabelWidget : public QWidget {
 public:
  LabelWidget(const ControlTemplate& tmpl, QWidget* parent, EventSink raise)
      : QWidget(parent), raise_(std::move(raise)) {
    setGeometry(tmpl.left, tmpl.top, tmpl.width, tmpl.height);
    setFont(kit_look::font_of(tmpl));
    set_caption(tmpl.caption);
  }

  const Text& caption() const { return caption_; }
  void set_caption(const Text& caption) {
    caption_ = caption;
    shown_ = from_gbk(caption);
    shown_.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // An empty label lets presses through to what lies under it (the search hint, once
    // cleared, must not keep the box beneath it from being clicked).
    setAttribute(Qt::WA_TransparentForMouseEvents, shown_.isEmpty());
    one_plain_line_ =
        std::none_of(shown_.begin(), shown_.end(), [](QChar c) { return c.unicode() < u' '; });
    forget_line();
    update();
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    (void)event;
    if (shown_.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const bool headline = font().pixelSize() >= headline_pixels;
    painter.setPen(headline ? kit_look::accent() : kit_look::ink());
    painter.setFont(font());
    if (!one_plain_line_) {
      // Several lines, or tabs and carriage returns, which drawText reads its own way.
      int flags = Qt::AlignCenter | Qt::TextWordWrap;
      if (!shown_.contains(QLatin1Char('\n'))) {
        const bool centred = fits(QFontMetrics(font()).horizontalAdvance(shown_));
        flags = (centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
      }
      painter.drawText(rect(), flags, shown_);
      return;
    }
    // A plain line is shaped once and drawn from then on: the scrolling strip is repainted a
    // hundred times a second, and shaping it each time was most of its cost. It is placed as
    // drawText would place it, to the pixel at every scale.
    if (!line_) lay_out_line();
    const QTextLine line = line_->lineAt(0);
    const qreal x = fits(line_advance_) ? (width() - line.horizontalAdvance()) / 2 : 0.0;
    line.draw(&painter, QPointF(x, (height() - line_height_) / 2));
  }

  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::FontChange) forget_line();
    QWidget::changeEvent(event);
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) {
      event->ignore();
      return;
    }
    const QPoint at = event->position().toPoint();
    raise_(EventKind::left_button_down, at.x(), at.y());
  }

 private:
  // A text that fits sits in the middle; a longer one starts at the left edge, so that its
  // beginning stays in view.
  bool fits(int needed) const { return needed <= width(); }

  void lay_out_line() {
    line_ = std::make_unique<QTextLayout>(shown_, font());
    QTextOption option;
    option.setTextDirection(layoutDirection());
    line_->setTextOption(option);
    line_->setCacheEnabled(true);  // keeps the shaped glyphs for the next paints
    line_->beginLayout();
    QTextLine line = line_->createLine();
    line.setLineWidth(never_wraps);
    line.setPosition(QPointF(0, 0));
    line_->endLayout();
    line_advance_ = QFontMetrics(font()).horizontalAdvance(shown_);
    line_height_ = QFontMetricsF(font()).height();
  }
  void forget_line() { line_.reset(); }

  EventSink raise_;
  Text caption_;
  QString shown_;
  bool one_plain_line_ = true;         // no line break, tab or other control character
  std::unique_ptr<QTextLayout> line_;  // the shaped one-line caption, made at its first paint
  int line_advance_ = 0;
  qreal line_height_ = 0;
};

class LabelControl : public Control {
 public:
  explicit LabelControl(LabelWidget* label) : label_(label) {}
  QWidget* widget() override { return label_; }

  bool get_property(Prop prop, PropertyValue& value) override {
    LabelWidget* label = label_.data();
    if (prop != Prop::caption || label == nullptr) return false;
    value = label->caption();
    return true;
  }

  bool set_property(Prop prop, const PropertyValue& value) override {
    LabelWidget* label = label_.data();
    if (prop != Prop::caption || label == nullptr) return false;
    if (const Text* text = std::get_if<Text>(&value)) label->set_caption(*text);
    return true;
  }

 private:
  QPointer<LabelWidget> label_;
};

class EditWidget : public QLineEdit {
 public:
  EditWidget(const ControlTemplate& tmpl, QWidget* parent, EventSink raise)
      : QLineEdit(parent), raise_(std::move(raise)) {
    setGeometry(tmpl.left, tmpl.top, tmpl.width, tmpl.height);
    setFont(kit_look::font_of(tmpl));
    setFrame(false);
    setAttribute(Qt::WA_InputMethodEnabled);
    // Focus comes with a click: a window that opens does not park its caret under the hint.
    setFocusPolicy(Qt::ClickFocus);
    setStyleSheet(
        QStringLiteral("QLineEdit { background: #FFFFFF; color: #333333;"
                       " border: 1px solid #E2E2E6; border-radius: 4px;"
                       " padding: 0 8px; selection-background-color: #E8472B;"
                       " selection-color: #FFFFFF; }"
                       "QLineEdit:focus { border: 1px solid #E8472B; }"));
    setText(from_gbk(tmpl.caption));
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) {
      const QPoint at = event->position().toPoint();
      raise_(EventKind::left_button_down, at.x(), at.y());
    }
    QLineEdit::mousePressEvent(event);
  }

 private:
  EventSink raise_;
};

class EditControl : public Control {
 public:
  explicit EditControl(EditWidget* edit) : edit_(edit) {}
  QWidget* widget() override { return edit_; }

  bool get_property(Prop prop, PropertyValue& value) override {
    EditWidget* edit = edit_.data();
    if ((prop != Prop::content && prop != Prop::caption) || edit == nullptr) return false;
    value = to_gbk(edit->text());
    return true;
  }

  bool set_property(Prop prop, const PropertyValue& value) override {
    EditWidget* edit = edit_.data();
    if ((prop != Prop::content && prop != Prop::caption) || edit == nullptr) return false;
    if (const Text* text = std::get_if<Text>(&value)) edit->setText(from_gbk(*text));
    return true;
  }

  bool take_focus() override {
    EditWidget* edit = edit_.data();
    if (edit == nullptr) return true;
    if (!edit->hasFocus()) {
      edit->setFocus(Qt::MouseFocusReason);
      edit->end(false);
    }
    return true;
  }

 private:
  QPointer<EditWidget> edit_;
};

}  // namespace

QFont kit_look::font_of(const ControlTemplate& tmpl) {
  return tmpl.font ? qfont_from_spec(*tmpl.font) : kit_default_font();
}

std::unique_ptr<Control> make_label(const ControlTemplate& tmpl, QWidget* parent, EventSink raise) {
  return std::make_unique<LabelControl>(new LabelWidget(tmpl, parent, std::move(raise)));
}

std::unique_ptr<Control> make_edit_box(const ControlTemplate& tmpl, QWidget* parent,
                                       EventSink raise) {
  return std::make_unique<EditControl>(new EditWidget(tmpl, parent, std::move(raise)));
}
