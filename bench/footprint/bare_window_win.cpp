// The floor the footprint is measured against: one window and a message
// loop, built with the same toolchain and flags as Quarvelin.exe. Once its
// window shows it appends "window visible" to the file named on its command
// line, in the start-up log's line format, so both launch times read alike.
#include <windows.h>

#include <cstdio>

static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(window, message, wParam, lParam);
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR logPath, int) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = windowProc;
  wc.hInstance = instance;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = L"BareWindow";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, wc.lpszClassName, L"bare", WS_OVERLAPPEDWINDOW, 40, 40, 320, 154, nullptr,
                                nullptr, instance, nullptr);
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  FILETIME utc, local;
  SYSTEMTIME t;
  GetSystemTimePreciseAsFileTime(&utc);
  FileTimeToLocalFileTime(&utc, &local);
  FileTimeToSystemTime(&local, &t);
  const ULARGE_INTEGER ticks{{local.dwLowDateTime, local.dwHighDateTime}};  // 100 ns
  if (FILE* log = _wfopen(logPath, L"a")) {
    std::fprintf(log, "pid=%lu %04u/%02u/%02u %02u:%02u:%02u.%06lu window visible\n", GetCurrentProcessId(), t.wYear,
                 t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, static_cast<unsigned long>(ticks.QuadPart / 10 % 1000000));
    std::fclose(log);
  }
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}
