// The deals browser's own texts, each written once and held in GBK.
#pragma once

#include "runtime/text.h"

namespace texts {

// Record fields and the update time.
inline const Text tag_picture_url = gbk("商品图片[");
inline const Text tag_name = gbk("商品名字[");
inline const Text tag_price = gbk("商品价格[");
inline const Text tag_description = gbk("商品说明[");
inline const Text tag_shop_link = gbk("商品链接[");
inline const Text tag_validity = gbk("商品有效期[");
inline const Text tag_coupon_link = gbk("优惠券链接[");
inline const Text tag_update_time = gbk("更新[");
inline const Text field_end = "]";
inline const Text record_separator = "|";

// List columns and links.
inline const Text shop_link_prefix = gbk("点我进店铺哦");
inline const Text coupon_link_prefix = gbk("哦");
inline const Text no_coupon_text = gbk("无");
inline const Text link_start_mark = gbk("哦");
inline const Text link_end_mark = "~";

// Progress, page label, strip, splash.
inline const Text progress_prefix = gbk("数据正在加载中：");
inline const Text progress_marker = gbk("加载中：");
inline const Text percent = "%";
inline const Text hundred_percent = "100%";
inline const Text strip_prefix = gbk("数据更新时间：");
inline const Text splash_time_prefix = gbk("活动数据更新时间：") + "\r\n";
inline const Text page_separator = "/";

// Boxes.
inline const Text title_hint = gbk("提示 :");
inline const Text nine_nine_not_open = gbk("九块九暂时未开通请等待哦~");
inline const Text beauty_not_open = gbk("这个版本暂时木有开通美妆哦");
inline const Text title_info = gbk("信息 :");
inline const Text first_page_already = gbk("已经是第一页了哦");
inline const Text last_page_already = gbk("已经是最后一页了哦");
inline const Text title_preload = gbk("提示：");
inline const Text preload_done = gbk("数据加载完毕~");
inline const Text title_notice = gbk("公告 :");
inline const Text title_new_version = gbk("有新版本 :");
inline const Text offer_update = gbk("有新版本是否更新？ ") + "\r\n";
inline const Text forced_current = gbk("当前版本为:");
inline const Text forced_latest = "\r\n" + gbk("，最新版本：");
inline const Text line_break = "\r\n";
// Ours: said when start-up could not load the home catalogue, and when the store answered with
// a catalogue that holds no product.
inline const Text load_failed = gbk("活动数据加载失败，请检查网络后重试~");
inline const Text no_products = gbk("活动数据暂时没有商品哦，请稍后再来看看~");
// Ours: the pre-load's closing box when not every category file arrived, and the box of a
// category whose download failed.
inline const Text preload_incomplete = gbk("部分分类数据加载失败，请检查网络后重试~");
inline const Text category_load_failed = gbk("分类数据加载失败，请检查网络后重试~");
// Ours: said when a link is no web address the browser can be given.
inline const Text link_refused = gbk("链接地址有误，无法打开~");
// Ours: said when the desktop could not hand a link to a browser (none is installed).
inline const Text link_not_opened = gbk("链接无法在浏览器中打开，请检查是否安装了浏览器~");

// The version-and-notice file.
inline const Text tag_latest_version = gbk("最新版本[");
inline const Text tag_update_notes = gbk("更新内容[");
inline const Text tag_notice = gbk("公告[");
inline const Text tag_force_update = gbk("是否强制更新[");
inline const Text tag_update_url = gbk("更新地址[");
inline const Text forced_yes = gbk("是");

// The tray.
inline const Text tray_tip = "Vornik";

}  // namespace texts
