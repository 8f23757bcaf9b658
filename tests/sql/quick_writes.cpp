// This folder's tests write without waiting for the disk (support/quick_writes.h).
#include "support/quick_writes.h"

namespace {

::testing::Environment* const quickWrites = ::testing::AddGlobalTestEnvironment(new testing_support::QuickWrites);

}  // namespace
