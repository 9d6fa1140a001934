// Natively the token key lives in a per-user folder; tests point it at their
// scratch folder so they never touch the real one. Windows uses DPAPI and
// needs nothing.
#pragma once

#include <cstdlib>

#include "support/temp_folder.h"

namespace qv::test {

class privateKeyFolder {
 public:
  explicit privateKeyFolder(const tempFolder& dir) {
#ifndef _WIN32
    ::setenv("QV_PROTECT_KEY_DIR", dir.file("keys").c_str(), 1);
#else
    (void)dir;
#endif
  }
  ~privateKeyFolder() {
#ifndef _WIN32
    ::unsetenv("QV_PROTECT_KEY_DIR");
#endif
  }
  privateKeyFolder(const privateKeyFolder&) = delete;
  privateKeyFolder& operator=(const privateKeyFolder&) = delete;
};

}  // namespace qv::test
