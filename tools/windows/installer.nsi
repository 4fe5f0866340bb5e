; Installer of Kalvoran for one user: no administrator rights, installed into
; the user's own programs folder, with a Start-menu entry and an uninstaller
; that Windows lists under "Apps".
;   makensis -DVERSION=x.y.z -DSTAGE=<deployed program> -DICON=<.ico> -DOUTFILE=<setup.exe> installer.nsi
; STAGE holds ${FILE_LIST} (made by make-installer.sh): every file, then every
; folder, of the program, one a line, relative to the program's folder. It is
; installed with the program, and the uninstaller, or the next installer,
; removes exactly what it names: the folder may hold files of other programs.
; A 64-bit installer for a 64-bit program.
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "MUI2.nsh"

!define PRODUCT "Kalvoran"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define FILE_LIST "installierte-dateien.txt"
; The named mutex that the running program holds (conversion/platform/running_mark.h).
!define RUNNING_MARK "Kalvoran.Running"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\kalvoran.exe"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_GERMAN} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_GERMAN} "FileDescription" "${PRODUCT} ${VERSION} einrichten"
VIAddVersionKey /LANG=${LANG_GERMAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_GERMAN} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_GERMAN} "LegalCopyright" "Copyright (c) 2026 Kalvoran-Entwickler, MIT-Lizenz"

; Windows can neither replace nor delete a running program's files: wait
; until the user has ended it, or give up (a silent run gives up at once).
!macro WAIT_UNTIL_NOT_RUNNING
  check:
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${RUNNING_MARK}") p .r0'
    StrCmp $0 0 free
    System::Call 'kernel32::CloseHandle(p r0)'
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
      "${PRODUCT} läuft noch. Bitte beenden Sie ${PRODUCT} und wählen Sie dann $\"Wiederholen$\"." \
      /SD IDCANCEL IDRETRY check
    SetErrorLevel 3
    Quit
  free:
!macroend

; Removes the files and then the folders (each only when empty) that the
; list in the folder on the stack names, and the list itself.
!macro DEFINE_REMOVE_LISTED prefix
Function ${prefix}RemoveListed
  Exch $R0
  Push $R1
  Push $R2
  Push $R3
  ClearErrors
  FileOpen $R1 "$R0\${FILE_LIST}" r
  IfErrors done
  next:
    ClearErrors
    FileRead $R1 $R2
    IfErrors close
  trim:
    StrCpy $R3 $R2 1 -1
    StrCmp $R3 "$\n" cut
    StrCmp $R3 "$\r" cut entry
  cut:
    StrCpy $R2 $R2 -1
    Goto trim
  entry:
    StrCmp $R2 "" next
    StrCpy $R3 $R2 1 -1
    StrCmp $R3 "\" folder
    Delete "$R0\$R2"
    Goto next
  folder:
    RMDir "$R0\$R2"
    Goto next
  close:
  FileClose $R1
  Delete "$R0\${FILE_LIST}"
  done:
  Pop $R3
  Pop $R2
  Pop $R1
  Pop $R0
FunctionEnd
!macroend
!insertmacro DEFINE_REMOVE_LISTED ""
!insertmacro DEFINE_REMOVE_LISTED "un."

Function .onInit
  !insertmacro WAIT_UNTIL_NOT_RUNNING
FunctionEnd

Function un.onInit
  !insertmacro WAIT_UNTIL_NOT_RUNNING
FunctionEnd

Section "Kalvoran" Program
  SetShellVarContext current
  ; What an earlier version installed goes first, wherever it is, so that
  ; files the new one no longer ships do not stay behind.
  ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  StrCmp $1 "" removeHere
  StrCmp $1 $INSTDIR removeHere
  Push $1
  Call RemoveListed
  Delete "$1\uninstall.exe"
  RMDir "$1"
  removeHere:
  Push $INSTDIR
  Call RemoveListed

  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\kalvoran.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kalvoran.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ; In KiB, as the Apps list expects it.
  SectionGetSize ${Program} $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Push $INSTDIR
  Call un.RemoveListed
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
