// The web pages of the Help menu.
#pragma once

inline constexpr char kUserGuideAddress[] = "https://www.example.com/zelvo/userguide.html";
inline constexpr char kHelpdeskAddress[] = "https://www.example.com/zelvo/helpdesk.html";
