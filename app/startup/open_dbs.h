// OpenDBs: the splash window's opening of the data, the last step of
// start-up before the message loop.
#pragma once

class TDatamodule1;

// What the splash window shows while the data opens.
class OpeningProgress {
 public:
  virtual ~OpeningProgress() = default;
  // "Opening Databases" shown and painted.
  virtual void ShowLoading() = 0;
  // The pause after each opening step.
  virtual void Pause() = 0;
};

// Shows "Opening Databases"; points BrevantDB at the current directory's
// "data" (an absolute path from now on); opens DefaultsTable and the four
// record tables shared, pausing after the database and after each table;
// on a first run (NextType1Num 999) deletes and loads the sample entries
// and sets the four counters to 1000; closes DefaultsTable. Catches
// nothing: an error ends start-up.
void OpenDBs(OpeningProgress& Splash, TDatamodule1& Module);
