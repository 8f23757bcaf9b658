// An information page of the main window's notebook: a scroll box holding
// a heading, a bevel under it, a stretched picture (Image<n>, loaded by the
// main window at its first activation) and a read-only memo of fixed text
// (Memo<n>).
#pragma once

class PictureBox;
class QWidget;

// Fills page with information page n (1..5: "Color and Identification",
// "Feeding Habits", "Personality Traits", "Health Tips", "Definitions") and
// returns its picture box, a child of the page.
// Requires: 1 <= n <= 5; page is empty.
PictureBox* BuildInformationPage(QWidget* page, int n);
