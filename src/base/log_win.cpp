/*
 * Supplies the process id on Windows, which already returns it unsigned.
 */
#include <windows.h>

#include "base/log.h"

namespace qv {

std::uint32_t currentProcessId() noexcept { return GetCurrentProcessId(); }

}  // namespace qv
