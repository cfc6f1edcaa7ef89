#include "platform/win32/VendorCall.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

namespace kelvo {
namespace {

// Code that is not the program's own, faulting as a vendor's might: the C runtime's strlen,
// handed a null pointer.
void FaultOutsideTheProgram() {
  using Strlen = size_t(__cdecl*)(const char*);
  const auto strlenOfTheRuntime = reinterpret_cast<Strlen>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("msvcrt.dll"), "strlen")));
  ASSERT_NE(strlenOfTheRuntime, nullptr);
  strlenOfTheRuntime(nullptr);
}

TEST(VendorCallTest, AFaultAbandonsTheCallAndIsRaisedWithItsCode) {
  const struct {
    const char* name;
    void (*fault)();
    DWORD code;
  } cases[] = {
      {"access violation", FaultOutsideTheProgram, EXCEPTION_ACCESS_VIOLATION},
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
    EXPECT_THROW(CallVendor("Claim", FaultOutsideTheProgram), VendorFault);
    int calls = 0;
    CallVendor("Open", [&] { ++calls; });
    EXPECT_EQ(calls, 1);
  }
}

// The head of the thread's exception chain (fs:[0] on 32-bit Windows).
void* ChainHead() {
  void* head;
  asm volatile("movl %%fs:0, %0" : "=r"(head));
  return head;
}

// After a fault the thread's exception chain is exactly as it was before the call: no record of
// the abandoned frames is left in it, so every later fault or exception finds the handlers it
// would have found anyway. Checked on a thread of its own, whose chain no other test has touched.
TEST(VendorCallTest, TheExceptionChainIsAsItWasAfterAFault) {
  std::thread([] {
    void* const before = ChainHead();
    EXPECT_THROW(CallVendor("Claim", FaultOutsideTheProgram), VendorFault);
    EXPECT_EQ(ChainHead(), before);
    CallVendor("Open", [] {});
    EXPECT_EQ(ChainHead(), before);
    EXPECT_THROW(CallVendor("Open", [] { throw std::out_of_range("ours"); }), std::out_of_range);
    EXPECT_EQ(ChainHead(), before);
  }).join();
}

TEST(VendorCallTest, NestedCallsEachTakeTheirOwnFault) {
  std::string trace;
  try {
    CallVendor("outer", [&] {
      try {
        CallVendor("inner", FaultOutsideTheProgram);
      } catch (const VendorFault&) {
        trace += "inner fault;";
      }
      trace += "outer goes on;";
      FaultOutsideTheProgram();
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

// A fault in the program's own code, even inside a vendor call, is not the vendor's to answer
// for: it ends the program as it would unguarded.
TEST(VendorCallDeathTest, AFaultInTheProgramsOwnCodeIsNotTaken) {
  EXPECT_DEATH(
      {
        SetErrorMode(SEM_NOGPFAULTERRORBOX);  // no debugger or crash box for the dying child
        CallVendor("OpenDrawer", [] {
          volatile int* volatile nowhere = nullptr;
          *nowhere = 1;
        });
      },
      "");
}

}  // namespace
}  // namespace kelvo
