// The boundary every routine that another module calls keeps: the exports, the
// routine-table entries and the engine's callbacks.
//
// No C++ exception may leave a plug-in. Above us are the host's or the engine's frames,
// which know nothing of our exceptions: one that got there would end the game (and on
// Windows, where each module has its own unwinder, it cannot even be caught there). The
// one exception the plug-ins' own code can raise is std::bad_alloc, when a 32-bit game
// has run out of address space; the routines are written so that the allocation comes
// before any change, so that a failing one leaves the object as it was and sends
// nothing, and the boundary turns it into the routine's neutral result: 0 for an
// action or a condition, 0, 0.0 or the empty text for an expression.
//
// The boundary is free on the normal path: both toolchains (System V i386 and
// mingw-w64 with DWARF-2 unwinding) handle exceptions through tables, so a try block
// emits no instruction on the path that does not throw; the handler and the tables
// that lead to it lie apart from the code and are read only while an exception unwinds.
#pragma once

#include <utility>

namespace ombrix {

// Runs body(); when it throws, whatever it throws, gives neutral() instead.
template <class Body, class Neutral>
inline auto atBoundary(Body&& body, Neutral&& neutral) noexcept -> decltype(body()) {
  try {
    return body();
  } catch (...) {
    return neutral();
  }
}

// An object whose creation ran out of memory: its cursor, which creation stores only
// once everything else the object owns has been allocated, was never stored. Every
// routine and export then leaves the object alone (destroying it frees nothing: the
// failed creation freed what it had taken).
template <class Rec>
bool instanceCreated(const Rec& rec) {
  return rec.cursor != nullptr;
}

}  // namespace ombrix
