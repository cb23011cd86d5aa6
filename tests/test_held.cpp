// Phases run beside the main thread: their lines, memory checks and failures come
// out where the phase is given out, as if it had run there.
#include <gtest/gtest.h>

#include <string>

#include "base/tablesize.h"
#include "text/console.h"
#include "base/fail.h"
#include "base/held.h"

using namespace tav;

namespace {

// The end of the run, taken over so a test can see it.
struct Ended {
  int status;
};
[[noreturn]] void throw_end(int status) { throw Ended{status}; }

class HeldPhases : public testing::Test {
 protected:
  void SetUp() override { set_fail_hook(throw_end); }
  void TearDown() override {
    set_fail_hook(nullptr);
    set_table_memory_limit(0);
  }
};

}  // namespace

TEST_F(HeldPhases, LinesComeOutWhereThePhaseIsGivenOut) {
  testing::internal::CaptureStdout();
  Beside b;
  ASSERT_TRUE(b.start([] {
    say_text("beside 1");
    say_text("beside 2");
  }));
  say_text("main first");
  b.give_out();
  say_text("main last");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " main first\n beside 1\n beside 2\n main last\n");
}

// The main thread holds its own lines while an earlier phase runs beside it; the
// earlier phase's failure ends the run before any of them.
TEST_F(HeldPhases, AnEarlierPhaseComesFirstAndItsFailureEndsTheRun) {
  for (const bool fails : {false, true}) {
    testing::internal::CaptureStdout();
    Beside earlier;
    ASSERT_TRUE(earlier.start([fails] {
      say_text("earlier");
      if (fails) fail(7, " earlier failed");
      say_text("earlier done");
    }));
    tav::Held later;
    {
      HoldHere hold(&later);
      say_text("later");
    }
    int status = 0;
    try {
      earlier.give_out();
      give_out(later);
    } catch (const Ended& e) {
      status = e.status;
    }
    const std::string out = testing::internal::GetCapturedStdout();
    if (fails) {
      EXPECT_EQ(status, 7);
      EXPECT_EQ(out, " earlier\n earlier failed\n");
    } else {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(out, " earlier\n earlier done\n later\n");
    }
  }
}

// A memory check is made when the phase is given out, after the checks made before
// it: a table group too large for what is left ends the run there, and a group too
// large for the whole machine stops the phase at once.
TEST_F(HeldPhases, MemoryChecksAreMadeWhenGivenOut) {
  for (const uint64_t bytes : {uint64_t{600} << 10, uint64_t{2} << 20}) {
    set_table_memory_limit(uint64_t{1} << 20);
    testing::internal::CaptureStdout();
    Beside b;
    ASSERT_TRUE(b.start([bytes] {
      say_text("before");
      TablePlan plan("test tables");
      plan.add(bytes, 1, 1);
      plan.claim();
      say_text("after");
    }));
    b.wait();
    TablePlan first("first tables");  // claimed by the main thread meanwhile
    first.add(uint64_t{600} << 10, 1, 1);
    first.claim();
    int status = 0;
    try {
      b.give_out();
    } catch (const Ended& e) {
      status = e.status;
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, kExitMemory) << bytes;
    EXPECT_EQ(out.rfind(" before\n tavrel: not enough memory for the test tables (", 0), 0u) << out;
    EXPECT_EQ(out.find("after"), std::string::npos) << out;
  }
}
