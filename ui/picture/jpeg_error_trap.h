// JpegErrorTrap: libjpeg's error manager made safe. libjpeg's default error
// handler ends the process; this one jumps back to the setjmp of the caller
// with the message. The frames the jump leaves must hold nothing with a
// destructor: the calls into libjpeg live in small C-style functions.
#pragma once

// clang-format off
#include <cstdio>   // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
// clang-format on

#include <csetjmp>

struct JpegErrorTrap {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// Sets trap up as the error manager to give a libjpeg object: errors, and
// with warnings_are_errors also warnings (corrupt data), jump to trap->jump
// with the message in trap->message; nothing is printed.
jpeg_error_mgr* ArmJpegErrorTrap(JpegErrorTrap* trap, bool warnings_are_errors);
