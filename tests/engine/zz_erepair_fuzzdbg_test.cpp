/*
 * Searches 3,000 seeded random inputs for one whose repaired table fails the audit or that raises
 * an unexpected exception, and prints it in hex. Each input damages a copy of the pristine files,
 * which are then scanned, repaired and audited; an engine error during repair just moves on to the
 * next input.
 */
#include <gtest/gtest.h>
#include <random>
#include "engine_fixture.h"
#include "fuzz/table_fuzz.h"
#include "support/temp_dir.h"
TEST(RepairFuzzDebug, Find) {
  EngineRunning engine;
  testing_support::TempDir dir;
  std::mt19937 random(20240611);
  for (int inputs = 0; inputs < 3000; ++inputs) {
    // Four bytes are the least that make up one mutation.
    std::vector<uint8_t> input(4 + random() % 60);
    for (uint8_t& byte : input) byte = static_cast<uint8_t>(random());
    std::string d = dir.Path("");
    // A copy, since Mutate changes the map in place and Pristine hands out a shared one.
    auto files = table_fuzz::Pristine(d);
    table_fuzz::Mutate(files, input.data(), input.size());
    std::string path = d + "/t.DAT";
    for (const auto& [ext, bytes] : files) repair_test::WriteFile(d + "/t." + ext, bytes);
    // Tells the outer handler how far the input got: 0 scan, 1 repair, 2 audit.
    int stage = 0;
    try {
      try { table_fuzz::Scan(path); } catch (const Exception&) {}
      stage = 1;
      try { repair_test::Repair(path); } catch (const EVarnelEngineError&) { continue; }
      stage = 2;
      std::string f = repair_test::Audit(path);
      if (!f.empty()) { printf("input %d audit %s\n", inputs, f.c_str()); for (auto b : input) printf("%02x", b); printf("\n"); auto log = repair_test::Repair(path); for (auto& m : log) printf("log %s\n", m.c_str()); try { TDataFile t; t.SetExclusive(true); t.SetFileName(path); t.Open(); } catch (const EVarnelEngineError& e) { printf("open %s\n", e.what()); } return; }
    } catch (const std::exception& e) {
      printf("input %d stage %d exception %s type %s\n", inputs, stage, e.what(), typeid(e).name());
      for (auto b : input) printf("%02x", b); printf("\n");
      return;
    }
  }
}
