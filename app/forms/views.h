// The nine views of the main window: the caption ModeLabel holds while the
// view is current, its notebook page and the title shown with it. Views 1 to
// 4 list the record tables, 5 to 9 are information pages.
#pragma once

#include <array>

#include "app/view_modes.h"

struct ViewInfo {
  const char* mode;   // ModeLabel: "Type1" .. "Type9"
  const char* page;   // the notebook page's tab
  const char* title;  // title strip and window caption
};

inline constexpr std::array<ViewInfo, 9> kViews = {{
    {kViewModes[0], "Journal", "Browsing All Zelvo Journal Entries"},
    {kViewModes[1], "Activities", "Browsing All Zelvo Activity Entries"},
    {kViewModes[2], "Photos", "Browsing All Zelvo Photos"},
    {kViewModes[3], "Internet", "Browsing All Internet Zelvo Links"},
    {kViewModes[4], "Color ID", "Zelvo Colors and Identification"},
    {kViewModes[5], "Feeding Habits", "Zelvo Feeding Habits"},
    {kViewModes[6], "Personality Traits", "Zelvo Personality Traits"},
    {kViewModes[7], "Health Tips", "Zelvo Health Tips"},
    {kViewModes[8], "Definitions", "Zelvo Definitions"},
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
