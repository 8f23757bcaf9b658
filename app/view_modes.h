// The captions of the main window's hidden ModeLabel that name its nine
// views: "Type1" .. "Type4" the record views (journal entries, activities,
// photographs, links), "Type5" .. "Type9" the information pages.
#pragma once

#include <array>

inline constexpr std::array<const char*, 9> kViewModes = {"Type1", "Type2", "Type3", "Type4", "Type5",
                                                          "Type6", "Type7", "Type8", "Type9"};
