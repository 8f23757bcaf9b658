#include "app/forms/welcome_offset.h"

#include <algorithm>

int WelcomeOffset(int area, int panel) {
  const long long twice = static_cast<long long>(area) - panel;  // twice the offset
  // floor(twice / 2) for either sign, then a half goes to the even neighbour.
  long long offset = twice >= 0 ? twice / 2 : -((-twice + 1) / 2);
  if (twice % 2 != 0 && offset % 2 != 0) ++offset;
  return static_cast<int>(std::max<long long>(offset, kMinWelcomeOffset));
}
