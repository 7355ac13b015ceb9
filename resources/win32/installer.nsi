; The installer for Windows players: it installs for the user alone, into
; %LOCALAPPDATA%\Programs\saveedit, without administrator rights; makes an
; entry in the Start menu and one in the list of installed programs
; ("Apps" / "Programs and Features"), whose uninstaller removes every file,
; folder, shortcut and registry key the installer made. What the programs
; make for the player (the backup history, the window placement) stays.
; /S installs or uninstalls silently.
;
;   makensis -INPUTCHARSET UTF8 -DVERSION=1.0.0 -DDIST=<the zip's folder>
;            -DICON=<saveedit.ico> -DOUTFILE=<setup.exe> installer.nsi

Unicode true
RequestExecutionLevel user
ManifestDPIAware true
ManifestSupportedOS all
SetCompressor /SOLID lzma
SetDateSave on
CRCCheck on

!define PRODUCT "saveedit"
!define TITLE "ヴェルノア セーブデータエディタ"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define SHORTCUT "$SMPROGRAMS\${TITLE}.lnk"

Name "${TITLE} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1041 "ProductName" "${TITLE}（${PRODUCT}）"
VIAddVersionKey /LANG=1041 "FileDescription" "${TITLE} ${VERSION} のインストーラ"
VIAddVersionKey /LANG=1041 "CompanyName" "The saveedit authors"
VIAddVersionKey /LANG=1041 "LegalCopyright" "Copyright (c) 2026 The saveedit authors. MIT ライセンス（LICENSE.txt）"
VIAddVersionKey /LANG=1041 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "ProductVersion" "${VERSION}"

!include "MUI2.nsh"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\saveedit.exe"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\readme.txt"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${DIST}/LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Japanese"

; The files of the zip, which the uninstaller removes one by one.
!macro Files action
  ${action} "saveedit.exe"
  ${action} "savetool.exe"
  ${action} "saveedit.HLP"
  ${action} "savetool.schema.json"
  ${action} "readme.txt"
  ${action} "LICENSE.txt"
  ${action} "NOTICES.txt"
!macroend
!macro InstallFile name
  File "${DIST}/${name}"
!macroend
!macro RemoveFile name
  Delete "$INSTDIR\${name}"
!macroend

Section
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  !insertmacro Files "!insertmacro InstallFile"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\saveedit.exe" "" "$INSTDIR\saveedit.exe" 0 SW_SHOWNORMAL "" "${TITLE}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${TITLE}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\saveedit.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The saveedit authors"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  ; The ways in first, so that nothing is left that starts a program gone.
  Delete "${SHORTCUT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  !insertmacro Files "!insertmacro RemoveFile"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The folder of the user's programs, if nothing else is in it.
  RMDir "$LOCALAPPDATA\Programs"
SectionEnd
