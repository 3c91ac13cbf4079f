// Where the shop's items stand: the rectangle of each item's picture in the
// shop window, which is also where it is clicked and where its picture is
// cut from the shop scene.
#pragma once

#include <cstddef>

namespace tw {

struct ShopRect {
  int x, y, width, height;
};

inline constexpr size_t kShopItemCount = 17;

// clang-format off
inline constexpr ShopRect kShopItemRects[kShopItemCount] = {
    {5, 36, 224, 172},  {257, 27, 48, 219},  {326, 27, 48, 220},   {404, 73, 103, 106},
    {542, 106, 69, 67}, {644, 80, 41, 94},   {720, 102, 60, 69},   {10, 257, 267, 173},
    {312, 304, 67, 95}, {420, 324, 46, 61},  {500, 324, 81, 59},   {609, 286, 97, 116},
    {721, 321, 63, 57}, {58, 462, 130, 102}, {228, 451, 254, 130}, {521, 484, 53, 63},
    {616, 472, 78, 94},
};
// clang-format on

}  // namespace tw
