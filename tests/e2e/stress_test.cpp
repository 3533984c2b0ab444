// A user clicking at random while loads run: categories, home, 女装, searches and paging, with
// the category downloads slowed so that they overlap. Afterwards the list holds exactly the
// products of the last fill clicked, in order, with their own columns, label and pictures.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "forms/names.h"
#include "harness.h"

namespace {

const char* const download_buttons[] = {ctl::男装_按钮, ctl::手机配件_按钮, ctl::家电_按钮,
                                        ctl::吃货_按钮, ctl::母婴_按钮,     ctl::鞋包_按钮,
                                        ctl::配饰_按钮};
// The files of download_buttons, in the same order.
const char* const download_files[] = {"nanzhuan", "shoujipeijian", "jiadian", "chihuo",
                                      "muyin",    "xiebao",        "peishi"};
const char* const search_texts[] = {"", "a", "zhuan", "1", "xyz", "i2"};

struct Fixture {
  std::map<std::string, std::vector<Product>> files;  // by file name
  std::vector<Product> home;
  std::map<Text, Product> by_name;
};

Fixture stress_fixture(TestStore& store) {
  Fixture f;
  f.home = numbered_products("home", 19, &store);
  put_pictures(store, f.home);
  store.put_wrapped("/shuju.ini", home_catalogue(f.home, update_time));
  const int counts[] = {11, 9, 17, 0, 8, 3, 12, 1};
  for (int i = 0; i < 8; ++i) {
    std::vector<Product> products = numbered_products(category_files[i], counts[i], &store);
    for (std::size_t k = 0; k < products.size(); k += 3) products[k].coupon = products[k].shop;
    put_catalogue(store, std::string("/") + category_files[i] + ".dat", products);
    store.delay(std::string("/") + category_files[i] + ".dat", 5 + 4 * i);
    f.files[category_files[i]] = products;
  }
  for (const auto& [file, products] : f.files) {
    for (const Product& p : products) f.by_name[gbk(p.name)] = p;
  }
  for (const Product& p : f.home) f.by_name[gbk(p.name)] = p;
  store.put_wrapped("/vornik.dat", gbk("最新版本[20161113]"));
  store.put_raw("/count/count.asp", "ok");
  return f;
}

// The search's list: the names that hold the text, in the search's category order.
std::vector<Text> search_result(const Fixture& f, const char* text) {
  std::vector<Text> found;
  for (const char* file : category_files) {
    for (const Product& p : f.files.at(file)) {
      if (!p.name.empty() && p.name.find(text) != std::string::npos) found.push_back(gbk(p.name));
    }
  }
  return found;
}

// Every list one fill can leave: home, each category, each search.
std::set<std::vector<Text>> possible_lists(const Fixture& f) {
  std::set<std::vector<Text>> lists;
  lists.insert(names_of(f.home));
  for (const auto& [file, products] : f.files) lists.insert(names_of(products));
  for (const char* text : search_texts) lists.insert(search_result(f, text));
  return lists;
}

class Stress : public ::testing::TestWithParam<unsigned> {};

TEST_P(Stress, RandomClicksWhileLoadsRunLeaveOneWholeFill) {
  TestStore store;
  const Fixture f = stress_fixture(store);
  const std::set<std::vector<Text>> lists = possible_lists(f);
  install_recording_host();
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    std::mt19937 rng(GetParam());
    std::vector<Text> last_asked = names_of(f.home);  // what the last fill asked for lists
    for (int step = 0; step < 120; ++step) {
      switch (rng() % 7) {
        case 0:
        case 1: {
          const std::size_t row = rng() % 7;
          click(main_w, download_buttons[row]);
          last_asked = names_of(f.files.at(download_files[row]));
          break;
        }
        case 2:
          if (rng() % 2 == 0) {
            click(main_w, ctl::女装_按钮);
            last_asked = names_of(f.files.at("nvzhuan"));
          } else {
            click(main_w, ctl::首页_按钮);
            last_asked = names_of(f.home);
          }
          break;
        case 3: {
          const char* text = search_texts[rng() % std::size(search_texts)];
          set_search_text(text);
          click(main_w, ctl::按钮EX1);
          last_asked = search_result(f, text);
          break;
        }
        case 4:
          click(main_w, ctl::前一页按钮);
          break;
        case 5:
          click(main_w, ctl::后一页按钮);
          break;
        default:
          // Let some of the work go ahead before the next burst.
          if (rng() % 3 == 0) {
            ASSERT_TRUE(wait_list_settled());
          }
          break;
      }
    }
    ASSERT_TRUE(wait_list_settled());

    const std::vector<Text> names = list_names();
    EXPECT_EQ(lists.count(names), 1u) << names.size() << " items";
    // Whatever order the downloads ended in, the last fill asked for won.
    EXPECT_EQ(names, last_asked);
    const int pages = list_page_count();
    const int page = list_current_page();
    EXPECT_EQ(pages, std::max<int>(1, (static_cast<int>(names.size()) + 7) / 8));
    EXPECT_EQ(caption(main_w, ctl::页数标签), std::to_string(page) + "/" + std::to_string(pages));
    for (std::size_t i = 0; i < names.size(); ++i) {
      const int item = static_cast<int>(i) + 1;
      const Product& p = f.by_name.at(names[i]);
      EXPECT_EQ(list_column(item, 1), p.picture);
      EXPECT_EQ(list_column(item, 4), gbk("点我进店铺哦") + p.shop + "~");
      EXPECT_EQ(list_column(item, 5), p.coupon.empty() ? gbk("无") : gbk("哦") + p.coupon + "~");
    }
    // The cards of the page in view show their own pictures.
    const int first = (page - 1) * 8 + 1;
    const int last = std::min<int>(page * 8, static_cast<int>(names.size()));
    for (int item = first; item <= last; ++item) {
      EXPECT_EQ(picture_colour(picture_value(item)), picture_colour_for(list_column(item, 1)))
          << "item " << item;
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Seeds, Stress, ::testing::Values(7u, 2024u, 90210u));

}  // namespace
