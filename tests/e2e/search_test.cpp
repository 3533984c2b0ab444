// The search over the pre-loaded categories: order, the byte-exact match, and the hint label.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include "forms/names.h"
#include "harness.h"
#include "runtime/control.h"

namespace {

Product named(const std::string& name, TestStore& store) {
  static int serial = 0;
  Product p;
  p.name = name;
  p.shop = "http://shop.example/s" + std::to_string(++serial);
  p.picture = store.base_url() + "/pic/s" + std::to_string(serial);
  return p;
}

// Every category gets products of its own; one of each with no name at all.
std::vector<std::vector<Product>> search_fixture(TestStore& store) {
  fill_default_store(store, 0);
  std::vector<std::vector<Product>> all;
  const std::vector<std::vector<std::string>> names = {
      {"ABC bag", "", "abc lower", "中国结"},  // 女装
      {"shirt", "shirt blue", "coat"},         // 男装
      {"phone case"},                          // 手机配件
      {},                                      // 家电
      {"nuts", "tea"},                         // 吃货
      {"ＡＢＣ toy"},                          // 母婴
      {"bag", "bag2", "bag3"},                 // 鞋包
      {"ring", "bag ring"},                    // 配饰
  };
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::vector<Product> products;
    for (const std::string& n : names[i]) products.push_back(named(n, store));
    put_catalogue(store, std::string("/") + category_files[i] + ".dat", products);
    all.push_back(products);
  }
  const std::vector<Product> home = {named("homeonly", store)};
  put_pictures(store, home);
  store.put_wrapped("/shuju.ini", home_catalogue(home, update_time));
  return all;
}

struct SearchCase {
  const char* text;  // UTF-8
  std::vector<const char*> names;
};

TEST(Search, MatchesNamesByteForByteInCategoryOrder) {
  TestStore store;
  const auto categories = search_fixture(store);
  install_recording_host();
  std::vector<Text> every_named;
  for (const auto& products : categories) {
    for (const Product& p : products) {
      if (!p.name.empty()) every_named.push_back(gbk(p.name));
    }
  }
  const SearchCase cases[] = {
      {"abc", {"abc lower"}},
      {"ABC", {"ABC bag"}},
      {"泄", {}},  // its two bytes straddle the characters of 中国
      {"中国", {"中国结"}},
      {"shirt ", {"shirt blue"}},  // the blank is part of the text
      {"homeonly", {}},            // the home catalogue is not searched
      {"bag", {"ABC bag", "bag", "bag2", "bag3", "bag ring"}},
      {"zzz", {}},
  };
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    set_search_text("");
    click(main_w, ctl::按钮EX1);
    ASSERT_TRUE(wait_list_settled());
    EXPECT_EQ(list_names(), every_named);
    EXPECT_EQ(caption(main_w, ctl::页数标签), "1/2");
    for (const SearchCase& c : cases) {
      set_search_text(gbk(c.text));
      click(main_w, ctl::按钮EX1);
      ASSERT_TRUE(wait_list_settled());
      std::vector<Text> expected;
      for (const char* n : c.names) expected.push_back(gbk(n));
      EXPECT_EQ(list_names(), expected) << c.text;
      EXPECT_EQ(caption(main_w, ctl::页数标签), "1/1") << c.text;
    }
    // The search leaves the underline where it was.
    EXPECT_TRUE(underline_under(ctl::首页_按钮));
  });
}

// Nine matches: two pages, the pictures of the first eight.
TEST(Search, NineMatchesMakeTwoPages) {
  TestStore store;
  fill_default_store(store, 3);
  install_recording_host();
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    set_search_text("o");  // shoujipeijian, chihuo, xiebao
    const std::size_t requests = store.requests().size();
    click(main_w, ctl::按钮EX1);
    ASSERT_TRUE(wait_list_settled());
    std::vector<Text> expected_names;
    std::vector<std::string> expected_pictures;
    for (const char* file : {"shoujipeijian", "chihuo", "xiebao"}) {
      for (int i = 1; i <= 3; ++i) {
        expected_names.push_back(file + std::to_string(i));
        expected_pictures.push_back("/pic/" + std::string(file) + std::to_string(i));
      }
    }
    expected_pictures.pop_back();
    EXPECT_EQ(list_names(), expected_names);
    EXPECT_EQ(caption(main_w, ctl::页数标签), "1/2");
    EXPECT_EQ(store.paths(requests), expected_pictures);
  });
}

// A category replaced by a click is searched in its new form.
TEST(Search, FindsACategoryAsItsLastClickStoredIt) {
  TestStore store;
  fill_default_store(store, 3);
  install_recording_host();
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    put_catalogue(store, "/nanzhuan.dat", numbered_products("jacket", 2, &store));
    click(main_w, ctl::男装_按钮);
    ASSERT_TRUE(wait_list_settled());
    set_search_text("");
    click(main_w, ctl::按钮EX1);
    ASSERT_TRUE(wait_list_settled());
    std::vector<Text> expected = names_of(numbered_products("nvzhuan", 3, nullptr));
    for (const Text& n : names_of(numbered_products("jacket", 2, nullptr))) expected.push_back(n);
    for (int i = 2; i < 8; ++i) {
      for (const Text& n : names_of(numbered_products(category_files[i], 3, nullptr))) {
        expected.push_back(n);
      }
    }
    EXPECT_EQ(list_names(), expected);
  });
}

// A press on the edit box or on the hint label empties the hint for good.
TEST(Search, PressOnBoxOrHintEmptiesTheHint) {
  for (const char* pressed : {ctl::编辑框EX1, ctl::标签EX2}) {
    TestStore store;
    fill_default_store(store, 3);
    install_recording_host();
    run_program(store, [&] {
      ASSERT_TRUE(wait_main_shown());
      const Text hint = caption(main_w, ctl::标签EX2);
      EXPECT_EQ(hint.rfind(gbk("找不到想要的？试试搜一搜吧~"), 0), 0u);
      fire_event(main_w, pressed, EventKind::left_button_down, 3, 4);
      run_on_ui([] {});
      EXPECT_EQ(caption(main_w, ctl::标签EX2), "") << pressed;
      fire_event(main_w, ctl::编辑框EX1, EventKind::left_button_down, 3, 4);
      fire_event(main_w, ctl::标签EX2, EventKind::left_button_down, 3, 4);
      run_on_ui([] {});
      EXPECT_EQ(caption(main_w, ctl::标签EX2), "");
    });
  }
}

// A left press and release at a point of a control, delivered to the widget the window has
// under that point, as the platform would (UI thread).
void press_at(const char* control, QPoint in_control) {
  QWidget* top = find_window_widget(main_w);
  ASSERT_NE(top, nullptr);
  QWidget* widget = find_control(main_w, control)->widget();
  const QPoint in_top = widget->mapTo(top, in_control);
  QWidget* target = top->childAt(in_top);
  ASSERT_NE(target, nullptr);
  const QPointF at = target->mapFrom(top, in_top);
  const QPointF global = top->mapToGlobal(QPointF(in_top));
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

// Keys go where the keyboard focus is, as the platform sends them (UI thread).
void type_keys(const QString& keys) {
  for (const QChar c : keys) {
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr) return;  // the keys are lost
    const int key = c.toUpper().unicode();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(focus, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(focus, &release);
  }
}

// One press, on the hint or on the rim of the box the hint leaves free, then typing: the text
// lands in the box, and the search looks for it.
TEST(Search, OnePressThenTypingFillsTheBox) {
  struct Press {
    const char* control;
    QPoint at;  // in the control
  };
  for (const Press& pressed : {Press{ctl::标签EX2, {40, 12}}, Press{ctl::编辑框EX1, {3, 14}}}) {
    TestStore store;
    search_fixture(store);
    install_recording_host();
    run_program(store, [&] {
      ASSERT_TRUE(wait_main_shown());
      // Shown, the window becomes the one keys go to (the platform says so in its own time).
      ASSERT_TRUE(wait_for([] {
        bool active = false;
        run_on_ui([&] { active = find_window_widget(main_w)->isActiveWindow(); });
        return active;
      }));
      run_on_ui([&] { press_at(pressed.control, pressed.at); });
      run_on_ui([] { type_keys(QStringLiteral("bag")); });
      EXPECT_EQ(caption(main_w, ctl::标签EX2), "") << pressed.control;
      EXPECT_EQ(get_property_text(main_w, ctl::编辑框EX1, Prop::content), "bag") << pressed.control;
      click(main_w, ctl::按钮EX1);
      ASSERT_TRUE(wait_list_settled());
      EXPECT_EQ(list_names(), (std::vector<Text>{"ABC bag", "bag", "bag2", "bag3", "bag ring"}))
          << pressed.control;
      // The cursor stays where typing left it: more keys go on at the end.
      run_on_ui([] { type_keys(QStringLiteral("2")); });
      EXPECT_EQ(get_property_text(main_w, ctl::编辑框EX1, Prop::content), "bag2");
    });
  }
}

}  // namespace
