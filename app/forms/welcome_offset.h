// Where the welcome panel goes in the results area: centred, but never
// nearer than 5 pixels to the area's top or left edge.
#pragma once

inline constexpr int kMinWelcomeOffset = 5;

// The offset that centres a panel of size panel in an area of size area
// along one axis: (area - panel) / 2 rounded to the nearest integer, halves
// to the even neighbour, then raised to kMinWelcomeOffset when below it.
int WelcomeOffset(int area, int panel);
