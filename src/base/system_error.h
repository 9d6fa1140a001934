// The operating system's own words for an error code, for logs and for the
// detail of a start-up failure: FormatMessageW on Windows, strerror
// elsewhere. Never fails: a code the system has no text for reads
// "error <code>".
#pragma once

#include <string>

namespace qv {

std::string systemErrorText(unsigned long code);

}  // namespace qv
