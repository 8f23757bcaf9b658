/*
 * Fills in libjpeg's standard error manager, then replaces the handlers that would exit or print.
 */
#include "ui/picture/jpeg_error_trap.h"

namespace {

[[noreturn]] void JumpOnError(j_common_ptr info) {
  // The cast relies on manager being the first member of JpegErrorTrap.
  auto* trap = reinterpret_cast<JpegErrorTrap*>(info->err);
  (*info->err->format_message)(info, trap->message);
  std::longjmp(trap->jump, 1);
}

void JumpOnWarning(j_common_ptr info, int level) {
  if (level < 0) JumpOnError(info);  // level -1 is a warning; others are traces
}

void Silent(j_common_ptr) {}

}  // namespace

jpeg_error_mgr* ArmJpegErrorTrap(JpegErrorTrap* trap, bool warnings_are_errors) {
  // Comes first because it sets all handlers, including the format_message that JumpOnError calls.
  jpeg_error_mgr* manager = jpeg_std_error(&trap->manager);
  manager->error_exit = JumpOnError;
  if (warnings_are_errors) manager->emit_message = JumpOnWarning;
  manager->output_message = Silent;
  return manager;
}
