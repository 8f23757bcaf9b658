// startup_bench: what a keeper waits for at every start. For journals of 0,
// 1,000 and 10,000 entries per record table (a 50 KB picture on every
// photograph and link) it times the data module's creation (the database
// connects and the schema routine repairs and restructures all five
// tables) and OpenDBs (the tables opened shared, no first run), and, to
// say what costs what, the repair and the restructure of each table alone.
//
//   startup_bench [--sizes=N,N,...] [--trials=N] [--dir=PATH]
//
// Each figure is the best of the trials (default 3), in milliseconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/data/datamodule.h"
#include "app/schema/create_data_tables.h"
#include "app/schema/table_schema.h"
#include "app/startup/open_dbs.h"
#include "classlib/application.h"
#include "components/session/session_unit.h"
#include "components/table/varnel_table.h"
#include "tools/journal_filler/journal_filler.h"

namespace {

struct Options {
  std::vector<int> sizes{0, 1000, 10000};
  int trials = 3;
  std::string directory;
};

bool Parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--sizes=", 0) == 0) {
      options.sizes.clear();
      std::string list = arg.substr(8);
      size_t start = 0;
      while (start <= list.size()) {
        const size_t comma = list.find(',', start);
        const std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (item.empty()) return false;
        options.sizes.push_back(std::atoi(item.c_str()));
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
    } else if (arg.rfind("--trials=", 0) == 0) {
      options.trials = std::max(1, std::atoi(arg.c_str() + 9));
    } else if (arg.rfind("--dir=", 0) == 0) {
      options.directory = arg.substr(6);
    } else {
      return false;
    }
  }
  return !options.sizes.empty();
}

double BestMillis(int trials, const std::function<void()>& work) {
  double best = 1e300;
  for (int t = 0; t < trials; ++t) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

struct ComponentDeleter {
  void operator()(TComponent* component) const { delete component; }
};

class NoSplash : public OpeningProgress {
 public:
  void ShowLoading() override {}
  void Pause() override {}
};

// A table component on folder/data/spec's table, set as the schema
// routine sets its own, with the restructure definitions of spec.
std::unique_ptr<TVarnelTable> SchemaTable(const std::string& folder, const JournalTableSpec& spec) {
  auto table = std::make_unique<TVarnelTable>(nullptr);
  table->SetDatabaseName(folder + "/data");
  table->SetTableName(spec.TableName);
  table->SetExclusive(true);
  DefineTableRestructure(*table, spec);
  DefineTableIndexes(*table, spec);
  return table;
}

void RunSize(const std::string& base, int entries, int trials) {
  const std::string folder = base + "/" + std::to_string(entries);
  std::filesystem::create_directories(folder);
  std::fprintf(stderr, "filling %d entries per table...\n", entries);
  filler::FillJournal(folder, entries);

  const auto saved = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  const double create = BestMillis(trials, [] {
    std::unique_ptr<TDatamodule1, ComponentDeleter> module(new TDatamodule1(&Application()));
  });
  std::unique_ptr<TDatamodule1, ComponentDeleter> module(new TDatamodule1(&Application()));
  NoSplash splash;
  const double open = BestMillis(trials, [&] {
    OpenDBs(splash, *module);
    for (TVarnelTable* table : {module->Type1Table, module->Type2Table, module->Type3Table, module->Type4Table}) {
      table->Close();
    }
  });
  module.reset();
  std::filesystem::current_path(saved);

  std::printf("%7d entries: data module created %9.1f ms, OpenDBs %7.1f ms, start %9.1f ms\n", entries, create, open,
              create + open);
  for (const JournalTableSpec& spec : JournalTables()) {
    auto table = SchemaTable(folder, spec);
    const double repair = BestMillis(trials, [&] { table->RepairTable(); });
    const double restructure = BestMillis(trials, [&] { table->RestructureTable(0, 0, 1, 0, false, "", "", 512); });
    std::printf("    %-13s repair %9.1f ms, restructure %9.1f ms\n", spec.TableName, repair, restructure);
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, options)) {
    std::fprintf(stderr, "usage: %s [--sizes=N,N,...] [--trials=N] [--dir=PATH]\n", argv[0]);
    return 2;
  }
  const bool temporary = options.directory.empty();
  std::string base = options.directory;
  if (temporary) {
    char templ[] = "/tmp/startup_bench.XXXXXX";
    if (::mkdtemp(templ) == nullptr) {
      std::perror("startup_bench");
      return 1;
    }
    base = templ;
  }
  int code = 0;
  StartDataAccessComponents();
  try {
    for (int entries : options.sizes) RunSize(base, entries, options.trials);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "startup_bench: %s\n", e.what());
    code = 1;
  }
  EndDataAccessComponents();
  if (temporary) std::filesystem::remove_all(base);
  return code;
}
