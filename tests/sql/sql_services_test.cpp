// The SQL layer's services to the engine: installed explicitly at engine
// start, effective without any statement, and a calculated field whose text
// does not compile is tried once per cursor.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "query_fixture.h"
#include "sql/calculated_field_compiler.h"
#include "sql/sql_services.h"

extern char** environ;

namespace sqltest {
namespace {

constexpr char kChildTable[] = "ZELVO_CALC_CHILD_TABLE";

class SqlServicesTest : public QueryTest {
 protected:
  void MakeCalculatedTable() {
    MakeTable("calc",
              {{"a", fcInteger},
               {"total", fcInteger, 0, fsNone, "", "a * 2 + 1"},
               {"broken", fcInteger, 0, fsNone, "", "nosuch + 1"}},
              {{int64_t{1}, nullptr, nullptr}, {int64_t{3}, nullptr, nullptr}});
  }
  static std::vector<std::string> ReadTable(const std::string& path) {
    TDataFile t;
    t.SetFileName(path);
    t.Open();
    return Rows(t);
  }
  const std::vector<std::string> computed_ = {"1|1|3|NULL", "2|3|7|NULL"};
};

// Runs this same test in a new process (so nothing of this one carries
// over) with kChildTable naming the table; returns its exit status.
int RunFreshProcess(const std::string& tablePath) {
  const std::string filter = std::string("--gtest_filter=") +
                             ::testing::UnitTest::GetInstance()->current_test_suite()->name() + "." +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.push_back(std::string(kChildTable) + "=" + tablePath);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string self = "/proc/self/exe";
  char* argv[] = {self.data(), const_cast<char*>(filter.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(SqlServicesTest, AFreshProcessReadsCalculatedFieldsWithoutAnyStatement) {
  if (const char* path = std::getenv(kChildTable)) {
    // The new process: the fixture started the engine and the SQL services;
    // no statement is built here.
    EXPECT_EQ(ReadTable(path), computed_);
    return;
  }
  MakeCalculatedTable();
  EXPECT_EQ(RunFreshProcess(dir_.Path("calc")), 0);
}

TEST_F(SqlServicesTest, WithoutTheServicesCalculatedFieldsReadEmpty) {
  MakeCalculatedTable();
  TDataFile::SetExpressionCompiler({});
  const std::vector<std::string> rows = ReadTable(dir_.Path("calc"));
  InitializeSqlServices();
  EXPECT_EQ(rows, (std::vector<std::string>{"1|1|NULL|NULL", "2|3|NULL|NULL"}));
  EXPECT_EQ(ReadTable(dir_.Path("calc")), computed_);
}

TEST_F(SqlServicesTest, AFieldThatDoesNotCompileIsTriedOncePerCursor) {
  MakeCalculatedTable();
  static int brokenCompiles = 0;
  brokenCompiles = 0;
  TDataFile::SetExpressionCompiler([](TDataFile& table, const FieldDescriptor& field) {
    if (field.name == "broken") ++brokenCompiles;
    return CompileCalculatedField(table, field);
  });
  for (int cursor = 1; cursor <= 2; ++cursor) {
    TDataFile t;
    t.SetFileName(dir_.Path("calc"));
    t.Open();
    for (int pass = 0; pass < 3; ++pass) EXPECT_EQ(Rows(t), computed_);
    EXPECT_EQ(brokenCompiles, cursor);
  }
  InitializeSqlServices();
}

}  // namespace
}  // namespace sqltest
