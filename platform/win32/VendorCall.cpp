#include "platform/win32/VendorCall.h"

#include <malloc.h>

#include <exception>
#include <utility>

namespace kelvo {

namespace {

// The thread's exception chain on 32-bit Windows: records on the stack, linked from fs:[0], each
// with the handler the system calls for an exception raised below it.
struct ChainRecord {
  ChainRecord* next;
  void* handler;
};

ChainRecord* ChainHead() {
  ChainRecord* head;
  asm volatile("movl %%fs:0, %0" : "=r"(head));
  return head;
}

void SetChainHead(ChainRecord* head) { asm volatile("movl %0, %%fs:0" : : "r"(head) : "memory"); }

// One guarded call: its record in the chain (first, so that the handler finds the guard from the
// frame the system hands it), where to resume and what was caught.
struct Guard {
  ChainRecord record;
  void* resume[5];  // __builtin_setjmp's buffer
  uint32_t code = 0;
  uintptr_t address = 0;
};

constexpr DWORD kUnwinding = 0x2 | 0x4;  // EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND

// Whether an address lies in the program's own image (its code, the C++ runtime linked into it).
bool InOwnImage(const void* address) {
  static const auto [begin, end] = [] {
    const auto* base = reinterpret_cast<const uint8_t*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    return std::pair{base, base + nt->OptionalHeader.SizeOfImage};
  }();
  const auto* byte = static_cast<const uint8_t*>(address);
  return byte >= begin && byte < end;
}

__attribute__((noinline, noreturn)) void ResumeAfterFault(Guard* guard) {
  __builtin_longjmp(guard->resume, 1);
}

extern "C" EXCEPTION_DISPOSITION __cdecl VendorFaultHandler(EXCEPTION_RECORD* exception,
                                                            void* frame, CONTEXT*, void*) {
  if ((exception->ExceptionFlags & kUnwinding) != 0) return ExceptionContinueSearch;
  // A fault in the program's own code (a request that ran nested inside a vendor's wait, say) is
  // not the vendor's: it goes on as if the call were not guarded.
  if (InOwnImage(exception->ExceptionAddress)) return ExceptionContinueSearch;
  Guard* guard = static_cast<Guard*>(frame);
  guard->code = exception->ExceptionCode;
  guard->address = reinterpret_cast<uintptr_t>(exception->ExceptionAddress);
  // Back to the guarded call's own frame. The system's dispatcher frames and the vendor's frames
  // below it are simply left; CallVendor puts the chain back as it was before the call.
  ResumeAfterFault(guard);
}

// Runs the call with the guard's record at the head of the chain. Returns true when the call came
// back, false when a fault abandoned it. Kept out of line so that __builtin_setjmp's frame is this
// function's alone.
__attribute__((noinline)) bool RunGuarded(Guard& guard, const std::function<void()>& call,
                                          std::exception_ptr& error) {
  ChainRecord* const saved = ChainHead();
  if (__builtin_setjmp(guard.resume) != 0) {
    SetChainHead(saved);
    return false;
  }
  guard.record.next = saved;
  guard.record.handler = reinterpret_cast<void*>(&VendorFaultHandler);
  SetChainHead(&guard.record);
  // A C++ exception must not leave this frame while the record is in the chain: it is caught
  // here and raised again by the caller.
  try {
    call();
  } catch (...) {
    error = std::current_exception();
  }
  SetChainHead(saved);
  return true;
}

// The slot of the calling thread's vendor calls, if anyone watches them.
thread_local std::atomic<const char*>* watchedSlot = nullptr;

}  // namespace

void WatchVendorCalls(std::atomic<const char*>* slot) { watchedSlot = slot; }

void CallVendor(const char* what, const std::function<void()>& call) {
  Guard guard;
  std::exception_ptr error;
  std::atomic<const char*>* const slot = watchedSlot;
  const char* const outer = slot != nullptr ? slot->exchange(what) : nullptr;
  const bool returned = RunGuarded(guard, call, error);
  if (slot != nullptr) slot->store(outer);
  if (!returned) {
    // The stack's guard page was used up by the overflow: set it again, so that the next
    // overflow is caught as well.
    if (guard.code == EXCEPTION_STACK_OVERFLOW) _resetstkoflw();
    throw VendorFault(what, guard.code, guard.address);
  }
  if (error) std::rethrow_exception(error);
}

}  // namespace kelvo
