// The program's own titles.
#pragma once

// The application title: the title of the boxes in which the message guard
// reports errors.
inline constexpr char kApplicationTitle[] = "Zelvo Maintenance Software";

// The main window's caption until the first view is shown, and the name the
// other windows use for the program.
inline constexpr char kProgramName[] = "Zelvo Care & Maintenance Software";

// The title of the confirmation boxes (the exit and delete questions).
inline constexpr char kQuestionTitle[] = "Confirm";
