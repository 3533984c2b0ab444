// A wrapped store file of a given size, made of catalogue-like GBK text (no zero byte).
#pragma once

#include <random>

#include "net/payload.h"

inline Text sample_plain(std::size_t bytes, std::uint32_t seed = 20161113) {
  static const Text record = gbk("商品图片[http://127.0.0.1/p/1.jpg]商品名字[连衣裙 夏季 新款]") +
                             gbk("商品价格[39.9]商品说明[包邮 竇泄]商品有效期[2016-11-30]|");
  std::mt19937 rng(seed);
  Text plain;
  plain.reserve(bytes + record.size());
  while (plain.size() < bytes) {
    plain += record;
    plain += std::to_string(rng());  // so no two records are alike
  }
  plain.resize(bytes);
  return plain;
}

inline Text sample_wrapped(std::size_t wrapped_bytes) {
  return wrap_payload(sample_plain(wrapped_bytes / 2), unwrap_key());
}
