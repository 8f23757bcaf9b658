// Registers QuickWrites (quick_writes.h) in every test program that links
// this object: their tests write without waiting for the disk.
#include "support/quick_writes.h"

namespace {

::testing::Environment* const quickWrites = ::testing::AddGlobalTestEnvironment(new testing_support::QuickWrites);

}  // namespace
