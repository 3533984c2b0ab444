// The real Qt host: boxes that close themselves, the yes/no box, the display mode, the
// clipboard and which addresses reach the browser.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <thread>

#include "fixture.h"

namespace {

constexpr WindowId main_w = WindowId::main_window;

void start_with_qt_host() {
  start_runtime({make_window(main_w, "main_window", 300, 200)});
  set_host(make_qt_host());
}

// The message boxes on screen now.
std::vector<QMessageBox*> visible_boxes() {
  std::vector<QMessageBox*> boxes;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (box != nullptr && box->isVisible()) boxes.push_back(box);
  }
  return boxes;
}

// Watches the screen for message boxes while a test waits in one.
struct BoxWatch {
  QTimer timer;
  std::vector<QString> titles;
  std::vector<QString> texts;
  std::vector<Qt::WindowModality> modality;
  std::function<void(QMessageBox*)> act;

  BoxWatch() {
    timer.setInterval(2);
    QObject::connect(&timer, &QTimer::timeout, [this] {
      for (QMessageBox* box : visible_boxes()) {
        // Marked on the box itself: a later box may reuse an earlier one's address.
        if (box->property("watched").toBool()) continue;
        box->setProperty("watched", true);
        titles.push_back(box->windowTitle());
        texts.push_back(box->text());
        modality.push_back(box->windowModality());
        if (act) act(box);
      }
    });
    timer.start();
  }
};

TEST(QtHost, KitBoxOnTheUiThreadClosesItselfAfterItsDelay) {
  start_with_qt_host();
  BoxWatch watch;
  const auto start = std::chrono::steady_clock::now();
  kit_box(gbk("公告"), gbk("今日上新"), 40);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40));
  ASSERT_EQ(watch.titles.size(), 1u);
  EXPECT_EQ(watch.titles[0], QString::fromUtf8("公告"));
  EXPECT_EQ(watch.texts[0], QString::fromUtf8("今日上新"));
  EXPECT_EQ(watch.modality[0], Qt::ApplicationModal);
  EXPECT_TRUE(wait_until([] { return visible_boxes().empty(); }));
}

std::atomic<bool> g_worker_box_done{false};
void worker_box() {
  exui_xinxikuangEX_qitamingling(Text("worker"), Text("closes itself"), 30);
  g_worker_box_done = true;
  destroy_window(main_w);
}

TEST(QtHost, AWorkersBoxIsModelessAndClosesItself) {
  g_worker_box_done = false;
  start_with_qt_host();
  ASSERT_TRUE(load_window(main_w));
  BoxWatch watch;
  ASSERT_TRUE(start_thread(worker_box));
  EXPECT_EQ(run_message_loop(), 0);
  EXPECT_TRUE(g_worker_box_done.load());
  ASSERT_EQ(watch.titles.size(), 1u);
  EXPECT_EQ(watch.titles[0], QStringLiteral("worker"));
  EXPECT_EQ(watch.modality[0], Qt::NonModal);
}

// Records, in order, the windows shown and the boxes put in front.
struct StackingWatch : QObject {
  std::vector<std::string> seen;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched == find_window_widget(main_w)) {
      seen.push_back("window shown");
    }
    if (event->type() == QEvent::ZOrderChange && qobject_cast<QMessageBox*>(watched) != nullptr) {
      seen.push_back("box raised");
    }
    return false;
  }
};

std::atomic<bool> g_preload_box_closed{false};
void preload_like_box() {
  exui_xinxikuangEX_qitamingling(gbk("提示："), gbk("数据加载完毕~"), 0);
  g_preload_box_closed = true;
}

// A worker's box shown while the window is still hidden comes in front of the window each time
// the window is shown (at last, and back from the tray), and stays open and modeless.
TEST(QtHost, ABoxShownBeforeTheWindowIsPutInFrontOfItWhenItShows) {
  g_preload_box_closed = false;
  start_with_qt_host();
  ASSERT_TRUE(load_start_window(main_w));
  ASSERT_TRUE(start_thread(preload_like_box));
  ASSERT_TRUE(wait_until([] { return visible_boxes().size() == 1; }));
  QMessageBox* box = visible_boxes()[0];
  StackingWatch watch;
  box->installEventFilter(&watch);
  find_window_widget(main_w)->installEventFilter(&watch);

  const WindowHandle window = window_handle(main_w);
  show_window_async(window, SW_SHOWNORMAL);
  ASSERT_TRUE(wait_until([&] { return watch.seen.size() >= 2; }));
  show_window_async(window, SW_HIDE);
  show_window_async(window, SW_SHOWNORMAL);
  ASSERT_TRUE(wait_until([&] { return watch.seen.size() >= 4; }));
  EXPECT_EQ(watch.seen,
            (std::vector<std::string>{"window shown", "box raised", "window shown", "box raised"}));
  EXPECT_TRUE(window_visible(main_w));
  ASSERT_EQ(visible_boxes().size(), 1u);
  EXPECT_EQ(visible_boxes()[0]->windowModality(), Qt::NonModal);

  box->button(QMessageBox::Ok)->click();
  EXPECT_TRUE(wait_until([] { return g_preload_box_closed.load(); }));
  // A window shown with no box open puts nothing in front of it.
  watch.seen.clear();
  show_window_async(window, SW_HIDE);
  show_window_async(window, SW_SHOWNORMAL);
  ASSERT_TRUE(wait_until([&] { return !watch.seen.empty(); }));
  run_on_ui([] {});
  EXPECT_EQ(watch.seen, std::vector<std::string>{"window shown"});
  EXPECT_TRUE(wait_until([] { return live_worker_count() == 0; }));
}

std::atomic<int> g_boxes_closed{0};
void worker_box_until_closed() {
  exui_xinxikuangEX_qitamingling(gbk("提示："), gbk("部分分类数据加载失败，请检查网络后重试~"), 0);
  ++g_boxes_closed;
}

// The window a box is transient for, which a stacking window manager keeps it above.
QWidget* owner_of(QMessageBox* box) {
  const QWindow* parent = box->windowHandle()->transientParent();
  if (parent == nullptr) return nullptr;
  for (const WindowId id : {main_w, WindowId::splash_window, WindowId::coupon_window}) {
    QWidget* window = find_window_widget(id);
    if (window != nullptr && window->windowHandle() == parent) return window;
  }
  return nullptr;
}

// A box belongs to the window it speaks for: the main window once it is shown, the splash
// window before, none while nothing is shown; a box shown earlier is handed on when the main
// window shows, and a window shown later (the coupon window) does not take it.
TEST(QtHost, ABoxIsTransientForTheWindowItSpeaksFor) {
  g_boxes_closed = 0;
  WindowTemplate splash = make_window(WindowId::splash_window, "splash_window", 120, 80);
  WindowTemplate coupon = make_window(WindowId::coupon_window, "coupon_window", 100, 60);
  start_runtime({make_window(main_w, "main_window", 300, 200), splash, coupon});
  set_host(make_qt_host());
  ASSERT_TRUE(load_start_window(main_w));

  ASSERT_TRUE(start_thread(worker_box_until_closed));
  ASSERT_TRUE(wait_until([] { return visible_boxes().size() == 1; }));
  QMessageBox* early = visible_boxes()[0];
  EXPECT_EQ(owner_of(early), nullptr);

  ASSERT_TRUE(load_window(WindowId::splash_window));
  EXPECT_EQ(owner_of(early), find_window_widget(WindowId::splash_window));
  EXPECT_TRUE(early->isVisible());

  show_window_async(window_handle(main_w), SW_SHOWNORMAL);
  destroy_window(WindowId::splash_window);
  ASSERT_TRUE(wait_until([] { return !window_exists(WindowId::splash_window); }));
  EXPECT_EQ(owner_of(early), find_window_widget(main_w));
  EXPECT_TRUE(early->isVisible());

  ASSERT_TRUE(start_thread(worker_box_until_closed));
  ASSERT_TRUE(wait_until([] { return visible_boxes().size() == 2; }));
  ASSERT_TRUE(load_window(WindowId::coupon_window));
  for (QMessageBox* box : visible_boxes()) {
    EXPECT_EQ(owner_of(box), find_window_widget(main_w));
    EXPECT_EQ(box->windowModality(), Qt::NonModal);
  }
  for (QMessageBox* box : visible_boxes()) box->button(QMessageBox::Ok)->click();
  EXPECT_TRUE(wait_until([] { return g_boxes_closed.load() == 2; }));
  EXPECT_TRUE(wait_until([] { return live_worker_count() == 0; }));
}

// A box asked for on behalf of the coupon window (a press of one of its buttons) is transient
// for that window, and stays so when the main window is shown again; an ordinary worker's box
// goes with the main window. Once the coupon window has gone, its box goes with the window shown.
TEST(QtHost, ABoxOfTheCouponWindowStaysWithIt) {
  g_boxes_closed = 0;
  constexpr WindowId coupon_w = WindowId::coupon_window;
  start_runtime({make_window(main_w, "main_window", 300, 200),
                 make_window(coupon_w, "coupon_window", 100, 60)});
  set_host(make_qt_host());
  ASSERT_TRUE(load_window(main_w));
  ASSERT_TRUE(load_window(coupon_w));
  ASSERT_TRUE(start_thread_for(coupon_w, worker_box_until_closed));
  ASSERT_TRUE(wait_until([] { return visible_boxes().size() == 1; }));
  QMessageBox* coupons = visible_boxes()[0];
  EXPECT_EQ(owner_of(coupons), find_window_widget(coupon_w));
  ASSERT_TRUE(start_thread(worker_box_until_closed));
  ASSERT_TRUE(wait_until([] { return visible_boxes().size() == 2; }));
  QMessageBox* mains = visible_boxes()[0] == coupons ? visible_boxes()[1] : visible_boxes()[0];
  EXPECT_EQ(owner_of(mains), find_window_widget(main_w));

  // As back from the tray.
  const auto show_main_again = [] {
    show_window_async(window_handle(main_w), SW_HIDE);
    ASSERT_TRUE(wait_until([] { return !window_visible(main_w); }));
    show_window_async(window_handle(main_w), SW_SHOWNORMAL);
    ASSERT_TRUE(wait_until([] { return window_visible(main_w); }));
  };
  show_main_again();
  EXPECT_EQ(owner_of(coupons), find_window_widget(coupon_w));
  EXPECT_EQ(owner_of(mains), find_window_widget(main_w));
  EXPECT_TRUE(coupons->isVisible());

  destroy_window(coupon_w);
  ASSERT_TRUE(wait_until([] { return !window_exists(coupon_w); }));
  show_main_again();
  EXPECT_EQ(owner_of(coupons), find_window_widget(main_w));
  for (QMessageBox* box : visible_boxes()) box->button(QMessageBox::Ok)->click();
  EXPECT_TRUE(wait_until([] { return g_boxes_closed.load() == 2; }));
  EXPECT_TRUE(wait_until([] { return live_worker_count() == 0; }));
}

TEST(QtHost, YesNoBoxAnswersFiveForYesAndSixForNo) {
  start_with_qt_host();
  BoxWatch watch;
  QMessageBox::StandardButton press = QMessageBox::Yes;
  watch.act = [&press](QMessageBox* box) {
    QTimer::singleShot(0, box, [box, &press] { box->button(press)->click(); });
  };
  EXPECT_EQ(message_box(gbk("发现新版本，是否更新？"), MB_YESNO), IDYES);
  press = QMessageBox::No;
  EXPECT_EQ(message_box(Text("again?"), MB_YESNO, Text("caption")), IDNO);
  press = QMessageBox::Ok;
  EXPECT_EQ(message_box(Text("plain"), 0), 1);
  ASSERT_EQ(watch.titles.size(), 3u);
  EXPECT_EQ(watch.titles[0], QString::fromUtf8("信息："));
  EXPECT_EQ(watch.texts[0], QString::fromUtf8("发现新版本，是否更新？"));
  EXPECT_EQ(watch.titles[1], QStringLiteral("caption"));
}

// Whatever the machine's locale, as every other text of the program is Chinese.
TEST(QtHost, BoxButtonsReadInChinese) {
  start_with_qt_host();
  BoxWatch watch;
  std::vector<QStringList> buttons;
  watch.act = [&buttons](QMessageBox* box) {
    QStringList texts;
    for (QAbstractButton* button : box->buttons()) texts << button->text();
    texts.sort();
    buttons.push_back(texts);
    // The last button in the box's own order: No in the yes/no box, OK in the other.
    QTimer::singleShot(0, box, [box] {
      QAbstractButton* no_or_ok = box->button(QMessageBox::No);
      if (no_or_ok == nullptr) no_or_ok = box->button(QMessageBox::Ok);
      no_or_ok->click();
    });
  };
  EXPECT_EQ(message_box(gbk("发现新版本，是否更新？"), MB_YESNO), IDNO);
  kit_box(gbk("提示 :"), gbk("这个版本暂时木有开通美妆哦"), 0);
  EXPECT_TRUE(wait_until([&] { return buttons.size() == 2 && visible_boxes().empty(); }));
  ASSERT_EQ(buttons.size(), 2u);
  // Mnemonics aside ("是(&Y)"), the words are Chinese.
  const auto plain = [](QString text) {
    return text.remove(QRegularExpression(QStringLiteral("\\(?&.\\)?")));
  };
  ASSERT_EQ(buttons[0].size(), 2);
  EXPECT_EQ(plain(buttons[0][0]), QString::fromUtf8("否")) << buttons[0].join(' ').toStdString();
  EXPECT_EQ(plain(buttons[0][1]), QString::fromUtf8("是")) << buttons[0].join(' ').toStdString();
  ASSERT_EQ(buttons[1].size(), 1);
  EXPECT_EQ(plain(buttons[1][0]), QString::fromUtf8("确定")) << buttons[1][0].toStdString();
}

TEST(QtHost, DisplayModeIsThePrimaryScreensFromAnyThread) {
  start_with_qt_host();
  ASSERT_TRUE(load_window(main_w));
  const QSize screen = QGuiApplication::primaryScreen()->size();
  const DisplayMode mode = current_display_mode();
  EXPECT_EQ(mode.width, screen.width());
  EXPECT_EQ(mode.height, screen.height());
  EXPECT_GT(mode.bits_per_pixel, 0);
  DisplayMode from_worker;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    from_worker = current_display_mode();
    done = true;
  });
  EXPECT_TRUE(wait_until([&] { return done.load(); }));
  worker.join();
  EXPECT_EQ(from_worker.width, mode.width);
  EXPECT_EQ(from_worker.height, mode.height);
}

TEST(QtHost, ClipboardTakesTheTextAsUnicode) {
  start_with_qt_host();
  set_clipboard_text(gbk("商品名字[连衣裙]"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("商品名字[连衣裙]"));
}

class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  std::vector<std::string> urls;  // as the browser gets them
 public slots:
  void open(const QUrl& url) { urls.push_back(url.toEncoded().toStdString()); }
};

// What reaches the browser, through the real host with a handler in place of the desktop.
std::vector<std::string> opened_by_qt_host(const std::vector<std::string>& addresses) {
  start_with_qt_host();
  UrlCatcher catcher;
  const char* schemes[] = {"http", "https", "file", "ftp", "javascript", "mailto"};
  for (const char* scheme : schemes) {
    QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
  }
  for (const std::string& address : addresses) host().open_url(address);
  for (const char* scheme : schemes) QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
  return catcher.urls;
}

TEST(QtHost, OnlyWebAddressesReachTheBrowser) {
  start_with_qt_host();
  UrlCatcher catcher;
  for (const char* scheme : {"http", "https", "file", "ftp", "javascript", "mailto"}) {
    QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
  }
  for (const char* url :
       {"http://127.0.0.1:8642/shop/1.html", "https://127.0.0.1/coupon?id=2", "file:///etc/passwd",
        "ftp://127.0.0.1/x", "javascript:alert(1)", "mailto:a@127.0.0.1", "", "/usr/bin/xterm",
        "http://", "http:x", "calc.exe"}) {
    shell_open(url);
  }
  for (const char* scheme : {"http", "https", "file", "ftp", "javascript", "mailto"}) {
    QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
  }
  EXPECT_EQ(catcher.urls, (std::vector<std::string>{"http://127.0.0.1:8642/shop/1.html",
                                                    "https://127.0.0.1/coupon?id=2"}));
}

// Every absolute http(s) address with a host and without blanks or control bytes reaches the
// browser as given: bytes not allowed raw in a URL are escaped, escapes already there kept.
// The host takes UTF-8; the browser converts its GBK addresses before.
TEST(QtHost, ShopLinksWithUnusualBytesReachTheBrowserAsGiven) {
  struct Case {
    std::string given;
    std::string received;
  };
  const std::vector<Case> cases = {
      {"http://shop.example.com/item?p={x}", "http://shop.example.com/item?p=%7Bx%7D"},
      {"http://shop.example.com/50%off", "http://shop.example.com/50%25off"},
      {"http://shop.example.com/100%", "http://shop.example.com/100%25"},
      {"http://shop.example.com/a^b", "http://shop.example.com/a%5Eb"},
      {"http://shop.example.com/a\\b\\", "http://shop.example.com/a%5Cb%5C"},
      {"http://shop.example.com/a`b", "http://shop.example.com/a%60b"},
      {"http://shop.example.com/q?s=\"red\"", "http://shop.example.com/q?s=%22red%22"},
      {"http://shop.example.com/a|b<c>", "http://shop.example.com/a%7Cb%3Cc%3E"},
      {"http://shop.example.com/a%2Fb?r=%3F%26&t=%e5%95%86",
       "http://shop.example.com/a%2Fb?r=%3F%26&t=%E5%95%86"},
      {"http://shop.example.com/x#top#2", "http://shop.example.com/x#top%232"},
      {"https://u:p@shop.example.com:8443/p;v=1?a=1&b='!$()*,;=:@/?",
       "https://u:p@shop.example.com:8443/p;v=1?a=1&b='!$()*,;=:@/?"},
      {"HTTPS://Shop.Example.COM/Item", "https://shop.example.com/Item"},
      {"http://shop.example.com/商品/女装?名=连衣裙",
       "http://shop.example.com/%E5%95%86%E5%93%81/%E5%A5%B3%E8%A3%85?"
       "%E5%90%8D=%E8%BF%9E%E8%A1%A3%E8%A3%99"},
      {"http://商店.example/x", "http://xn--czrs0t.example/x"},
      {"http://127.0.0.1:8642/shop/1.html", "http://127.0.0.1:8642/shop/1.html"},
  };
  std::vector<std::string> given;
  std::vector<std::string> received;
  for (const Case& c : cases) {
    given.push_back(c.given);
    received.push_back(c.received);
  }
  EXPECT_EQ(opened_by_qt_host(given), received);
  // The browser's caller hands the host what it was answered; the host keeps it as it is.
  EXPECT_EQ(opened_by_qt_host(received), received);
}

// A link with blanks, as shops write them, reaches the browser as a browser's address bar would
// send it: the blanks around it dropped, those inside encoded.
TEST(QtHost, BlanksAreTrimmedAroundAndEncodedInside) {
  struct Case {
    std::string given;
    std::string received;
  };
  const std::vector<Case> cases = {
      {"http://shop.example.com/a b", "http://shop.example.com/a%20b"},
      {" http://shop.example.com/", "http://shop.example.com/"},
      {"  https://shop.example.com/shop/a b.html?q=x y  ",
       "https://shop.example.com/shop/a%20b.html?q=x%20y"},
      {"http://shop.example.com/a  b#c d", "http://shop.example.com/a%20%20b#c%20d"},
      {"http://shop.example.com/a%20b c", "http://shop.example.com/a%20b%20c"},
      {"http://shop.example.com/女装 连衣裙",
       "http://shop.example.com/%E5%A5%B3%E8%A3%85%20%E8%BF%9E%E8%A1%A3%E8%A3%99"},
  };
  std::vector<std::string> given;
  std::vector<std::string> received;
  for (const Case& c : cases) {
    given.push_back(c.given);
    received.push_back(c.received);
    // The answer the browser's caller gets at once is the address the browser receives.
    EXPECT_EQ(web_address(c.given), c.received) << c.given;
  }
  EXPECT_EQ(opened_by_qt_host(given), received);
  // What the host hands on it hands on unchanged when given again.
  EXPECT_EQ(opened_by_qt_host(received), received);
}

TEST(QtHost, EverythingElseIsRefused) {
  const std::vector<std::string> refused = {
      "",
      "   ",
      "shop.example.com/x",
      "//shop.example.com/x",
      "file:///etc/passwd",
      " file:///etc/passwd",
      "javascript:alert(1)",
      "mailto:a@shop.example.com",
      "ftp://shop.example.com/x",
      "http:x",
      "http://",
      "http:// ",
      "http:// /x",
      "http:///x",
      "http://@/x",
      "\thttp://shop.example.com/",
      "http://shop.example.com/\n",
      "http://shop.example.com/a\tb",
      "http://shop.example.com/a\nb",
      "http://shop.example.com/a\rb",
      "http://shop.example.com/a\x7f",
      std::string("http://shop.example.com/a\0b", 27),
      "http://shop.example.com:99999/x",
      "http://sh{o}p.example.com/x",  // no host name
  };
  for (const std::string& address : refused) {
    EXPECT_EQ(web_address(address), std::nullopt) << address;
    EXPECT_FALSE(shell_open(address)) << address;
  }
  EXPECT_EQ(opened_by_qt_host(refused), std::vector<std::string>());
}

}  // namespace

#include "host_test.moc"
