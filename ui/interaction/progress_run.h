// ProgressRun: a long run (printing, writing a PDF) as the keeper sees it:
// how far it has come, and a Cancel that stops it. The interaction object
// starts one; the run reports to it between its steps.
#pragma once

class ProgressRun {
 public:
  virtual ~ProgressRun();
  // done of total steps are done (total 0: not known yet). Answers false
  // once the keeper has cancelled: the run then stops and undoes what it
  // has written.
  virtual bool Advance(int done, int total) = 0;
};
