// The list's exports. Each finds the list by window and name on the user-interface thread:
// calls without a result are posted (a worker's UiBatch gathers them), calls with one wait.
#include "kit/iconbox.h"

namespace {

// Gives back the widget of the control with this name in the window. It is null when no control
// has the name or the control found is not an IconboxControl (the dynamic_cast fails), so every
// export below treats a wrong name like a missing list.
IconboxWidget* find_list(WindowId window, const std::string& name) {
  auto* control = dynamic_cast<IconboxControl*>(find_control(window, name));
  return control != nullptr ? control->list() : nullptr;
}

// A null name becomes the empty string, so no std::string is ever built from a null pointer. The
// name is copied into a std::string, and the posted lambda keeps its own copy of it.
std::string list_name(const char* list) { return list != nullptr ? list : ""; }

template <typename Work>
void post_to_list(WindowId window, const char* list, Work work) {
  // The name and the work are captured by value because a posted call may run after this function
  // has returned. The list is looked up only when the call runs, so a list removed in between just
  // skips the work.
  auto run = [window, name = list_name(list), work = std::move(work)] {
    if (IconboxWidget* found = find_list(window, name)) work(*found);
  };
  // On the UI thread the work runs at once, before the caller's next step; from any other thread
  // it is queued and this returns without waiting for it.
  if (on_ui_thread()) {
    run();
  } else {
    post_to_ui(std::move(run));
  }
}

// The work's result, or `empty` when the list does not exist or the loop has ended.
template <typename Result, typename Work>
Result ask_list(WindowId window, const char* list, Result empty, Work work) {
  // Starts as `empty`, so a missing list, or a run that never happens, returns it unchanged.
  Result result = std::move(empty);
  const std::string name = list_name(list);
  // Capturing result and name by reference relies on run_on_ui returning only once run has
  // finished.
  auto run = [&] {
    if (IconboxWidget* found = find_list(window, name)) result = work(*found);
  };
  if (on_ui_thread()) {
    run();
  } else {
    run_on_ui(run);
  }
  return result;
}

}  // namespace

// Each call of the factory builds an IconboxControl, which makes the widget from the template and
// passes the event sink on to it.
void register_iconbox_control() {
  register_control_factory(
      ControlKind::IconboxEx, [](const ControlTemplate& tmpl, QWidget* parent, EventSink raise) {
        return std::make_unique<IconboxControl>(tmpl, parent, std::move(raise));
      });
}

void exui_shanchuquanbu_IconboxEx(WindowId window, const char* list) {
  post_to_list(window, list, [](IconboxWidget& w) { w.clear(); });
}

// Waits for the UI thread and returns the new item's 1-based number, or 0 when no list is found.
// append_item_posted does the same append without waiting, so it gives no number.
int exui_charuxiangmu_IconboxEx(WindowId window, const char* list) {
  return ask_list(window, list, 0, [](IconboxWidget& w) { return w.append_item(); });
}

void append_item_posted(WindowId window, const char* list) {
  post_to_list(window, list, [](IconboxWidget& w) { w.append_item(); });
}

void exui_zhiwenben_IconboxEx(WindowId window, const char* list, int item, int column,
                              const Text& text, bool no_redraw) {
  // The text is copied into the lambda, so the caller may change or free its own copy right after
  // the call. The false that set_text returns for a bad item or column is dropped.
  post_to_list(window, list, [item, column, text, no_redraw](IconboxWidget& w) {
    w.set_text(item, column, text, no_redraw);
  });
}

Text exui_quwenben_IconboxEx(WindowId window, const char* list, int item, int column) {
  return ask_list(window, list, Text(),
                  [item, column](IconboxWidget& w) { return w.text(item, column); });
}

void exui_zhishuzhi_IconboxEx(WindowId window, const char* list, int item, int column,
                              std::int64_t value) {
  post_to_list(window, list,
               [item, column, value](IconboxWidget& w) { w.set_value(item, column, value); });
}

std::int64_t exui_qushuzhi_IconboxEx(WindowId window, const char* list, int item, int column) {
  // A missing list and a stored value of 0 both give 0.
  return ask_list(window, list, std::int64_t{0},
                  [item, column](IconboxWidget& w) { return w.value(item, column); });
}

int exui_quzongxiangmushu_IconboxEx(WindowId window, const char* list) {
  return ask_list(window, list, 0, [](IconboxWidget& w) { return w.item_count(); });
}

int exui_quzongyeshu_IconboxEx(WindowId window, const char* list) {
  return ask_list(window, list, 0, [](IconboxWidget& w) { return w.page_count(); });
}

int exui_qudangqianye_IconboxEx(WindowId window, const char* list) {
  return ask_list(window, list, 0, [](IconboxWidget& w) { return w.current_page(); });
}

// Gives false for a missing list as well as for a page outside 1 to page_count.
bool exui_zhidangqianye_IconboxEx(WindowId window, const char* list, int page) {
  return ask_list(window, list, false,
                  [page](IconboxWidget& w) { return w.set_current_page(page); });
}

int exui_qumeiyexiangmushu_IconboxEx(WindowId window, const char* list) {
  return ask_list(window, list, 0, [](IconboxWidget& w) { return w.items_per_page(); });
}

void exui_charuyuansu_IconboxEx(WindowId window, const char* list, int element, int kind, int x,
                                int y, int width, int height, bool word_wrap, int alignment,
                                const Bytes& font, std::optional<std::uint32_t> colour) {
  // The rectangle is built before posting, and [=] copies the font bytes and the colour, so they
  // stay valid until the UI thread runs the work.
  post_to_list(window, list, [=, rect = QRect(x, y, width, height)](IconboxWidget& w) {
    w.insert_element(element, kind, rect, word_wrap, alignment, font, colour);
  });
}

// The optional tells a missing list (nullopt, which frees nothing) from a list whose items hold no
// picture (an empty set, which frees every picture of the group).
void release_unshown_pictures(GroupphotoEx& group, WindowId window, const char* list) {
  // The group's lock is never held while the UI thread is asked for something.
  const auto shown = ask_list(
      window, list, std::optional<std::unordered_set<std::int64_t>>(), [](IconboxWidget& w) {
        return std::optional<std::unordered_set<std::int64_t>>(w.picture_handles());
      });
  if (shown) release_pictures_except(group, *shown);  // a missing list keeps everything
}
