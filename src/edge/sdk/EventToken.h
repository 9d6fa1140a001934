// WebView2.h includes this name; mingw-w64 ships the same header in lower case.
#pragma once
#include <eventtoken.h>
