// Paging through the list: the boxes at both ends, the page label, and the pictures fetched
// for the page in view only, never set on a list refilled since.
#include <gtest/gtest.h>

#include "browser/globals.h"
#include "forms/names.h"
#include "harness.h"

namespace {

const Text title_info = gbk("信息 :");
const Text first_page = gbk("已经是第一页了哦");
const Text last_page = gbk("已经是最后一页了哦");

std::vector<std::string> pictures(const std::string& prefix, int from, int to) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) out.push_back("/pic/" + prefix + std::to_string(i));
  return out;
}

struct Step {
  const char* button;
  const char* label;
  int first_picture, last_picture;  // the home pictures fetched for the page in view
  const Text* box;                  // the box shown, or null
};

// 20 home items make 3 pages; each step shows its page's pictures and only those.
TEST(Paging, BothEndsBoxesLabelAndPicturesOfThePageInView) {
  TestStore store;
  fill_default_store(store, 20);
  RecordingHost& host = install_recording_host();
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    const auto first = pictures("home", 1, 8);
    std::vector<std::string> start;
    for (const std::string& p : store.paths()) {
      if (p.rfind("/pic/", 0) == 0) start.push_back(p);
    }
    EXPECT_EQ(start, first);

    const Step steps[] = {
        {ctl::前一页按钮, "1/3", 1, 8, &first_page}, {ctl::后一页按钮, "2/3", 9, 16, nullptr},
        {ctl::后一页按钮, "3/3", 17, 20, nullptr},   {ctl::后一页按钮, "3/3", 17, 20, &last_page},
        {ctl::前一页按钮, "2/3", 9, 16, nullptr},    {ctl::前一页按钮, "1/3", 1, 8, nullptr},
    };
    for (const Step& s : steps) {
      const std::size_t requests = store.requests().size();
      const std::size_t boxes = host.boxes().size();
      click(main_w, s.button);
      ASSERT_TRUE(wait_list_settled());
      EXPECT_EQ(caption(main_w, ctl::页数标签), s.label);
      EXPECT_EQ(store.paths(requests), pictures("home", s.first_picture, s.last_picture))
          << s.label;
      const std::vector<RecordingHost::Box> all = host.boxes();
      if (s.box != nullptr) {
        ASSERT_EQ(all.size(), boxes + 1);
        EXPECT_EQ(all.back().title, title_info);
        EXPECT_EQ(all.back().text, *s.box);
        EXPECT_EQ(all.back().delay_ms, 2000);
      } else {
        EXPECT_EQ(all.size(), boxes);
      }
    }
  });
}

// While the box is up the page label stays empty; it is written once the box has closed.
TEST(Paging, LabelEmptyWhileTheBoxIsOpen) {
  TestStore store;
  fill_default_store(store, 9);
  RecordingHost& host = install_recording_host();
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    host.set_hold_boxes(true);
    click(main_w, ctl::前一页按钮);
    ASSERT_TRUE(wait_for([&] { return host.boxes().size() == 2; }));  // pre-load's, then ours
    EXPECT_EQ(caption(main_w, ctl::页数标签), "");
    host.close_boxes();
    ASSERT_TRUE(wait_for([] { return caption(main_w, ctl::页数标签) == "1/2"; }));
    host.set_hold_boxes(false);
    ASSERT_TRUE(wait_list_settled());
  });
}

// An empty list has one page: both buttons answer with their box, the label reads 1/1 and no
// picture is fetched.
TEST(Paging, EmptyListHasOnePage) {
  TestStore store;
  fill_default_store(store, 3);
  RecordingHost& host = install_recording_host();
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    store.put_wrapped("/jiadian.dat", catalogue({}));
    click(main_w, ctl::家电_按钮);
    ASSERT_TRUE(wait_list_settled());
    const std::size_t requests = store.requests().size();
    for (const char* button : {ctl::前一页按钮, ctl::后一页按钮}) {
      click(main_w, button);
      ASSERT_TRUE(wait_list_settled());
      EXPECT_EQ(caption(main_w, ctl::页数标签), "1/1");
    }
    EXPECT_TRUE(store.paths(requests).empty());
  });
  const auto boxes = boxes_titled(host, title_info);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, first_page);
  EXPECT_EQ(boxes[1].text, last_page);
}

// After paging the home list to page 3 a category shows its page 1, and going back answers
// that this is the first page.
TEST(Paging, NewCategoryStartsOnPageOne) {
  TestStore store;
  fill_default_store(store, 20);
  RecordingHost& host = install_recording_host();
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    put_catalogue(store, "/chihuo.dat", numbered_products("food", 10, &store));
    click(main_w, ctl::后一页按钮);
    click(main_w, ctl::后一页按钮);
    ASSERT_TRUE(wait_list_settled());
    ASSERT_EQ(caption(main_w, ctl::页数标签), "3/3");
    click(main_w, ctl::吃货_按钮);
    ASSERT_TRUE(wait_list_settled());
    EXPECT_EQ(caption(main_w, ctl::页数标签), "1/2");
    EXPECT_EQ(list_current_page(), 1);
    click(main_w, ctl::前一页按钮);
    ASSERT_TRUE(wait_list_settled());
    EXPECT_EQ(caption(main_w, ctl::页数标签), "1/2");
  });
  const auto boxes = boxes_titled(host, title_info);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, first_page);
}

// Each card of the page shows the picture of its own address; an empty address is never
// requested; a picture that fails on a later visit leaves its card without one.
TEST(Paging, PicturesOfTheirOwnAddressOrNone) {
  TestStore store;
  fill_default_store(store, 3);
  std::vector<Product> products = numbered_products("toy", 10, &store);
  products[2].picture.clear();
  install_recording_host();
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    put_catalogue(store, "/muyin.dat", products);
    const std::size_t requests = store.requests().size();
    click(main_w, ctl::母婴_按钮);
    ASSERT_TRUE(wait_list_settled());
    std::vector<std::string> expected = {"/muyin.dat"};
    for (int i : {1, 2, 4, 5, 6, 7, 8}) expected.push_back("/pic/toy" + std::to_string(i));
    EXPECT_EQ(store.paths(requests), expected);
    for (int item = 1; item <= 8; ++item) {
      if (item == 3) {
        EXPECT_EQ(picture_colour(picture_value(item)), -1);
        continue;
      }
      EXPECT_EQ(picture_colour(picture_value(item)),
                picture_colour_for(products[static_cast<std::size_t>(item - 1)].picture))
          << "item " << item;
    }
    // Page 2 and back: page 1's pictures are requested again; toy1's now fails.
    store.remove("/pic/toy1");
    click(main_w, ctl::后一页按钮);
    ASSERT_TRUE(wait_list_settled());
    click(main_w, ctl::前一页按钮);
    ASSERT_TRUE(wait_list_settled());
    EXPECT_EQ(picture_colour(picture_value(1)), -1);
    EXPECT_EQ(picture_colour(picture_value(2)), picture_colour_for(products[1].picture));
  });
}

// A picture loader that read the home list's addresses before a refill never sets a picture on
// the new list, and asks for no further picture of the old one: the held picture arrives after
// 男装 has been listed with its own.
TEST(Paging, StaleLoaderLeavesTheRefilledListAlone) {
  TestStore store;
  fill_default_store(store, 8);
  store.hold("/pic/home1");
  install_recording_host();
  run_program(store, [&] {
    ASSERT_TRUE(wait_for([] { return window_visible(main_w); }, 30000));
    ASSERT_TRUE(wait_for([&] { return store.request_count("/pic/home1") == 1; }));
    click(main_w, ctl::男装_按钮);
    const std::vector<Product> men = numbered_products("nanzhuan", 3, &store);
    const auto own_pictures = [&] {
      if (list_names() != names_of(men)) return false;
      for (int item = 1; item <= 3; ++item) {
        if (picture_colour(picture_value(item)) !=
            picture_colour_for(men[static_cast<std::size_t>(item - 1)].picture)) {
          return false;
        }
      }
      return true;
    };
    ASSERT_TRUE(wait_for(own_pictures));
    store.release("/pic/home1");
    ASSERT_TRUE(wait_list_settled());
    // The old loader's list is gone: after home1 it asked for none of home2 to home8.
    for (int i = 2; i <= 8; ++i) EXPECT_EQ(store.request_count("/pic/home" + std::to_string(i)), 0);
    EXPECT_TRUE(own_pictures());
  });
}

}  // namespace

namespace {

// Paging back and forth fetches the pictures again each time, yet the group keeps no more
// pictures than the list's cards can show.
TEST(Paging, PagingToAndFroDoesNotPileUpPictures) {
  TestStore store;
  fill_default_store(store, 20);
  install_recording_host();
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    for (int round = 0; round < 6; ++round) {
      for (const char* button :
           {ctl::后一页按钮, ctl::后一页按钮, ctl::前一页按钮, ctl::前一页按钮}) {
        click(main_w, button);
        ASSERT_TRUE(wait_list_settled());
      }
    }
    EXPECT_EQ(store.request_count("/pic/home1"), 7);
    EXPECT_EQ(store.request_count("/pic/home17"), 6);
    EXPECT_LE(group_picture_count(picture_group), 20);
    for (int item = 1; item <= 8; ++item) {
      EXPECT_EQ(picture_colour(picture_value(item)), picture_colour_for(list_column(item, 1)));
    }
  });
}

}  // namespace

namespace {

// A paging press while an earlier press's box is still open is carried out once the box has
// gone, in order; a fill asked for meanwhile waits for both.
TEST(Paging, PressesDuringABoxRunInTurn) {
  TestStore store;
  fill_default_store(store, 20);
  RecordingHost& host = install_recording_host();
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    host.set_hold_boxes(true);
    record_text_writes(true);
    click(main_w, ctl::前一页按钮);
    ASSERT_TRUE(wait_for([&] { return host.boxes().size() == 2; }));
    click(main_w, ctl::后一页按钮);
    click(main_w, ctl::后一页按钮);
    click(main_w, ctl::吃货_按钮);
    EXPECT_EQ(caption(main_w, ctl::页数标签), "");
    EXPECT_EQ(list_item_count(), 20);
    host.set_hold_boxes(false);
    host.close_boxes();
    ASSERT_TRUE(wait_list_settled());
    record_text_writes(false);
    EXPECT_EQ(list_names(), names_of(numbered_products("chihuo", 3, nullptr)));
    EXPECT_EQ(text_writes(main_w, ctl::页数标签),
              (std::vector<Text>{"", "1/3", "", "2/3", "", "3/3", "1/1"}));
  });
}

}  // namespace
