// The interface kit: skinned controls, the paged product list, the image group, font values,
// the kit message box and the control repaint. The system calls the kit by the kit's export
// names. Every list operation takes the window and the list's name first and may be called
// from any thread (the run time carries it out on the user-interface thread).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "runtime/runtime.h"

// ---- The paged product list (IconboxEx) ---------------------------------------------------

inline constexpr int IconboxEx_columns = 7;
// Cell element kinds.
inline constexpr int element_text = 0;
inline constexpr int element_picture = 1;
inline constexpr int element_button = 2;

// Removes every item; the list then has one page and shows page 1.
void exui_shanchuquanbu_IconboxEx(WindowId window, const char* list);
// Appends one item after the last (position, value, no-redraw flag and count omitted).
// Returns the new item's 1-based number (0 when the list does not exist).
int exui_charuxiangmu_IconboxEx(WindowId window, const char* list);
// The same append for a caller that knows the new item's number already: handed over without
// waiting, so a fill costs no round trip to the user-interface thread a card.
void append_item_posted(WindowId window, const char* list);
void exui_zhiwenben_IconboxEx(WindowId window, const char* list, int item, int column,
                              const Text& text, bool no_redraw = false);
Text exui_quwenben_IconboxEx(WindowId window, const char* list, int item, int column);
// Column value; for column 1 an image handle (-1: no picture). The list owns no picture.
void exui_zhishuzhi_IconboxEx(WindowId window, const char* list, int item, int column,
                              std::int64_t value);
std::int64_t exui_qushuzhi_IconboxEx(WindowId window, const char* list, int item, int column);
int exui_quzongxiangmushu_IconboxEx(WindowId window, const char* list);
int exui_quzongyeshu_IconboxEx(WindowId window, const char* list);   // at least 1
int exui_qudangqianye_IconboxEx(WindowId window, const char* list);  // 1-based
// A page below 1 or above the page count changes nothing and gives false.
bool exui_zhidangqianye_IconboxEx(WindowId window, const char* list, int page);
// Items a page holds as laid out now (columns x rows that fit).
int exui_qumeiyexiangmushu_IconboxEx(WindowId window, const char* list);
// Adds one element to the cell template of every item. font: a kit font value (empty: the
// kit's default font); colour: 0x00BBGGRR.
void exui_charuyuansu_IconboxEx(WindowId window, const char* list, int element, int kind, int x,
                                int y, int width, int height, bool word_wrap = false,
                                int alignment = 0, const Bytes& font = {},
                                std::optional<std::uint32_t> colour = std::nullopt);

// ---- Fonts -------------------------------------------------------------------------------

// A font value from a face name (GBK), a size in pixels, a GDI+ style, an alpha and a mode.
Bytes exui_shengchengziti_qitamingling(const Text& face, int size, int style = 0, int alpha = 255,
                                       int mode = 0, int extra1 = 0, int extra2 = 0,
                                       int extra3 = 0);
// The FontSpec a font value was made from (nullopt for bytes that are no font value).
std::optional<FontSpec> font_from_value(const Bytes& value);

// ---- The image group (GroupphotoEx) -------------------------------------------------------

// Holds decoded pictures numbered from 1 in the order of loading, each with an image handle a
// list item can show. Thread-safe: pictures may be decoded and loaded on any thread.
struct GroupphotoEx {
  struct State;
  std::shared_ptr<State> state;
};

void exui_leichushihua_GroupphotoEx(GroupphotoEx& group);  // construct: empty, not created
// Destruct: releases every picture; the group accepts none until made again. The group's
// small bookkeeping stays, so a worker still holding the group at exit finds it empty.
void exui_leixiaohui_GroupphotoEx(GroupphotoEx& group);
void exui_chuangjian_GroupphotoEx(GroupphotoEx& group, int width = 0, int height = 0);
void exui_xiaohui_GroupphotoEx(GroupphotoEx& group);  // disposes of every picture; not created
// Decodes and appends a picture (PNG, JPEG, GIF, BMP, ICO). Its number, or -1 when the group
// is not created or the bytes are no picture.
int exui_zairuweitucongzijieji_GroupphotoEx(GroupphotoEx& group, const Bytes& bytes);
// -1 for a number below 1 or above the count (or a picture released since).
std::int64_t exui_quweitujubing_GroupphotoEx(GroupphotoEx& group, int number);
// Decodes and appends a picture and returns its image handle, in one step: a group emptied
// between a load and a look-up by number would give another picture's handle, or none. -1 as
// for the load.
std::int64_t load_picture_handle(GroupphotoEx& group, const Bytes& bytes);
int group_picture_count(GroupphotoEx& group);  // pictures held now (released ones excluded)
// Releases every picture of the group whose handle no item of the list shows.
void release_unshown_pictures(GroupphotoEx& group, WindowId window, const char* list);

// ---- Boxes and repaint --------------------------------------------------------------------

// The kit message box: title, text and a delay after which it closes itself (0: never).
// Modal for the calling thread; a worker's box never holds up the user-interface thread.
int exui_xinxikuangEX_qitamingling(const Text& title, const Text& text, int delay_ms = 0);

// Redraws a kit control (by its native handle) into its window.
void exui_zujianshuaxindaochuangkou_kuozhanjiekou(WindowHandle control);

// Registers the kit's controls with the run time; init_runtime() calls it, tests that
// build windows from their own templates call it before init_runtime_with.
void register_kit_controls();
