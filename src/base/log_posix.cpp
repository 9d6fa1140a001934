/*
 * Supplies the process id from getpid, converted to the shared unsigned type.
 */
#include <unistd.h>

#include "base/log.h"

namespace qv {

std::uint32_t currentProcessId() noexcept { return static_cast<std::uint32_t>(::getpid()); }

}  // namespace qv
