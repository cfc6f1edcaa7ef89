#include "platform/win32/VendorCall.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace kelvo {
namespace {

// What a faulty vendor routine does: writes through a pointer that happens to be null.
__attribute__((noinline)) void WriteThroughNull() {
  volatile int* volatile pointer = nullptr;
  *pointer = 1;
}

__attribute__((noinline)) void DivideByZero() {
  volatile int divisor = 0;
  volatile int quotient = 100 / divisor;
  (void)quotient;
}

TEST(VendorCallTest, AFaultAbandonsTheCallAndIsRaisedWithItsCode) {
  const struct {
    const char* name;
    void (*fault)();
    DWORD code;
  } cases[] = {
      {"null pointer", [] { WriteThroughNull(); }, EXCEPTION_ACCESS_VIOLATION},
      {"division by zero", [] { DivideByZero(); }, EXCEPTION_INT_DIVIDE_BY_ZERO},
      {"exception raised", [] { RaiseException(0xE0424242, 0, 0, nullptr); }, 0xE0424242},
  };
  for (const auto& c : cases) {
    bool after = false;
    try {
      CallVendor("OpenDrawer", [&] {
        c.fault();
        after = true;
      });
      ADD_FAILURE() << c.name << ": no fault raised";
    } catch (const VendorFault& fault) {
      EXPECT_EQ(fault.Code(), c.code) << c.name;
      EXPECT_EQ(std::string(fault.what()).rfind("OpenDrawer avbr\xF6ts: fel 0x", 0), 0u)
          << fault.what();
    }
    EXPECT_FALSE(after) << c.name;
  }
}

TEST(VendorCallTest, TheThreadCarriesOnAfterAFaultAndFaultsAgainAreCaughtAgain) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_THROW(CallVendor("Claim", [] { WriteThroughNull(); }), VendorFault);
    int calls = 0;
    CallVendor("Open", [&] { ++calls; });
    EXPECT_EQ(calls, 1);
  }
}

TEST(VendorCallTest, NestedCallsEachTakeTheirOwnFault) {
  std::string trace;
  try {
    CallVendor("outer", [&] {
      try {
        CallVendor("inner", [] { WriteThroughNull(); });
      } catch (const VendorFault&) {
        trace += "inner fault;";
      }
      trace += "outer goes on;";
      WriteThroughNull();
    });
  } catch (const VendorFault& fault) {
    trace += std::string(fault.what()).substr(0, 5);
  }
  EXPECT_EQ(trace, "inner fault;outer goes on;outer");
}

TEST(VendorCallTest, TheProgramsOwnExceptionsPassUnchanged) {
  EXPECT_THROW(CallVendor("Open", [] { throw std::out_of_range("ours"); }), std::out_of_range);
  int calls = 0;
  CallVendor("Open", [&] { ++calls; });
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace kelvo
