/*
 * Makes the main window 826 by 708 and packs its controls tighter. It moves the window buttons,
 * the category bar buttons (from a table of left edges and widths, all in one smaller font), the
 * search controls, the product list with smaller cells, and the paging row.
 */
#include "browser/compact.h"

#include "browser/globals.h"
#include "forms/names.h"
#include "kit/kit.h"

void apply_compact_layout() {
  constexpr WindowId w = WindowId::main_window;
  Bytes compact_bar_font = exui_shengchengziti_qitamingling(gbk("12"), 12, 3, 255, 3);
  set_property(w, nullptr, Prop::width, 826);
  set_property(w, nullptr, Prop::height, 708);
  set_property(w, ctl::缩小按钮, Prop::left, 762);
  set_property(w, ctl::关闭按钮, Prop::left, 796);
  struct BarButton {
    const char* name;
    int left;
    int width;
  };
  // Each button starts about where the one before it ends: 首页_按钮 at 6 with width 82 ends at 88,
  // where 九块九_按钮 begins. move_underline reads these values back, so the underline follows the new
  // positions.
  static constexpr BarButton bar[] = {
      {ctl::首页_按钮, 6, 82},   {ctl::九块九_按钮, 88, 57},    {ctl::女装_按钮, 146, 46},
      {ctl::男装_按钮, 191, 42}, {ctl::手机配件_按钮, 233, 65}, {ctl::家电_按钮, 298, 46},
      {ctl::吃货_按钮, 344, 44}, {ctl::母婴_按钮, 388, 39},     {ctl::鞋包_按钮, 427, 43},
      {ctl::美妆_按钮, 470, 44}, {ctl::配饰_按钮, 514, 41},
  };
  for (const BarButton& b : bar) {
    set_property(w, b.name, Prop::left, b.left);
    set_property(w, b.name, Prop::width, b.width);
    // The one font made at the top serves every bar button.
    set_property(w, b.name, Prop::font, compact_bar_font);
  }
  set_property(w, ctl::编辑框EX1, Prop::left, 564);
  set_property(w, ctl::编辑框EX1, Prop::width, 197);
  set_property(w, ctl::标签EX2, Prop::left, 574);
  set_property(w, ctl::标签EX2, Prop::width, 178);
  set_property(w, ctl::按钮EX1, Prop::left, 763);
  set_property(w, ctl::按钮EX1, Prop::width, 46);
  set_property(w, ctl::图片列表框, Prop::left, 19);
  set_property(w, ctl::图片列表框, Prop::width, 785);
  set_property(w, ctl::图片列表框, Prop::height, 545);
  // These are compact.h's card sizes, 190 by 265.
  set_property(w, ctl::图片列表框, Prop::cell_width, compact_cell_width);
  set_property(w, ctl::图片列表框, Prop::cell_height, compact_cell_height);
  set_property(w, ctl::前一页按钮, Prop::left, 279);
  set_property(w, ctl::前一页按钮, Prop::top, 663);
  set_property(w, ctl::页数标签, Prop::left, 347);
  set_property(w, ctl::页数标签, Prop::top, 663);
  set_property(w, ctl::后一页按钮, Prop::left, 415);
  set_property(w, ctl::后一页按钮, Prop::top, 663);
  set_property(w, ctl::图片列表框, Prop::top, 114);
  compact_bar_font.clear();
}
