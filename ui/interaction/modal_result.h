// Modal results of the windows: what a modal run returns, set by the button
// that closed the window. A window closed by its close box or Escape gives
// mrCancel.
#pragma once

enum ModalResult : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrYes = 6,
  mrNo = 7,
};
