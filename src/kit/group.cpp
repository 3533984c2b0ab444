// The image group and the registry of image handles. Pictures are decoded on the calling
// thread (QImage is reentrant), so a worker's download never costs the UI thread a decode;
// the list looks a handle up only when it paints.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <mutex>

#include "kit/iconbox.h"

namespace {

struct Registry {
  std::mutex mutex;
  std::unordered_map<std::int64_t, std::shared_ptr<const QImage>> images;
  std::int64_t next = 1;
};

// Never destroyed: a late paint or a worker winding down at exit may still look a handle up.
Registry& registry() {
  static Registry* const instance = new Registry;
  return *instance;
}

// The formats pictures come in; anything else from the network is refused undecoded.
bool accepted_format(const QByteArray& format) {
  return format == "png" || format == "jpeg" || format == "gif" || format == "bmp" ||
         format == "ico";
}

std::shared_ptr<const QImage> decode_picture(const Bytes& bytes) {
  if (bytes.empty()) return nullptr;
  QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  if (!buffer.open(QIODevice::ReadOnly)) return nullptr;
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  if (!accepted_format(reader.format())) return nullptr;
  QImage image = reader.read();
  if (image.isNull()) return nullptr;
  // The format the raster painter draws fastest, converted here rather than at paint time.
  if (image.format() != QImage::Format_ARGB32_Premultiplied) {
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  return std::make_shared<const QImage>(std::move(image));
}

}  // namespace

std::int64_t register_image(std::shared_ptr<const QImage> image) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  const std::int64_t handle = r.next++;
  r.images.emplace(handle, std::move(image));
  return handle;
}

void release_image(std::int64_t handle) {
  std::shared_ptr<const QImage> doomed;  // freed after the lock is let go
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  const auto it = r.images.find(handle);
  if (it == r.images.end()) return;
  doomed = std::move(it->second);
  r.images.erase(it);
}

std::shared_ptr<const QImage> image_for_handle(std::int64_t handle) {
  if (handle <= 0) return nullptr;
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  const auto it = r.images.find(handle);
  return it == r.images.end() ? nullptr : it->second;
}

// ---- The group ----------------------------------------------------------------------------

struct GroupphotoEx::State {
  std::mutex mutex;
  bool created = false;
  bool destructed = false;            // until constructed again, nothing brings it back
  std::vector<std::int64_t> handles;  // picture n at n - 1; 0 once released

  void dispose_all() {
    for (const std::int64_t handle : handles) {
      if (handle != 0) release_image(handle);
    }
    handles.clear();
  }
};

void exui_leichushihua_GroupphotoEx(GroupphotoEx& group) {
  // The state is made once and then only emptied: workers may still read the pointer.
  if (!group.state) {
    group.state = std::make_shared<GroupphotoEx::State>();
    return;
  }
  std::lock_guard lock(group.state->mutex);
  group.state->dispose_all();
  group.state->created = false;
  group.state->destructed = false;
}

void exui_leixiaohui_GroupphotoEx(GroupphotoEx& group) {
  if (!group.state) return;
  {
    std::lock_guard lock(group.state->mutex);
    group.state->dispose_all();
    group.state->created = false;
    group.state->destructed = true;
  }
}

void exui_chuangjian_GroupphotoEx(GroupphotoEx& group, int width, int height) {
  (void)width;  // pictures keep their own sizes; the list scales them to its elements
  (void)height;
  const auto state = group.state;
  if (!state) return;
  std::lock_guard lock(state->mutex);
  state->dispose_all();
  state->created = !state->destructed;
}

void exui_xiaohui_GroupphotoEx(GroupphotoEx& group) {
  const auto state = group.state;
  if (!state) return;
  std::lock_guard lock(state->mutex);
  state->dispose_all();
  state->created = false;
}

namespace {

struct Loaded {
  int number = -1;
  std::int64_t handle = -1;
};

Loaded load_picture(GroupphotoEx& group, const Bytes& bytes) {
  const auto state = group.state;
  if (!state) return {};
  {
    std::lock_guard lock(state->mutex);
    if (!state->created) return {};
  }
  auto image = decode_picture(bytes);  // outside the lock: other loaders go on meanwhile
  if (!image) return {};
  std::lock_guard lock(state->mutex);
  if (!state->created) return {};  // destroyed while we decoded
  const std::int64_t handle = register_image(std::move(image));
  state->handles.push_back(handle);
  return {static_cast<int>(state->handles.size()), handle};
}

}  // namespace

int exui_zairuweitucongzijieji_GroupphotoEx(GroupphotoEx& group, const Bytes& bytes) {
  return load_picture(group, bytes).number;
}

std::int64_t load_picture_handle(GroupphotoEx& group, const Bytes& bytes) {
  return load_picture(group, bytes).handle;
}

std::int64_t exui_quweitujubing_GroupphotoEx(GroupphotoEx& group, int number) {
  const auto state = group.state;
  if (!state) return -1;
  std::lock_guard lock(state->mutex);
  if (number < 1 || number > static_cast<int>(state->handles.size())) return -1;
  const std::int64_t handle = state->handles[static_cast<std::size_t>(number) - 1];
  return handle != 0 ? handle : -1;
}

int group_picture_count(GroupphotoEx& group) {
  const auto state = group.state;
  if (!state) return 0;
  std::lock_guard lock(state->mutex);
  return static_cast<int>(
      std::count_if(state->handles.begin(), state->handles.end(), [](auto h) { return h != 0; }));
}

void release_pictures_except(GroupphotoEx& group, const std::unordered_set<std::int64_t>& keep) {
  const auto state = group.state;
  if (!state) return;
  std::lock_guard lock(state->mutex);
  for (std::int64_t& handle : state->handles) {
    if (handle != 0 && !keep.contains(handle)) {
      release_image(handle);
      handle = 0;
    }
  }
}
