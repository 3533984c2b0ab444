// The image group and its handles: decoding, numbering, disposal and loads from many threads.
#include <gtest/gtest.h>

#include <QImage>
#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "kit/iconbox.h"
#include "kit_test_app.h"

namespace {

// A 1 x 1 GIF whose one pixel is red (Qt writes no GIF of its own).
const Bytes red_gif = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00,
                       0x00, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00,
                       0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};

class GroupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_test_app();
    exui_leichushihua_GroupphotoEx(group);
  }
  void TearDown() override { exui_leixiaohui_GroupphotoEx(group); }

  GroupphotoEx group;
};

TEST_F(GroupTest, DecodesTheFivePictureFormatsAndRefusesEverythingElse) {
  exui_chuangjian_GroupphotoEx(group);
  const Bytes png = encoded_picture(30, 20, Qt::blue, "PNG");
  struct Case {
    const char* name;
    Bytes bytes;
    QSize size;  // empty: refused
  };
  const Case cases[] = {
      {"png", png, {30, 20}},
      {"jpeg", encoded_picture(16, 8, Qt::green, "JPEG"), {16, 8}},
      {"bmp", encoded_picture(5, 7, Qt::blue, "BMP"), {5, 7}},
      {"ico", encoded_picture(32, 32, Qt::blue, "ICO"), {32, 32}},
      {"gif", red_gif, {1, 1}},
      {"empty", {}, {}},
      {"garbage", to_bytes("<html>404 Not Found</html>"), {}},
      {"truncated png", Bytes(png.begin(), png.begin() + 40), {}},
      {"ppm", encoded_picture(4, 4, Qt::blue, "PPM"), {}},  // decodable, but not a picture
  };                                                        // format we take from outside
  int expected_number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.bytes.empty() && c.size.isValid());
    const int number = exui_zairuweitucongzijieji_GroupphotoEx(group, c.bytes);
    if (c.size.isEmpty()) {
      EXPECT_EQ(number, -1);
      continue;
    }
    EXPECT_EQ(number, ++expected_number);
    const auto image = image_for_handle(exui_quweitujubing_GroupphotoEx(group, number));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), c.size);
  }
  EXPECT_EQ(group_picture_count(group), expected_number);
  EXPECT_EQ(image_for_handle(exui_quweitujubing_GroupphotoEx(group, 5))->pixelColor(0, 0),
            QColor(Qt::red));
}

TEST_F(GroupTest, NumbersPicturesFromOneWithUniqueHandles) {
  exui_chuangjian_GroupphotoEx(group);
  GroupphotoEx other;
  exui_leichushihua_GroupphotoEx(other);
  exui_chuangjian_GroupphotoEx(other);
  const Bytes picture = encoded_picture(8, 8, Qt::red, "PNG");
  std::set<std::int64_t> handles;
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(exui_zairuweitucongzijieji_GroupphotoEx(group, picture), k);
    EXPECT_EQ(exui_zairuweitucongzijieji_GroupphotoEx(other, picture), k);
    handles.insert(exui_quweitujubing_GroupphotoEx(group, k));
    handles.insert(exui_quweitujubing_GroupphotoEx(other, k));
  }
  EXPECT_EQ(handles.size(), 6u);  // unique across groups
  EXPECT_GT(*handles.begin(), 0);
  for (int number : {0, -1, 4, 1000}) {
    EXPECT_EQ(exui_quweitujubing_GroupphotoEx(group, number), -1) << number;
  }
  exui_leixiaohui_GroupphotoEx(other);
  EXPECT_EQ(group_picture_count(group), 3);
}

TEST_F(GroupTest, TakesPicturesOnlyWhileCreatedAndDisposesOfThemOnEachChange) {
  const Bytes picture = encoded_picture(8, 8, Qt::red, "PNG");
  // Constructed, not yet created.
  EXPECT_EQ(exui_zairuweitucongzijieji_GroupphotoEx(group, picture), -1);
  EXPECT_EQ(group_picture_count(group), 0);

  exui_chuangjian_GroupphotoEx(group);
  ASSERT_EQ(exui_zairuweitucongzijieji_GroupphotoEx(group, picture), 1);
  const std::int64_t first = exui_quweitujubing_GroupphotoEx(group, 1);
  exui_chuangjian_GroupphotoEx(group);  // created again: the old pictures go
  EXPECT_EQ(image_for_handle(first), nullptr);
  EXPECT_EQ(exui_quweitujubing_GroupphotoEx(group, 1), -1);
  EXPECT_EQ(exui_zairuweitucongzijieji_GroupphotoEx(group, picture), 1);

  const std::int64_t second = exui_quweitujubing_GroupphotoEx(group, 1);
  exui_xiaohui_GroupphotoEx(group);
  EXPECT_EQ(image_for_handle(second), nullptr);
  EXPECT_EQ(group_picture_count(group), 0);
  EXPECT_EQ(exui_zairuweitucongzijieji_GroupphotoEx(group, picture), -1);

  exui_chuangjian_GroupphotoEx(group);
  ASSERT_EQ(exui_zairuweitucongzijieji_GroupphotoEx(group, picture), 1);
  const std::int64_t third = exui_quweitujubing_GroupphotoEx(group, 1);
  exui_leixiaohui_GroupphotoEx(group);  // destructed: released, and every call is empty
  EXPECT_EQ(image_for_handle(third), nullptr);
  EXPECT_EQ(exui_zairuweitucongzijieji_GroupphotoEx(group, picture), -1);
  EXPECT_EQ(exui_quweitujubing_GroupphotoEx(group, 1), -1);
  EXPECT_EQ(group_picture_count(group), 0);
  exui_chuangjian_GroupphotoEx(group);  // no group to create: still nothing
  EXPECT_EQ(exui_zairuweitucongzijieji_GroupphotoEx(group, picture), -1);
}

TEST_F(GroupTest, ReleasingKeepsShownPicturesAndNeverReusesNumbers) {
  exui_chuangjian_GroupphotoEx(group);
  const Bytes picture = encoded_picture(8, 8, Qt::red, "PNG");
  std::vector<std::int64_t> handle(5);
  for (int k = 1; k <= 4; ++k) {
    ASSERT_EQ(exui_zairuweitucongzijieji_GroupphotoEx(group, picture), k);
    handle[static_cast<std::size_t>(k)] = exui_quweitujubing_GroupphotoEx(group, k);
  }
  release_pictures_except(group, {handle[2], handle[4], 999999});
  EXPECT_EQ(group_picture_count(group), 2);
  EXPECT_EQ(exui_quweitujubing_GroupphotoEx(group, 1), -1);
  EXPECT_EQ(exui_quweitujubing_GroupphotoEx(group, 2), handle[2]);
  EXPECT_EQ(exui_quweitujubing_GroupphotoEx(group, 3), -1);
  EXPECT_EQ(image_for_handle(handle[1]), nullptr);
  EXPECT_NE(image_for_handle(handle[4]), nullptr);
  EXPECT_EQ(exui_zairuweitucongzijieji_GroupphotoEx(group, picture), 5);
  release_pictures_except(group, {});
  EXPECT_EQ(group_picture_count(group), 0);
}

// Eight loaders append at once: every picture gets its own number, and the handle behind
// each number shows the picture that loader decoded.
TEST_F(GroupTest, LoadsFromManyThreadsAtOnce) {
  exui_chuangjian_GroupphotoEx(group);
  constexpr int threads = 8;
  constexpr int per_thread = 20;
  std::vector<std::vector<int>> numbers(threads);
  std::vector<std::thread> loaders;
  for (int t = 0; t < threads; ++t) {
    loaders.emplace_back([&, t] {
      const Bytes picture = encoded_picture(4 + t, 4, QColor(t * 30, 0, 0), "PNG");
      for (int k = 0; k < per_thread; ++k) {
        numbers[static_cast<std::size_t>(t)].push_back(
            exui_zairuweitucongzijieji_GroupphotoEx(group, picture));
        (void)group_picture_count(group);
      }
    });
  }
  for (auto& loader : loaders) loader.join();

  std::set<int> all;
  for (int t = 0; t < threads; ++t) {
    for (int number : numbers[static_cast<std::size_t>(t)]) {
      all.insert(number);
      const auto image = image_for_handle(exui_quweitujubing_GroupphotoEx(group, number));
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(image->width(), 4 + t);
    }
  }
  EXPECT_EQ(all.size(), static_cast<std::size_t>(threads * per_thread));
  EXPECT_EQ(*all.begin(), 1);
  EXPECT_EQ(*all.rbegin(), threads * per_thread);
}

// Loads racing with destroy and create: whatever the group holds in the end resolves.
TEST_F(GroupTest, LoadsRaceSafelyWithDestroyAndCreate) {
  exui_chuangjian_GroupphotoEx(group);
  std::vector<std::thread> loaders;
  for (int t = 0; t < 4; ++t) {
    loaders.emplace_back([&] {
      const Bytes picture = encoded_picture(6, 6, Qt::blue, "PNG");
      for (int k = 0; k < 40; ++k) (void)exui_zairuweitucongzijieji_GroupphotoEx(group, picture);
    });
  }
  for (int k = 0; k < 30; ++k) {
    exui_xiaohui_GroupphotoEx(group);
    exui_chuangjian_GroupphotoEx(group);
  }
  for (auto& loader : loaders) loader.join();
  const int count = group_picture_count(group);
  for (int number = 1; number <= count; ++number) {
    EXPECT_NE(image_for_handle(exui_quweitujubing_GroupphotoEx(group, number)), nullptr);
  }
}

// A load that returns its handle at once gives the picture it decoded, or -1, even while other
// threads empty and refill the group: a handle looked up by number afterwards could name
// another loader's picture. The loads go on until some of them could be looked at before the
// group let go of them, and the group was emptied meanwhile, so the check is never vacuous.
TEST_F(GroupTest, ALoadsHandleIsItsOwnPictureWhileTheGroupIsEmptied) {
  exui_chuangjian_GroupphotoEx(group);
  std::atomic<bool> done{false};
  std::atomic<int> emptied{0};
  std::thread other([&] {
    const Bytes wide = encoded_picture(9, 4, Qt::red, "PNG");
    while (!done.load()) {
      exui_xiaohui_GroupphotoEx(group);
      exui_chuangjian_GroupphotoEx(group);
      emptied.fetch_add(1);
      (void)exui_zairuweitucongzijieji_GroupphotoEx(group, wide);
    }
  });
  const Bytes narrow = encoded_picture(3, 4, Qt::blue, "PNG");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int loads = 0;
  int seen = 0;  // loads whose picture was still there to look at
  while ((loads < 300 || seen == 0 || emptied.load() == 0) &&
         std::chrono::steady_clock::now() < deadline) {
    ++loads;
    const std::int64_t handle = load_picture_handle(group, narrow);
    if (handle == -1) continue;
    EXPECT_GT(handle, 0);  // -1 is the one value that names no picture
    // The group may have let go of it since, but never of a picture that was another's.
    const auto image = image_for_handle(handle);
    if (image != nullptr) {
      ++seen;
      EXPECT_EQ(image->width(), 3);
    }
  }
  done = true;
  other.join();
  EXPECT_GT(seen, 0) << "of " << loads << " loads";
  EXPECT_GT(emptied.load(), 0);
}

}  // namespace
