// No exception leaves a thread body or a function that Windows or a library
// calls back (a window procedure, a WinHTTP notification, a task): it would
// end the whole program. Each such body runs inside guarded(), which catches
// whatever escapes, writes "<what> failed: <kind of exception>" to the
// start-up log and returns false, so the caller can end its task in order.
// Only the kind is logged: an exception's message may quote the data it
// choked on.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace qv {

// The type of the exception being handled, by its C++ name
// ("std::bad_alloc"); "unknown" when it cannot be told. Call it only inside
// a catch block.
std::string currentExceptionKind() noexcept;

// Logs "<what> failed: <kind>" for the exception being handled. Never throws.
void logEscapedException(std::string_view what) noexcept;

// Runs body(); true when it returned, false when it threw (and was logged).
template <typename Body>
bool guarded(std::string_view what, Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
    return true;
  } catch (...) {
    logEscapedException(what);
    return false;
  }
}

}  // namespace qv
