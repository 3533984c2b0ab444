#include "browser/pictures.h"

#include <atomic>
#include <vector>

#include "browser/fill_order.h"
#include "browser/globals.h"
#include "browser/handlers.h"
#include "browser/product_list.h"
#include "browser/texts.h"
#include "forms/names.h"
#include "kit/kit.h"
#include "net/http_request.h"

namespace {

std::atomic<int> g_active_loaders{0};

void load_page_pictures_thread() { load_page_pictures(); }

// The last page view a loader has taken on (user-interface thread only).
std::uint64_t g_view_taken = 0;

struct PageToLoad {
  std::uint64_t generation = 0;
  std::uint64_t view = 0;
  int first = 0;
  std::vector<Text> addresses;  // column 1 of items first+1 ... first+count
};

// Previous (-1) or next (+1) page, as one step against the fills.
void page_step(int direction) {
  constexpr WindowId w = WindowId::main_window;
  const char* list = ctl::图片列表框;
  begin_page_view();
  set_property(w, ctl::页数标签, Prop::caption, Text());
  page_count = exui_quzongyeshu_IconboxEx(w, list);
  current_page = exui_qudangqianye_IconboxEx(w, list);
  if (direction < 0) {
    if (current_page >= 2) {
      exui_zhidangqianye_IconboxEx(w, list, current_page - 1);
    } else {
      exui_xinxikuangEX_qitamingling(texts::title_info, texts::first_page_already, 2000);
    }
  } else {
    if (current_page < page_count) {
      exui_zhidangqianye_IconboxEx(w, list, current_page + 1);
    } else {
      exui_xinxikuangEX_qitamingling(texts::title_info, texts::last_page_already, 2000);
    }
  }
  current_page = exui_qudangqianye_IconboxEx(w, list);
  write_page_label();
  start_picture_loader();
}

}  // namespace

int active_picture_loaders() { return g_active_loaders.load(); }

void reset_picture_loaders() { g_active_loaders = 0; }

void start_picture_loader() { start_thread(load_page_pictures_thread); }

void load_page_pictures() {
  constexpr WindowId w = WindowId::main_window;
  const char* list = ctl::图片列表框;
  g_active_loaders.fetch_add(1);

  // The page, its items' addresses and the list's generation, read in one step.
  PageToLoad page;
  const bool read = run_on_ui([&page, list] {
    const int p = exui_qudangqianye_IconboxEx(w, list);
    const int n = exui_quzongyeshu_IconboxEx(w, list);
    const int c = exui_quzongxiangmushu_IconboxEx(w, list);
    page.generation = list_generation();
    page.view = page_view();
    // A second loader for the same view (a fill's and a paging press's, started close together)
    // would only fetch the same pictures again.
    if (page.view == g_view_taken) return;
    g_view_taken = page.view;
    page.first = (p - 1) * page_size;
    const int count = p != n ? page_size : c - (n - 1) * page_size;
    for (int k = 1; k <= count; ++k) {
      page.addresses.push_back(exui_quwenben_IconboxEx(w, list, page.first + k, 1));
    }
  });

  for (std::size_t k = 0; read && k < page.addresses.size(); ++k) {
    // Once the list is emptied or paged, the page in view is another loader's.
    if (runtime_stop_flag().load() || page.view != page_view()) break;
    const Text& address = page.addresses[k];
    if (address.empty()) continue;
    const Bytes bytes = http_request(address);
    const std::int64_t handle = load_picture_handle(picture_group, bytes);
    const int item = page.first + static_cast<int>(k) + 1;
    post_to_ui([generation = page.generation, item, handle, list] {
      // A list refilled since the addresses were read keeps its own pictures.
      if (generation == list_generation()) exui_zhishuzhi_IconboxEx(w, list, item, 1, handle);
    });
  }

  // The last loader out lets go of pictures no card shows any more, so paging back and forth
  // does not grow memory without bound. Counting down on the user-interface thread, after this
  // loader's own pictures are set, keeps a picture loaded but not yet shown from going.
  post_to_ui([list] {
    if (g_active_loaders.fetch_sub(1) == 1) release_unshown_pictures(picture_group, w, list);
  });
}

void on_prev_page() {
  list_gate().run_or_defer([] { page_step(-1); });
}

void on_next_page() {
  list_gate().run_or_defer([] { page_step(+1); });
}
