// The nine views of the main window: the caption ModeLabel holds while the
// view is current, its notebook page and the title shown with it. Views 1 to
// 4 list the record tables, 5 to 9 are information pages.
#pragma once

#include <array>

struct ViewInfo {
  const char* mode;   // ModeLabel: "Type1" .. "Type9"
  const char* page;   // the notebook page's tab
  const char* title;  // title strip and window caption
};

inline constexpr std::array<ViewInfo, 9> kViews = {{
    {"Type1", "Journal", "Browsing All Zelvo Journal Entries"},
    {"Type2", "Activities", "Browsing All Zelvo Activity Entries"},
    {"Type3", "Photos", "Browsing All Zelvo Photos"},
    {"Type4", "Internet", "Browsing All Internet Zelvo Links"},
    {"Type5", "Color ID", "Zelvo Colors and Identification"},
    {"Type6", "Feeding Habits", "Zelvo Feeding Habits"},
    {"Type7", "Personality Traits", "Zelvo Personality Traits"},
    {"Type8", "Health Tips", "Zelvo Health Tips"},
    {"Type9", "Definitions", "Zelvo Definitions"},
}};

// The first information view (1-based); its picture is Image1.
inline constexpr int kFirstInformationView = 5;

// The pictures of the information pages in "pics", Image1 .. Image5.
inline constexpr std::array<const char*, 5> kInformationPictures = {
    "pas6.bmp", "pink1.bmp", "purple1.bmp", "royal1.bmp", "red1.bmp"};

// Captions of ModeLabel that select no view.
inline constexpr char kModeIntroduction[] = "Introduction Window";
inline constexpr char kModeProgramOptions[] = "Program Options";
inline constexpr char kModeUserGuide[] = "Help-UsersGuide";
inline constexpr char kModeHelpdesk[] = "Help-Helpdesk";
inline constexpr char kModeAbout[] = "Help-About";
inline constexpr char kModeExit[] = "Exit System";
