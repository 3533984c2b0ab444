// Names of the windows' controls as the templates give them, shared by the templates and the
// code that addresses the controls, so that a misspelt name cannot silently address nothing.
#pragma once

namespace ctl {

// main_window
inline constexpr const char* 时钟3 = "时钟3";
inline constexpr const char* 小绿条1 = "小绿条1";
inline constexpr const char* 小绿条 = "小绿条";
inline constexpr const char* 配饰_按钮 = "配饰_按钮";
inline constexpr const char* 美妆_按钮 = "美妆_按钮";
inline constexpr const char* 鞋包_按钮 = "鞋包_按钮";
inline constexpr const char* 母婴_按钮 = "母婴_按钮";
inline constexpr const char* 吃货_按钮 = "吃货_按钮";
inline constexpr const char* 家电_按钮 = "家电_按钮";
inline constexpr const char* 手机配件_按钮 = "手机配件_按钮";
inline constexpr const char* 首页_按钮 = "首页_按钮";
inline constexpr const char* 按钮EX1 = "按钮EX1";
inline constexpr const char* 标签EX2 = "标签EX2";
inline constexpr const char* 编辑框EX1 = "编辑框EX1";
inline constexpr const char* 男装_按钮 = "男装_按钮";
inline constexpr const char* 女装_按钮 = "女装_按钮";
inline constexpr const char* 九块九_按钮 = "九块九_按钮";
inline constexpr const char* 时钟2 = "时钟2";
inline constexpr const char* 公告标签 = "公告标签";
inline constexpr const char* 公告底图 = "公告底图";
inline constexpr const char* 图片框EX1 = "图片框EX1";
inline constexpr const char* 图片框EX2 = "图片框EX2";
inline constexpr const char* 图片列表框 = "图片列表框";
inline constexpr const char* 标签EX1 = "标签EX1";
inline constexpr const char* 天猫按钮 = "天猫按钮";
inline constexpr const char* 淘宝包邮按钮 = "淘宝包邮按钮";
inline constexpr const char* 关闭按钮 = "关闭按钮";
inline constexpr const char* 缩小按钮 = "缩小按钮";
inline constexpr const char* 九块九按钮 = "九块九按钮";
inline constexpr const char* 时钟1 = "时钟1";
inline constexpr const char* 使用次数 = "使用次数";
inline constexpr const char* 页数标签 = "页数标签";
inline constexpr const char* 前一页按钮 = "前一页按钮";
inline constexpr const char* 后一页按钮 = "后一页按钮";
inline constexpr const char* 窗口EX1 = "窗口EX1";

// splash_window (标签EX1, 标签EX2, 时钟1, 图片框EX1 and 窗口EX1 share names with main_window's)

// coupon_window
inline constexpr const char* 优惠券链接 = "优惠券链接";
inline constexpr const char* 店铺链接 = "店铺链接";

}  // namespace ctl
