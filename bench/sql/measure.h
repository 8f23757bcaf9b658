// One side's figures for one statement, each taken in a child process of
// its own, so that a statement that runs away can be stopped (the child is
// killed once a run passes the limit) and no run leaves state behind.
//
// Time: the runner is made and warmed; every text of the statement runs
// once (the answers summed: the answer compared between the sides); then
// trials of `repeats` runs each, where repeats makes a trial last about
// trialSeconds (1 for a statement slower than that; the first pass then
// counts as the first trial). Each figure is the best trial's time divided
// by its runs. A statement whose first run takes more than longSeconds is
// not run again (its first run is its figure).
//
// System calls: the runner is made and warmed; where the side keeps caches
// between statements the statement's first text runs once untimed (its
// caches warm, as for a program that runs statements one after another);
// then it runs with the calls counted.
#pragma once

#include <optional>
#include <string>

#include "bench/sql/answer.h"
#include "bench/sql/runner.h"
#include "bench/sql/statements.h"
#include "bench/sql/syscall_counter.h"

namespace sqlbench {

struct MeasureSettings {
  int trials = 3;
  double limitSeconds = 60;   // a run longer than this is stopped
  double trialSeconds = 0.2;  // short statements are repeated this long
  double longSeconds = 10;    // a run longer than this is not repeated
  bool once = false;          // the first text run once, nothing more (for a profiler)
};

struct Timing {
  bool finished = false;  // false: a run passed the limit
  double cpu = 0;         // seconds of CPU (user and system) a statement
  double wall = 0;        // seconds a statement
  int trials = 0;
  int repeats = 0;        // runs in a trial
  Answer answer;          // every text run once
};

// Throws with the child's message when the statement fails on that side.
// Requires: as MakeRunner; the caller holds no open table or connection.
Timing MeasureStatement(Side side, const Place& place, const Catalog& catalog, const Statement& s,
                        const MeasureSettings& settings);

// The system calls of one run; nothing when a run passed the limit. Throws
// as MeasureStatement, and when the counter cannot be opened.
// Requires: as MeasureStatement; the caller holds a SyscallCounter open
// for the whole counting (the tracepoints stay registered, so the child's
// counter opens and closes quickly).
std::optional<SyscallCounts> CountStatement(Side side, const Place& place, const Catalog& catalog,
                                            const Statement& s, double limitSeconds);

}  // namespace sqlbench
