/*
 * Names the exception in flight through the C++ ABI's type information and logs that name,
 * swallowing any exception raised on the way.
 */
#include "base/guard.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "base/log.h"

namespace qv {

std::string currentExceptionKind() noexcept {
  try {
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (type == nullptr) return "unknown";
    int status = 0;
    char* readable = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    // Keeps the mangled name if demangling fails. The text is copied because the demangler's
    // malloc buffer is freed next.
    std::string kind = status == 0 && readable != nullptr ? readable : type->name();
    std::free(readable);
    return kind;
  } catch (...) {
    return {};
  }
}

void logEscapedException(std::string_view what) noexcept {
  try {
    const std::string kind = currentExceptionKind();
    startupLog().logf("%.*s failed: %s", static_cast<int>(what.size()), what.data(),
                      kind.empty() ? "unknown" : kind.c_str());
  } catch (...) {
    // Nothing left to tell it with.
  }
}

}  // namespace qv
