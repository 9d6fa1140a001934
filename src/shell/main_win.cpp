// Entry point of Quarvelin.exe. The window, tray and sync worker arrive with
// the shell; until then the program only records that it ran.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  return 0;
}
