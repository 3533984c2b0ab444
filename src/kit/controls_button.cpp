// ButtonEx and SuperbuttonEx: buttons the kit draws. ButtonEx has the skins "close" and
// "minimise" (the title buttons) and a filled accent look; SuperbuttonEx is a category tab
// with a caption in a font value of its own.
#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "kit/controls.h"
#include "kit/fonts.h"

namespace {

// Decodes GBK bytes to UTF-8 first, because QString::fromStdString reads its argument as UTF-8.
QString from_gbk(const Text& text) { return QString::fromStdString(utf8_from_gbk(text)); }

// Shared base of both kit buttons. Its geometry and font come from the template, and each click is
// passed on as EventKind::clicked with both coordinates 0. The caption is kept twice: as the raw
// GBK Text that get_property hands back unchanged, and as the converted text() that the subclasses
// paint.
class KitButton : public QAbstractButton {
 public:
  KitButton(const ControlTemplate& tmpl, QWidget* parent, EventSink raise)
      : QAbstractButton(parent), skin_(QString::fromStdString(tmpl.skin)), caption_(tmpl.caption) {
    setGeometry(tmpl.left, tmpl.top, tmpl.width, tmpl.height);
    setFont(kit_look::font_of(tmpl));
    setText(from_gbk(caption_));
    // With WA_Hover, Qt repaints on mouse enter and leave, so the hovered() looks below appear and
    // disappear without extra code.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    // NoFocus keeps a click on a button from taking keyboard focus away from an edit box.
    setFocusPolicy(Qt::NoFocus);
    // The sink is moved into the lambda, so the connection owns it for as long as the button
    // lives.
    connect(this, &QAbstractButton::clicked, this,
            [raise = std::move(raise)] { raise(EventKind::clicked, 0, 0); });
  }

  const Text& caption() const { return caption_; }
  // Both forms of the caption are replaced together, so get_property and the painted text never
  // disagree.
  void set_caption(const Text& caption) {
    caption_ = caption;
    setText(from_gbk(caption));
    update();
  }

 protected:
  bool hovered() const { return underMouse(); }
  bool pressed() const { return isDown(); }
  const QString& skin() const { return skin_; }

 private:
  QString skin_;
  Text caption_;
};

class SkinButton : public KitButton {
 public:
  using KitButton::KitButton;

 protected:
  void paintEvent(QPaintEvent* event) override {
    (void)event;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The skin must match exactly. Any other string, the empty one included, gets the filled
    // accent look.
    if (skin() == QLatin1String("close") || skin() == QLatin1String("minimise")) {
      paint_title_button(painter, skin() == QLatin1String("close"));
    } else {
      paint_filled(painter);
    }
  }

 private:
  void paint_title_button(QPainter& painter, bool close) {
    // The half-pixel inset puts antialiased strokes on pixel centres, so edges stay sharp.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (hovered() || pressed()) {
      painter.setPen(Qt::NoPen);
      // Pressed takes priority over hover: a translucent black disc darkens the button, a
      // translucent white one lightens it.
      painter.setBrush(pressed() ? QColor(0, 0, 0, 40) : QColor(255, 255, 255, 60));
      painter.drawEllipse(box);
    }
    QPen pen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    // The glyph keeps 28% of the width free on each side. For a 30 px button the box is 29 wide,
    // the inset about 8.1, and the cross or bar spans about 12.8 px.
    const qreal inset = box.width() * 0.28;
    const QRectF glyph = box.adjusted(inset, inset, -inset, -inset);
    if (close) {
      painter.drawLine(glyph.topLeft(), glyph.bottomRight());
      painter.drawLine(glyph.topRight(), glyph.bottomLeft());
    } else {
      // The extra half pixel moves the one-pixel bar onto a pixel centre, so it is not smeared
      // across two rows.
      const qreal y = glyph.center().y() + 0.5;
      painter.drawLine(QPointF(glyph.left(), y), QPointF(glyph.right(), y));
    }
  }

  void paint_filled(QPainter& painter) {
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor base = kit_look::accent();
    // Pressed is checked before hovered, because a held button is also under the mouse.
    if (pressed()) {
      base = kit_look::accent_dark();
    } else if (hovered()) {
      base = kit_look::accent_light();
    }
    // A vertical gradient runs from 8% lighter at the top down to the base colour at the bottom.
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0.0, base.lighter(108));
    fill.setColorAt(1.0, base);
    painter.setPen(QPen(base.darker(112), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 4, 4);
    painter.setPen(Qt::white);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
  }
};

// Category tab. Besides its caption it keeps an encoded font value that get_property can hand
// back. That value is built from the template's font, and stays empty when the template names
// none.
class TabButton : public KitButton {
 public:
  TabButton(const ControlTemplate& tmpl, QWidget* parent, EventSink raise)
      : KitButton(tmpl, parent, std::move(raise)) {
    if (tmpl.font) {
      font_value_ = exui_shengchengziti_qitamingling(
          tmpl.font->face, tmpl.font->size, tmpl.font->style, tmpl.font->alpha, tmpl.font->mode);
    }
  }

  const Bytes& font_value() const { return font_value_; }
  // A value that font_from_value rejects is ignored: the previous value and font both stay.
  void set_font_value(const Bytes& value) {
    const std::optional<FontSpec> spec = font_from_value(value);
    if (!spec) return;
    font_value_ = value;
    setFont(qfont_from_spec(*spec));
    update();
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    (void)event;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The wash is inset 2.5 px at the sides and 6.5 px above and below, so it sits as a band
    // inside the tab.
    const QRectF box = QRectF(rect()).adjusted(2.5, 6.5, -2.5, -6.5);
    if (hovered() || pressed()) {
      QColor wash = kit_look::accent();
      // The wash alpha is 46 when pressed and 24 on hover.
      wash.setAlpha(pressed() ? 46 : 24);
      painter.setPen(Qt::NoPen);
      painter.setBrush(wash);
      painter.drawRoundedRect(box, 6, 6);
    }
    painter.setPen(hovered() || pressed() ? kit_look::accent_dark() : kit_look::ink());
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
  }

 private:
  Bytes font_value_;
};

// Adapts a kit button to the Control interface. The QPointer turns null once Qt deletes the
// widget, for example with its parent; after that every get and set returns false.
template <class Button>
class ButtonControl : public Control {
 public:
  explicit ButtonControl(Button* button) : button_(button) {}
  QWidget* widget() override { return button_; }

  bool get_property(Prop prop, PropertyValue& value) override {
    Button* button = button_.data();
    if (button == nullptr) return false;
    if (prop == Prop::caption) {
      value = button->caption();
      return true;
    }
    // Checked at compile time: only the tab button answers the font property.
    if constexpr (std::is_same_v<Button, TabButton>) {
      if (prop == Prop::font) {
        value = button->font_value();
        return true;
      }
    }
    return false;
  }

  bool set_property(Prop prop, const PropertyValue& value) override {
    Button* button = button_.data();
    if (button == nullptr) return false;
    if (prop == Prop::caption) {
      // A value of the wrong variant type is ignored, yet the call still reports the property as
      // handled.
      if (const Text* text = std::get_if<Text>(&value)) button->set_caption(*text);
      return true;
    }
    if constexpr (std::is_same_v<Button, TabButton>) {
      if (prop == Prop::font) {
        if (const Bytes* bytes = std::get_if<Bytes>(&value)) button->set_font_value(*bytes);
        return true;
      }
    }
    return false;
  }

 private:
  QPointer<Button> button_;
};

}  // namespace

// The widget is owned by its Qt parent, while the Control keeps only a guarded pointer to it.
std::unique_ptr<Control> make_skin_button(const ControlTemplate& tmpl, QWidget* parent,
                                          EventSink raise) {
  return std::make_unique<ButtonControl<SkinButton>>(
      new SkinButton(tmpl, parent, std::move(raise)));
}

std::unique_ptr<Control> make_super_button(const ControlTemplate& tmpl, QWidget* parent,
                                           EventSink raise) {
  return std::make_unique<ButtonControl<TabButton>>(new TabButton(tmpl, parent, std::move(raise)));
}
