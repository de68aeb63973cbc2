; The Windows installer: scripts/build-windows --package runs makensis with
; VERSION, STAGE (the laid-out program: tavrel.exe, banks\), ICON (the
; program's, made by the build) and OUTFILE.
; 64-bit like the program, so it runs where only 64-bit programs do (wine64).
Target amd64-unicode
SetCompressor /SOLID lzma
!include "MUI2.nsh"
!include "x64.nsh"

Name "Tavrel ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Tavrel"
InstallDirRegKey HKLM "Software\Tavrel" "InstallDir"
RequestExecutionLevel admin

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tavrel"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Tavrel"
  SetRegView 64
  SetOutPath "$INSTDIR"
  File "${STAGE}\tavrel.exe"
  File "${STAGE}\README.txt"
  SetOutPath "$INSTDIR\banks"
  File "${STAGE}\banks\*.480"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Tavrel.lnk" "$INSTDIR\tavrel.exe"
  WriteRegStr HKLM "Software\Tavrel" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Tavrel"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The Tavrel developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tavrel.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The user's options, session and library (%APPDATA%, %LOCALAPPDATA%) stay.
Section "Uninstall"
  SetRegView 64
  Delete "$SMPROGRAMS\Tavrel.lnk"
  Delete "$INSTDIR\banks\*.480"
  RMDir "$INSTDIR\banks"
  Delete "$INSTDIR\tavrel.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\Tavrel"
SectionEnd
