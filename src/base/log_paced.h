// Writing an event that a logRepeatLimit paces, so that each place with such
// an event says only what its line is.
#pragma once

#include <functional>
#include <string>

#include "base/log.h"

namespace qv {

// Notes text at now in limit and writes to log what that decides: the line
// (made only when it is due) or the limit's notice; nothing for a repeat.
void logPaced(logWriter& log, logRepeatLimit& limit, const std::string& text, timePoint now,
              const std::function<std::string()>& line);

}  // namespace qv
