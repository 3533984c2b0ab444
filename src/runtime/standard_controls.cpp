// The run time's own kinds: the timer and the platform's plain push button.
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "runtime/control.h"
#include "runtime/internal.h"

namespace {

// Has no widget of its own. The QTimer is parented to the window's widget and dies with it, which
// turns the QPointer null; that is why every use checks timer_ first.
class TimerControl : public Control {
 public:
  TimerControl(const ControlTemplate& tmpl, QWidget* parent, EventSink raise)
      : timer_(new QTimer(parent)) {
    // The timer is the connection's context, so the lambda, which owns the moved-in event sink, is
    // dropped when the timer goes.
    QObject::connect(timer_, &QTimer::timeout, timer_,
                     [raise = std::move(raise)] { raise(EventKind::timer_tick, 0, 0); });
    // A template period of 0 or less leaves the timer stopped.
    set_period(tmpl.timer_period);
  }

  QWidget* widget() override { return nullptr; }

  bool get_property(Prop prop, PropertyValue& value) override {
    if (prop != Prop::timer_period) return false;
    // A stopped timer reads back as 0, matching a write of 0 that stops it.
    value = (timer_ && timer_->isActive()) ? timer_->interval() : 0;
    return true;
  }

  bool set_property(Prop prop, const PropertyValue& value) override {
    if (prop != Prop::timer_period) return false;
    // A value that is not an int changes nothing, yet the call still returns true, telling the
    // caller the property belongs to this control.
    if (const int* period = std::get_if<int>(&value)) set_period(*period);
    return true;
  }

 private:
  void set_period(int period) {
    if (!timer_) return;
    if (period <= 0) {
      timer_->stop();
      return;
    }
    // The same period again leaves a running timer's phase alone.
    if (timer_->isActive() && timer_->interval() == period) return;
    // start() restarts the count from now: changing 1000 to 500 runs the first tick 500 ms after
    // this call.
    timer_->start(period);
  }

  QPointer<QTimer> timer_;
};

// The caption arrives as GBK and is kept in Qt as UTF-8; reads convert it back, so a written
// caption reads back the same.
class PushButtonControl : public Control {
 public:
  PushButtonControl(const ControlTemplate& tmpl, QWidget* parent, EventSink raise)
      : button_(new QPushButton(parent)) {
    button_->setGeometry(tmpl.left, tmpl.top, tmpl.width, tmpl.height);
    button_->setText(QString::fromStdString(utf8_from_gbk(tmpl.caption)));
    // Without tab_stop the button never takes keyboard focus, neither by Tab nor by click.
    button_->setFocusPolicy(tmpl.tab_stop ? Qt::StrongFocus : Qt::NoFocus);
    button_->setCursor(Qt::PointingHandCursor);
    // The platform's button, kept plain, in the program's warm accent when pointed at.
    button_->setStyleSheet(QStringLiteral(
        "QPushButton { background: #FFFFFF; color: #333333; border: 1px solid #D6D6DB;"
        " border-radius: 4px; padding: 0 10px; }"
        "QPushButton:hover { color: #E8472B; border-color: #E8472B; }"
        "QPushButton:pressed { background: #FDECE8; }"
        "QPushButton:focus { border-color: #E8472B; }"));
    QObject::connect(button_, &QPushButton::clicked, button_,
                     [raise = std::move(raise)] { raise(EventKind::button_clicked, 0, 0); });
  }

  QWidget* widget() override { return button_; }

  bool get_property(Prop prop, PropertyValue& value) override {
    if (prop != Prop::caption || !button_) return false;
    value = gbk(button_->text().toStdString());
    return true;
  }

  bool set_property(Prop prop, const PropertyValue& value) override {
    if (prop != Prop::caption || !button_) return false;
    if (const Text* text = std::get_if<Text>(&value)) {
      button_->setText(QString::fromStdString(utf8_from_gbk(*text)));
    }
    return true;
  }

 private:
  QPointer<QPushButton> button_;
};

}  // namespace

namespace rt {

// The returned callable builds the control when a window is created from its template; null tells
// the caller this kind is not one of these two.
ControlFactory standard_control_factory(ControlKind kind) {
  switch (kind) {
    case ControlKind::Timer:
      return [](const ControlTemplate& tmpl, QWidget* parent, EventSink raise) {
        return std::make_unique<TimerControl>(tmpl, parent, std::move(raise));
      };
    case ControlKind::StandardButton:
      return [](const ControlTemplate& tmpl, QWidget* parent, EventSink raise) {
        return std::make_unique<PushButtonControl>(tmpl, parent, std::move(raise));
      };
    default:
      return nullptr;
  }
}

}  // namespace rt
