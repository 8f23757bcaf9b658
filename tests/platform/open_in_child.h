// A file held open by another process, for the share-mode tests: a child
// opens path and keeps it open until it is killed (or the object goes).
//
//   OpenInChild other(path, false, false);   // read-only, shared
//   ASSERT_TRUE(other.Holds());
//   ... checks against a file open elsewhere ...
//   other.Kill();
#pragma once

#include <string>

#include "platform/file.h"
#include "support/child_process.h"

class OpenInChild {
 public:
  OpenInChild(const std::string& path, bool writable, bool exclusive)
      : child_([path, writable, exclusive](testing_support::ChildProcess::Channel& ch) {
          platform::File f;
          if (f.Open(path, writable, exclusive) != 0) return 1;
          ch.Send('r');
          ch.Receive();
          return 0;
        }) {}

  // Waits until the child has the file open; false when its open failed.
  bool Holds() { return child_.Receive() == 'r'; }
  // Ends the child (and with it its open); answers its end as ChildProcess::Kill.
  int Kill() { return child_.Kill(); }

 private:
  testing_support::ChildProcess child_;
};
