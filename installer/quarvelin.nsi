; Quarvelin's installer: one user, no administrator rights.
;
; The program goes into the user's local programs folder, starts at logon
; through the user's Run key, and has a Start-menu shortcut and an entry in
; the list of installed programs. Installing over a running copy asks that
; copy to quit the way its tray menu does, waits for it to end, replaces the
; files and starts the new one. The data folder (%LOCALAPPDATA%\Tessomardel:
; the games not yet uploaded, the paired account, the window settings) is
; never touched; the uninstaller only removes the WebView2 loader copy the
; program writes into its Runtime folder.
;
; Built by build.sh, which passes:
;   EXE           the Quarvelin.exe to install
;   OUTFILE       the installer to write
;   VERSION       the version shown to the user ("1.0.0-beta.15")
;   FILE_VERSION  the four-number version of the installer file ("1.0.0.15")
;   ICON          the program's icon group (.ico)
;   SITE          optional: the community site, shown as the program's web page
;   SIGN          optional: sign.sh, which signs the file given to it

Unicode true
Target amd64-unicode
RequestExecutionLevel user
SetCompressor /SOLID lzma
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WinMessages.nsh

!ifndef EXE | OUTFILE | VERSION | FILE_VERSION | ICON
  !error "EXE, OUTFILE, VERSION, FILE_VERSION and ICON must be defined (see build.sh)"
!endif

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quarvelin"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
; What the program answers to: its window class, the single-instance mutex it
; holds for its whole run, and the command of its tray menu's
; "Închide aplicația" (the orderly end: the sync worker saves and stops first).
!define WINDOW_CLASS "TessomardelWindow"
!define MUTEX_NAME "Local\Tessomardel"
!define CMD_QUIT 104
!define SYNCHRONIZE 0x00100000
!define WAIT_OBJECT_0 0
; How long a copy may take to end after the request, and to show its window
; while it is still starting (it holds the mutex before the window exists).
!define QUIT_LIMIT_MS 30000
!define WINDOW_LIMIT_STEPS 100  ; of 100 ms

!ifdef SIGN
  !finalize 'bash "${SIGN}" "%1"' = 0
  !uninstfinalize 'bash "${SIGN}" "%1"' = 0
!endif

Name "Quarvelin"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Quarvelin"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Quarvelin ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

Var wasRunning  ; 1 when a running copy was asked to quit

; ---- pages ------------------------------------------------------------------

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!define MUI_WELCOMEPAGE_TITLE "Instalarea Quarvelin ${VERSION}"
!define MUI_WELCOMEPAGE_TEXT "Quarvelin se instalează doar pentru contul tău, fără drepturi de administrator, în $LOCALAPPDATA\Programs\Quarvelin, și pornește odată cu Windows.$\r$\n$\r$\nDacă Quarvelin rulează acum, îl închid în ordine și îl pornesc din nou la sfârșit. Jocurile încă netrimise și setările tale rămân neatinse."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "Quarvelin este instalat"
!define MUI_FINISHPAGE_TEXT "Îl găsești în meniul Start și lângă ceas; pornește singur la fiecare deschidere a sesiunii Windows."
!define MUI_FINISHPAGE_RUN "$INSTDIR\Quarvelin.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Pornește Quarvelin"
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "Dezinstalez programul, comanda rapidă din meniul Start și pornirea odată cu Windows. Datele tale din $LOCALAPPDATA\Tessomardel (jocurile încă netrimise, contul legat, setările) rămân, ca o reinstalare să continue de unde a rămas."
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "Quarvelin a fost dezinstalat"
!define MUI_FINISHPAGE_TEXT "Datele tale au rămas în $LOCALAPPDATA\Tessomardel. Dacă nu mai ai nevoie de ele, șterge dosarul de mână."
!insertmacro MUI_UNPAGE_FINISH

!insertmacro MUI_LANGUAGE "Romanian"

; No copyright line is claimed for the program here.
!pragma warning disable 9100
VIProductVersion "${FILE_VERSION}"
VIFileVersion "${FILE_VERSION}"
VIAddVersionKey /LANG=${LANG_ROMANIAN} "ProductName" "Quarvelin"
VIAddVersionKey /LANG=${LANG_ROMANIAN} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ROMANIAN} "FileVersion" "${FILE_VERSION}"
VIAddVersionKey /LANG=${LANG_ROMANIAN} "FileDescription" "Instalarea Quarvelin"
VIAddVersionKey /LANG=${LANG_ROMANIAN} "OriginalFilename" "Quarvelin-Setup-${VERSION}.exe"

; ---- the running copy ---------------------------------------------------------

; Asks the copy whose window is in $R0 to quit through its tray menu's command
; and waits until its process has ended. $R2 = 1 when it ended in time.
; Nothing is ever killed: a copy that does not end is left to the user.
!macro QUIT_COPY un
Function ${un}quitCopy
  StrCpy $R2 0
  StrCpy $R4 0
  System::Call 'user32::GetWindowThreadProcessId(p R0, *i .R4) i'
  System::Call 'kernel32::OpenProcess(i ${SYNCHRONIZE}, i 0, i R4) p.R5'
  DetailPrint "Închid Quarvelin, care rulează acum…"
  SendMessage $R0 ${WM_COMMAND} ${CMD_QUIT} 0 /TIMEOUT=5000
  ${If} $R5 P<> 0
    System::Call 'kernel32::WaitForSingleObject(p R5, i ${QUIT_LIMIT_MS}) i.R6'
    System::Call 'kernel32::CloseHandle(p R5)'
    ${If} $R6 = ${WAIT_OBJECT_0}
      StrCpy $R2 1
    ${EndIf}
  ${Else}
    ; The process cannot be watched: its mutex goes away when it ends.
    StrCpy $R6 0
    ${Do}
      System::Call 'kernel32::OpenMutexW(i ${SYNCHRONIZE}, i 0, w "${MUTEX_NAME}") p.R7'
      ${If} $R7 P= 0
        StrCpy $R2 1
        ${Break}
      ${EndIf}
      System::Call 'kernel32::CloseHandle(p R7)'
      ${If} $R6 >= ${QUIT_LIMIT_MS}
        ${Break}
      ${EndIf}
      Sleep 100
      IntOp $R6 $R6 + 100
    ${Loop}
  ${EndIf}
FunctionEnd
!macroend
!insertmacro QUIT_COPY ""
!insertmacro QUIT_COPY "un."

; Ends every running copy of the program before its files change. A copy that
; is still starting holds the mutex but has no window yet: it is given time to
; show one. Sets $wasRunning. When a copy does not end, the user may close it
; and retry; otherwise (and always in silent mode) the installation stops
; here, before anything was changed.
!macro CLOSE_RUNNING un
Function ${un}closeRunningCopies
  StrCpy $wasRunning 0
  StrCpy $R1 0
  ${Do}
    FindWindow $R0 "${WINDOW_CLASS}"
    ${If} $R0 P<> 0
      Call ${un}quitCopy
      ${If} $R2 = 1
        StrCpy $wasRunning 1
        StrCpy $R1 0
        ${Continue}
      ${EndIf}
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Quarvelin încă rulează și nu s-a închis. Închide-l din meniul iconiței de lângă ceas („Închide aplicația”), apoi apasă Reîncearcă." /SD IDCANCEL IDRETRY retry
      Abort "Quarvelin încă rulează."
      retry:
      StrCpy $R1 0
      ${Continue}
    ${EndIf}
    System::Call 'kernel32::OpenMutexW(i ${SYNCHRONIZE}, i 0, w "${MUTEX_NAME}") p.R3'
    ${If} $R3 P= 0
      ${Break}  ; nothing runs
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p R3)'
    ${If} $R1 >= ${WINDOW_LIMIT_STEPS}
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Quarvelin rulează, dar nu răspunde. Închide-l din meniul iconiței de lângă ceas („Închide aplicația”), apoi apasă Reîncearcă." /SD IDCANCEL IDRETRY retryStarting
      Abort "Quarvelin rulează, dar nu răspunde."
      retryStarting:
      StrCpy $R1 0
      ${Continue}
    ${EndIf}
    Sleep 100
    IntOp $R1 $R1 + 1
  ${Loop}
FunctionEnd
!macroend
!insertmacro CLOSE_RUNNING ""
!insertmacro CLOSE_RUNNING "un."

; ---- install ------------------------------------------------------------------

Section "Quarvelin" secMain
  SectionIn RO
  Call closeRunningCopies

  SetOutPath "$INSTDIR"
  ; Something else may still hold the old program file; replacing it half-way
  ; would leave a broken install, so find out first.
  ${Do}
    ${IfNot} ${FileExists} "$INSTDIR\Quarvelin.exe"
      ${Break}
    ${EndIf}
    ClearErrors
    Delete "$INSTDIR\Quarvelin.exe"
    ${IfNot} ${Errors}
      ${Break}
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Nu pot înlocui $INSTDIR\Quarvelin.exe: fișierul este folosit. Închide Quarvelin, apoi apasă Reîncearcă." /SD IDCANCEL IDRETRY retryReplace
    Abort "Quarvelin.exe este folosit."
    retryReplace:
  ${Loop}
  File "/oname=Quarvelin.exe" "${EXE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\Quarvelin.lnk" "$INSTDIR\Quarvelin.exe" "" "$INSTDIR\Quarvelin.exe" 0
  WriteRegStr HKCU "${RUN_KEY}" "Quarvelin" '"$INSTDIR\Quarvelin.exe"'

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Quarvelin"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\Quarvelin.exe",0'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  !ifdef SITE
    WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "${SITE}"
  !endif
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; A silent install starts nothing by itself, except the copy it had to end
; (an update must not leave the user without the program). The finish page
; offers the start otherwise.
Function .onInstSuccess
  ${If} ${Silent}
  ${AndIf} $wasRunning = 1
    Exec '"$INSTDIR\Quarvelin.exe"'
  ${EndIf}
FunctionEnd

; ---- uninstall ------------------------------------------------------------------

Section "Uninstall"
  Call un.closeRunningCopies

  Delete "$SMPROGRAMS\Quarvelin.lnk"
  DeleteRegValue HKCU "${RUN_KEY}" "Quarvelin"
  Delete "$INSTDIR\Quarvelin.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"  ; only when empty: nothing of the user's goes with it
  ; The WebView2 loader the program wrote for itself; the rest of the data
  ; folder stays.
  RMDir /r "$LOCALAPPDATA\Tessomardel\Runtime"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DetailPrint "Datele tale au rămas în $LOCALAPPDATA\Tessomardel."
SectionEnd
