// Window size and position as the forms give them: a window's size is its
// client size (the frame comes on top), and a centred window is centred on
// the available area of its screen.
#pragma once

class QWidget;

// Gives window a client area of width x height pixels and centres it.
// Requires: window is a top-level window.
void PlaceCentred(QWidget* window, int width, int height);

// Centres window (frame included, once it has one) on its screen.
void CentreOnScreen(QWidget* window);
