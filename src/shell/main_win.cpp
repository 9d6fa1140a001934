// Quarvelin.exe: start-up, the window, the message loop and the orderly end.
// Every decision lives in the controller; this file makes the Windows calls.
#include <windows.h>
#include <commctrl.h>
#include <dwmapi.h>
#include <objbase.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

#include "base/guard.h"
#include "base/handle_win.h"
#include "base/log.h"
#include "base/system_error.h"
#include "base/text.h"
#include "build_config.h"
#include "edge/chromium_host_win.h"
#include "edge/loader_file.h"
#include "edge/loader_module_win.h"
#include "ui/appearance.h"
#include "ui/layout.h"
#include "ui/window_ops_win.h"
#include "shell/app_controller.h"
#include "base/window_messages.h"
#include "panel/paint_win.h"
#include "panel/theme.h"
#include "panel/theme_win.h"
#include "shell/shell_ops_win.h"
#include "shell/startup.h"
#include "shell/startup_win.h"
#include "sync/worker.h"
#include "webui/webui_page.h"

namespace qv {
namespace {

constexpr DWORD kWindowStyle = WS_POPUP | WS_CLIPCHILDREN;
constexpr DWORD kDarkMode = 20;      // DWMWA_USE_IMMERSIVE_DARK_MODE
constexpr DWORD kCaptionColour = 35; // DWMWA_CAPTION_COLOR
constexpr COLORREF kCaption = colorRef(palette.Caption);

// Wakes the UI thread from the sync worker.
class windowPoster final : public uiPoster {
 public:
  void setWindow(HWND window) { window_.store(window); }
  void post(unsigned message) override {
    if (HWND w = window_.load()) PostMessageW(w, message, 0, 0);
  }

 private:
  std::atomic<HWND> window_{nullptr};
};

// Everything the UI thread holds for the run.
struct uiThread {
  explicit uiThread(const shellSettings& settings)
      : loader(joinPath(settings.dataFolder, kRuntimeFolderName), embeddedLoader()),
        runtime(loader),
        controller(win, shell, sync, poster, quitSignal, settings, runtime,
                   {joinPath(settings.dataFolder, kWebDataFolderName), config::kWebView2DownloadPage,
                    logoResource()},
                   {pageResource, ctrlDown}, logoResource) {}

  // The emblem and the page as the build embedded them.
  static std::string logoResource() { return programResource(GetModuleHandleW(nullptr), L"LOGO"); }
  static std::string pageResource() { return programResource(GetModuleHandleW(nullptr), kWebPageResource); }
  // Ctrl held while the key event is dispatched (bit 15 of the key state).
  static bool ctrlDown() { return (GetKeyState(VK_CONTROL) & 0x8000) != 0; }

  win32WindowOps win;
  win32ShellOps shell;
  windowPoster poster;
  syncShared sync{poster};
  signal quitSignal;
  // WebView2's loader (one outcome for the run); it outlives the web face's hosts.
  loaderModule loader;
  edgeRuntime runtime;
  appController controller;  // the UI core, the overlay tasks, the drawn panel and the web page
  theme look;
  paintBuffer paintCache;  // the off-screen bitmap, while the window is shown
};

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* ui = reinterpret_cast<uiThread*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (ui == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  // Nothing may unwind through Windows: a message whose handling fails is
  // logged and left to DefWindowProcW.
  std::optional<LRESULT> answer;
  char what[40];
  std::snprintf(what, sizeof what, "window message 0x%X", message);
  guarded(what, [&] {
    switch (message) {
      case WM_PAINT:
        // The panel draws the web interface's note as its last step.
        paintApp(window, ui->look, [ui](canvas& dc) { ui->controller.paint(dc); }, ui->paintCache);
        answer = 0;
        return;
      case WM_SHOWWINDOW:
        // Hidden to the tray, nothing is painted until it is shown again.
        if (wParam == FALSE) ui->paintCache.release();
        if (auto handled = ui->controller.handleMessage(message, wParam, lParam)) answer = *handled;
        return;
      case WM_DRAWITEM:
        answer = drawButtonItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), ui->look,
                                ui->controller.ui().uiScale);
        return;
      case WM_CTLCOLOREDIT:
        answer = ctlColorEdit(reinterpret_cast<HDC>(wParam), ui->look);
        return;
      default:
        if (auto handled = ui->controller.handleMessage(message, wParam, lParam)) answer = *handled;
    }
  });
  if (answer) return *answer;
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND control(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style, const rect& box, int dpi, int id,
             HFONT font) {
  HWND c = CreateWindowExW(0, className, text, style | WS_CHILD | WS_VISIBLE, scaled(box.Left, dpi),
                           scaled(box.Top, dpi), scaled(box.width(), dpi), scaled(box.height(), dpi), parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  if (c != nullptr) SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  return c;
}

HICON loadIcon(HINSTANCE instance, int size) {
  return static_cast<HICON>(LoadImageW(instance, L"APP", IMAGE_ICON, size, size, LR_SHARED));
}

int screenDpi() {
  const uniqueScreenDc screen(GetDC(nullptr));
  const int dpi = screen ? GetDeviceCaps(screen.get(), LOGPIXELSY) : 0;
  return dpi == 0 ? 96 : dpi;
}

void runMessageLoop(appController& controller) {
  MSG msg;
  for (;;) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) return;
    // Posted to the thread: the hotkeys belong to no window.
    if (controller.threadMessage(msg.message, msg.wParam)) continue;
    if (controller.offerToDialog(msg.message) &&
        IsDialogMessageW(reinterpret_cast<HWND>(controller.ui().mainWindow), &msg)) {
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// From the mutex on: the window, the tasks and the loop. The mutex and the
// log are closed by the caller.
void runWindow(uiThread& ui, const std::string& dataFolder) {
  appController& app = ui.controller;
  SetProcessDPIAware();
  HINSTANCE instance = GetModuleHandleW(nullptr);
  HICON large = loadIcon(instance, 32);
  HICON small = loadIcon(instance, 16);
  if (large == nullptr) large = LoadIconW(nullptr, IDI_APPLICATION);
  if (small == nullptr) small = large;

  const std::wstring className = wide(kWindowClassName).value_or(L"");
  WNDCLASSW wc{};
  wc.lpfnWndProc = windowProc;
  wc.hInstance = instance;
  wc.hIcon = large;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = className.c_str();
  if (RegisterClassW(&wc) == 0) {
    const error cause(systemErrorText(GetLastError()));
    startupError(stageName(startupStage::windowClass), &cause, stageMessage(startupStage::windowClass),
                 showStartupMessage);
    return;
  }

  const int dpi = screenDpi();
  app.ui().uiScale = dpi;
  ui.look = initTheme(dpi);

  RECT outer{0, 0, scaled(kExpanded.Width, dpi), scaled(kExpanded.Height, dpi)};
  AdjustWindowRectEx(&outer, kWindowStyle, FALSE, 0);
  const int width = outer.right - outer.left, height = outer.bottom - outer.top;
  const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  HWND window = CreateWindowExW(WS_EX_APPWINDOW, className.c_str(), L"Quarvelin", kWindowStyle, x, y, width, height,
                                nullptr, nullptr, instance, &ui);
  if (window == nullptr) {
    const error cause(systemErrorText(GetLastError()));
    startupError(stageName(startupStage::createWindow), &cause, stageMessage(startupStage::createWindow),
                 showStartupMessage);
    destroyTheme(ui.look);
    return;
  }
  app.ui().mainWindow = reinterpret_cast<std::uintptr_t>(window);
  ui.win.setWindow(window);
  ui.shell.setWindow(instance, window, small);
  ui.poster.setWindow(window);

  SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large));
  const BOOL dark = TRUE;
  DwmSetWindowAttribute(window, kDarkMode, &dark, sizeof dark);
  DwmSetWindowAttribute(window, kCaptionColour, &kCaption, sizeof kCaption);

  // Hidden until the controller places and shows them on the Profil tab.
  HWND codeEdit = control(window, L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, kCodeEditBox, dpi, idCodeEdit,
                          ui.look.fontNormal.get());
  HWND pairButton = control(window, L"BUTTON", L"Leagă", WS_TABSTOP | BS_OWNERDRAW, kPairButtonBox, dpi,
                            idPairButton, ui.look.fontNormal.get());
  if (codeEdit != nullptr) {
    SendMessageW(codeEdit, EM_SETLIMITTEXT, 40, 0);
    SendMessageW(codeEdit, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(L"Codul primit în Discord"));
    ShowWindow(codeEdit, SW_HIDE);
  }
  if (pairButton != nullptr) ShowWindow(pairButton, SW_HIDE);

  app.modes().registerOverlayShortcuts();
  app.setTaskbarCreatedMessage(RegisterWindowMessageW(L"TaskbarCreated"));

  app.modes().showSurface(true);
  startupLog().log("window visible");
  PostMessageW(window, msgAddTray, 0, 0);
  PostMessageW(window, msgLoadLogo, 0, 0);

  workerSettings settings;
  settings.statePath = joinPath(dataFolder, "state.json");
  std::jthread syncWorker([&ui, settings] { worker(settings, ui.sync, ui.quitSignal); });
  // However the loop ends, even by a throw, the worker is told to stop
  // before it is joined: otherwise the join waits for ever.
  struct closeOnExit {
    decltype(ui.quitSignal)& quit;
    ~closeOnExit() { quit.close(); }
  } const stopWorker{ui.quitSignal};
  ui.controller.tasks().startOverlayFeed();

  PostMessageW(window, msgStartWeb, 0, 0);
  startupLog().log("message loop ready");
  runMessageLoop(app);
  // A loop that ended on a GetMessageW failure leaves the window alive: end it
  // in order too, before the state its procedure uses goes away.
  if (IsWindow(window)) DestroyWindow(window);

  // The worker saves what it has and ends once quitSignal is closed (on
  // WM_DESTROY); nothing is cut off half-written.
  ui.quitSignal.close();
  ui.sync.workerDone.wait(std::stop_token{});
  syncWorker.join();
  destroyTheme(ui.look);
}

int run() {
  // The UI thread is a single-threaded apartment for the whole run (the
  // embedded browser needs one).
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  const std::string dataFolder = appDataDir();
  const appearance saved = loadAppearance(joinPath(dataFolder, "appearance.json"));
  auto closeLog = openStartupLog(dataFolder);
  // Not fatal: only the web interface needs the apartment, and it falls back
  // to the drawn panel. A GUI program has no console to say it on.
  if (FAILED(com)) {
    startupLog().logf("Warning: CoInitializeEx call failed: E=%08lx", static_cast<unsigned long>(com));
  }

  const std::wstring mutexName = wide(kMutexName).value_or(L"");
  // Held for the whole run; its existence is what a second copy looks for.
  uniqueHandle mutex(CreateMutexW(nullptr, FALSE, mutexName.c_str()));
  if (!mutex) {
    const error cause(systemErrorText(GetLastError()));
    startupError(stageName(startupStage::mutex), &cause, stageMessage(startupStage::mutex), showStartupMessage);
    closeLog();
    return 0;
  }
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    startupLog().log("existing instance; waiting for activation");
    const bool answered = awaitActivation(
        activateExisting, [] { return std::chrono::steady_clock::now(); },
        [](std::chrono::nanoseconds d) { std::this_thread::sleep_for(d); }, kActivationLimit);
    if (answered) {
      startupLog().log("existing instance activated");
    } else {
      startupError(stageName(startupStage::activationTimeout), nullptr, stageMessage(startupStage::activationTimeout),
                   showStartupMessage);
    }
    mutex.reset();
    closeLog();
    return 0;
  }

  {
    auto ui = std::make_unique<uiThread>(shellSettings{dataFolder, config::kSiteOrigin});
    ui->controller.applyAppearance(saved);
    runWindow(*ui, dataFolder);
  }
  mutex.reset();
  closeLog();
  if (SUCCEEDED(com)) CoUninitialize();
  return 0;
}

}  // namespace
}  // namespace qv

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // Libraries loaded by name come from System32 only, never from the
  // executable's folder (Downloads, for a downloaded copy), the current
  // folder or the PATH, which others may write to. The system libraries that
  // are not KnownDLLs are delay-loaded imports, so none of them has been
  // loaded yet: delay_load_win.cpp asks for System32 whenever one is.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  int exitCode = 0;
  qv::guarded("UI thread", [&] { exitCode = qv::run(); });
  return exitCode;
}
