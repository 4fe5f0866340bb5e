; Installer of Kalvoran for one user: no administrator rights, installed into
; a folder of its own under the user's programs folder, with a Start-menu
; entry, a "Senden an" entry and an uninstaller that Windows lists under
; "Apps".
;   makensis -DVERSION=x.y.z -DSTAGE=<deployed program> -DICON=<.ico> -DPICTURE=<.bmp>
;            -DSIZE_TEXT=<"25,4 MB"> -DPUBLISHER=<name> -DCOPYRIGHT=<line>
;            -DOUTFILE=<setup.exe> installer.nsi
; STAGE holds ${FILE_LIST} (made by make-installer.sh): every file, then every
; folder, of the program, one a line, relative to the program's folder. It is
; installed with the program, and the uninstaller, or the next installer,
; removes exactly what it names: the folder may hold files of other programs.
; The list also marks the folder as one of our installations: a file of a
; name we would write that the folder's list does not name belongs to someone
; else, and then nothing is installed.
;
; Exit codes of a silent run (/S), besides NSIS's own 1 (cancelled) and 2
; (broken off, e.g. a file that could not be written):
;   3  a Kalvoran program (kalvoran.exe or kalvoran-run.exe) runs, or another
;      program holds a file of the installation open; nothing was changed
;   4  installer: the folder holds files of another program under names that
;      Kalvoran would write; nothing was changed
;   5  files that could not be deleted; the uninstaller keeps its list (which
;      then names them), itself and the entry under "Apps", so that running it
;      again finishes the job
; An uninstaller returns its exit code only when started as
; "uninstall.exe /S _?=<folder>"; otherwise it runs on from a copy of itself
; and the first process returns 0 at once (the way of every NSIS uninstaller).
; A 64-bit installer for a 64-bit program.
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma
; A file that cannot be written breaks the installation off rather than
; being skipped, which would leave a mix of versions.
AllowSkipFiles off

!include "MUI2.nsh"
!include "LogicLib.nsh"

!define PRODUCT "Kalvoran"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define FILE_LIST "installierte-dateien.txt"
; The named mutex that both running programs hold (running_mark/running_mark.h).
!define RUNNING_MARK "Kalvoran.Running"
!define EXIT_RUNNING 3
!define EXIT_FOREIGN 4
!define EXIT_LEFT_OVER 5
; How many file names a message lists; the details list all of them.
!define NAMES_SHOWN 8
!define /math NAMES_SHOWN_PLUS_ONE ${NAMES_SHOWN} + 1

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"
; NSIS writes sizes with a decimal point; the directory page says it in German.
SpaceTexts none

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${PICTURE}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\kalvoran.exe"

!insertmacro MUI_PAGE_WELCOME
!define MUI_DIRECTORYPAGE_TEXT_TOP "${PRODUCT} wird in einen eigenen Ordner namens ${PRODUCT} \
  installiert: in den gewählten, wenn er so heißt oder schon ${PRODUCT} enthält, sonst in einen \
  neuen Unterordner ${PRODUCT} darin. Dateien anderer Programme werden nie überschrieben.$\r$\n$\r$\n\
  ${PRODUCT} braucht etwa ${SIZE_TEXT} Speicherplatz."
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE DirectoryPageLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_GERMAN} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_GERMAN} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_GERMAN} "FileDescription" "${PRODUCT} ${VERSION} einrichten"
VIAddVersionKey /LANG=${LANG_GERMAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_GERMAN} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_GERMAN} "LegalCopyright" "${COPYRIGHT}"

; The earlier installation that this one replaces, when it is in another
; folder; empty otherwise and in the uninstaller.
Var Earlier
; The names that a check or a removal found, for its message.
Var Names
Var NameCount

; Reads the next line of the open list file $R1 into $R2, without its line
; end; jumps to done at the end of the file.
!macro READ_LIST_LINE done
  ClearErrors
  FileRead $R1 $R2
  IfErrors ${done}
  ${Do}
    StrCpy $R3 $R2 1 -1
    ${If} $R3 == "$\n"
    ${OrIf} $R3 == "$\r"
      StrCpy $R2 $R2 -1
    ${Else}
      ${ExitDo}
    ${EndIf}
  ${Loop}
!macroend

!macro DEFINE_SHARED prefix

; Notes a name for a message: the first few in full, then "…".
Function ${prefix}NoteName
  Exch $R0
  DetailPrint "  $R0"
  IntOp $NameCount $NameCount + 1
  ${If} $NameCount == 1
    StrCpy $Names "$R0"
  ${ElseIf} $NameCount <= ${NAMES_SHOWN}
    StrCpy $Names "$Names$\r$\n$R0"
  ${ElseIf} $NameCount == ${NAMES_SHOWN_PLUS_ONE}
    StrCpy $Names "$Names$\r$\n…"
  ${EndIf}
  Pop $R0
FunctionEnd

; The first file that the list in the folder on the stack names and that a
; program holds open so that Windows would refuse to replace or delete it, or
; "". Asking for write and delete access finds a running program's files and
; DLLs as well as files that another program opened without sharing.
Function ${prefix}HeldFile
  Exch $R0
  Push $R1
  Push $R2
  Push $R3
  Push $R4
  StrCpy $R4 ""
  ClearErrors
  FileOpen $R1 "$R0\${FILE_LIST}" r
  ${IfNot} ${Errors}
    ${Do}
      !insertmacro READ_LIST_LINE close
      StrCpy $R3 $R2 1 -1
      ${If} $R2 == ""
      ${OrIf} $R3 == "\"
        ${Continue}
      ${EndIf}
      ${IfNot} ${FileExists} "$R0\$R2"
      ${OrIf} ${FileExists} "$R0\$R2\*.*"
        ${Continue}
      ${EndIf}
      System::Call 'kernel32::CreateFileW(w "$R0\$R2", i 0x40010000, i 7, p 0, i 3, i 0, p 0) p .R3'
      ${If} $R3 == -1
        StrCpy $R4 "$R0\$R2"
        ${ExitDo}
      ${EndIf}
      System::Call 'kernel32::CloseHandle(p R3)'
    ${Loop}
    close:
    FileClose $R1
  ${EndIf}
  StrCpy $R0 $R4
  Pop $R4
  Pop $R3
  Pop $R2
  Pop $R1
  Exch $R0
FunctionEnd

; Windows can neither replace nor delete the files of a running program, so
; nothing is touched while one of ours runs (both hold the mark) or another
; program holds a file of the installation: the user is asked to end it, a
; silent run ends with EXIT_RUNNING.
Function ${prefix}WaitUntilFree
  retry:
    StrCpy $1 ""
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${RUNNING_MARK}") p .r0'
    ${If} $0 != 0
      System::Call 'kernel32::CloseHandle(p r0)'
      StrCpy $2 "${PRODUCT} läuft noch: das Fenster oder kalvoran-run.exe, vielleicht in einer \
        geplanten Aufgabe. Bitte beenden Sie ${PRODUCT} und wählen Sie dann $\"Wiederholen$\"."
    ${Else}
      Push $INSTDIR
      Call ${prefix}HeldFile
      Pop $1
      ${If} $1 == ""
      ${AndIf} $Earlier != ""
        Push $Earlier
        Call ${prefix}HeldFile
        Pop $1
      ${EndIf}
      ${If} $1 == ""
        Return
      ${EndIf}
      StrCpy $2 "Ein Programm hält die Datei $1 geöffnet. Bitte beenden Sie es und wählen Sie \
        dann $\"Wiederholen$\"."
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$2" /SD IDCANCEL IDRETRY retry
    DetailPrint "$2"
    SetErrorLevel ${EXIT_RUNNING}
    Quit
FunctionEnd

; Removes the files and then the folders (each only when empty) that the
; list in the folder on the stack names. Leaves the number of files that
; could not be deleted on the stack, and their names in Names; the list then
; names just what is left (with the folders), else it is gone.
Function ${prefix}RemoveListed
  Exch $R0
  Push $R1
  Push $R2
  Push $R3
  Push $R4
  Push $R5
  StrCpy $R5 0
  StrCpy $Names ""
  StrCpy $NameCount 0
  ClearErrors
  FileOpen $R1 "$R0\${FILE_LIST}" r
  ${IfNot} ${Errors}
    InitPluginsDir
    FileOpen $R4 "$PLUGINSDIR\rest.txt" w
    ${Do}
      !insertmacro READ_LIST_LINE close
      StrCpy $R3 $R2 1 -1
      ${If} $R2 == ""
        ${Continue}
      ${ElseIf} $R3 == "\"
        RMDir "$R0\$R2"
        ${If} ${FileExists} "$R0\$R2*.*"
          FileWrite $R4 "$R2$\r$\n"
        ${EndIf}
      ${Else}
        ClearErrors
        Delete "$R0\$R2"
        ${If} ${Errors}
        ${OrIf} ${FileExists} "$R0\$R2"
          ${If} $R5 == 0
            DetailPrint "Nicht gelöscht:"
          ${EndIf}
          IntOp $R5 $R5 + 1
          FileWrite $R4 "$R2$\r$\n"
          Push "$R0\$R2"
          Call ${prefix}NoteName
        ${EndIf}
      ${EndIf}
    ${Loop}
    close:
    FileClose $R1
    FileClose $R4
    ${If} $R5 == 0
      Delete "$R0\${FILE_LIST}"
    ${Else}
      FileOpen $R1 "$PLUGINSDIR\rest.txt" r
      FileOpen $R4 "$R0\${FILE_LIST}" w
      ${Do}
        !insertmacro READ_LIST_LINE copied
        FileWrite $R4 "$R2$\r$\n"
      ${Loop}
      copied:
      FileClose $R1
      FileClose $R4
    ${EndIf}
  ${EndIf}
  StrCpy $R0 $R5
  Pop $R5
  Pop $R4
  Pop $R3
  Pop $R2
  Pop $R1
  Exch $R0
FunctionEnd
!macroend
!insertmacro DEFINE_SHARED ""
!insertmacro DEFINE_SHARED "un."

; Our own folder: the chosen one when it is an installation of ours or is
; named like the program, else a new folder of that name in it. Applying it
; twice changes nothing.
Function UseOwnFolder
  ${If} ${FileExists} "$INSTDIR\${FILE_LIST}"
    Return
  ${EndIf}
  StrCpy $0 $INSTDIR "" -9
  ${If} $0 == "\${PRODUCT}"
    Return
  ${EndIf}
  StrCpy $0 $INSTDIR 1 -1
  ${If} $0 == "\"
    StrCpy $INSTDIR "$INSTDIR${PRODUCT}"
  ${Else}
    StrCpy $INSTDIR "$INSTDIR\${PRODUCT}"
  ${EndIf}
FunctionEnd

; True when the list of our installation in INSTDIR names the entry on the
; stack (Windows names: case does not matter, as for StrCmp).
Function IsListed
  Exch $R0
  Push $R1
  Push $R2
  Push $R3
  Push $R4
  StrCpy $R4 0
  ClearErrors
  FileOpen $R1 "$INSTDIR\${FILE_LIST}" r
  ${IfNot} ${Errors}
    ${Do}
      !insertmacro READ_LIST_LINE close
      ${If} $R2 == $R0
        StrCpy $R4 1
        ${ExitDo}
      ${EndIf}
    ${Loop}
    close:
    FileClose $R1
  ${EndIf}
  StrCpy $R0 $R4
  Pop $R4
  Pop $R3
  Pop $R2
  Pop $R1
  Exch $R0
FunctionEnd

; Names in Names what in INSTDIR stands where this installer would write and
; is not from an earlier installation of ours; empty when there is nothing.
Function FindForeign
  Push $R1
  Push $R2
  Push $R3
  StrCpy $Names ""
  StrCpy $NameCount 0
  ${If} ${FileExists} "$INSTDIR\uninstall.exe"
  ${AndIfNot} ${FileExists} "$INSTDIR\${FILE_LIST}"
    Push "$INSTDIR\uninstall.exe"
    Call NoteName
  ${EndIf}
  FileOpen $R1 "$PLUGINSDIR\neu.txt" r
  ${Do}
    !insertmacro READ_LIST_LINE close
    StrCpy $R3 $R2 1 -1
    ${If} $R2 == ""
      ${Continue}
    ${ElseIf} $R3 == "\"
      ; A file where a folder of ours goes.
      StrCpy $R3 $R2 -1
      ${If} ${FileExists} "$INSTDIR\$R3"
      ${AndIfNot} ${FileExists} "$INSTDIR\$R3\*.*"
        Push "$INSTDIR\$R3"
        Call NoteName
      ${EndIf}
    ${ElseIf} ${FileExists} "$INSTDIR\$R2"
      Push $R2
      Call IsListed
      Pop $R3
      ${If} $R3 == 0
        Push "$INSTDIR\$R2"
        Call NoteName
      ${EndIf}
    ${EndIf}
  ${Loop}
  close:
  FileClose $R1
  Pop $R3
  Pop $R2
  Pop $R1
FunctionEnd

; Decides the folder and refuses one that holds another program's files
; under our names; interactive runs stay on the directory page.
!macro REFUSE_FOREIGN onRefusal
  Call UseOwnFolder
  Call FindForeign
  ${If} $Names != ""
    MessageBox MB_OK|MB_ICONSTOP "In $INSTDIR liegen Dateien, die nicht von ${PRODUCT} \
      stammen und die die Installation überschreiben würde:$\r$\n$\r$\n$Names$\r$\n$\r$\n\
      Bitte wählen Sie einen anderen Ordner." /SD IDOK
    ${onRefusal}
  ${EndIf}
!macroend

!macro QUIT_FOREIGN
  DetailPrint "Nicht installiert: In $INSTDIR liegen Dateien eines anderen Programms."
  SetErrorLevel ${EXIT_FOREIGN}
  Quit
!macroend

Function FindEarlier
  ReadRegStr $Earlier HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $Earlier == $INSTDIR
    StrCpy $Earlier ""
  ${EndIf}
FunctionEnd

Function .onInit
  InitPluginsDir
  File "/oname=$PLUGINSDIR\neu.txt" "${STAGE}\${FILE_LIST}"
  ${If} ${Silent}
    !insertmacro REFUSE_FOREIGN "!insertmacro QUIT_FOREIGN"
  ${EndIf}
  Call FindEarlier
  Call WaitUntilFree
FunctionEnd

Function DirectoryPageLeave
  !insertmacro REFUSE_FOREIGN Abort
FunctionEnd

Function un.onInit
  StrCpy $Earlier ""
  Call un.WaitUntilFree
FunctionEnd

Section "Kalvoran" Program
  SetShellVarContext current
  ; Again, for what may have changed since the pages were shown.
  !insertmacro REFUSE_FOREIGN "!insertmacro QUIT_FOREIGN"
  Call FindEarlier
  Call WaitUntilFree

  ; What an earlier version installed goes first, wherever it is, so that
  ; files the new one no longer ships do not stay behind.
  ${If} $Earlier != ""
    Push $Earlier
    Call RemoveListed
    Pop $0
    ${If} $0 == 0
      Delete "$Earlier\uninstall.exe"
      RMDir "$Earlier"
    ${EndIf}
  ${Else}
    StrCpy $0 0
  ${EndIf}
  ${If} $0 == 0
    Push $INSTDIR
    Call RemoveListed
    Pop $0
  ${EndIf}
  ${If} $0 != 0
    MessageBox MB_OK|MB_ICONSTOP "Dateien der früheren Installation ließen sich nicht löschen:\
      $\r$\n$\r$\n$Names$\r$\n$\r$\nDie neue Version wurde nicht installiert." /SD IDOK
    SetErrorLevel ${EXIT_LEFT_OVER}
    Abort
  ${EndIf}

  SetOutPath "$INSTDIR"
  ; The list first: an installation that breaks off is still one of ours,
  ; which the next installer or the uninstaller can finish or remove.
  File "${STAGE}\${FILE_LIST}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  File /r "${STAGE}\*"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\kalvoran.exe"
  CreateShortCut "$SENDTO\${PRODUCT}.lnk" "$INSTDIR\kalvoran.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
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
  StrCpy $Earlier ""
  Call un.WaitUntilFree
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$SENDTO\${PRODUCT}.lnk"
  Push $INSTDIR
  Call un.RemoveListed
  Pop $0
  ; What is left keeps the list, the uninstaller and the Apps entry, so that
  ; the user can finish later.
  ${If} $0 != 0
    MessageBox MB_OK|MB_ICONEXCLAMATION "${PRODUCT} ist nicht ganz entfernt: $0 Dateien \
      ließen sich nicht löschen, weil ein Programm sie benutzt oder die Rechte fehlen:\
      $\r$\n$\r$\n$Names$\r$\n$\r$\nDie Deinstallation bleibt unter $\"Apps$\"; ein neuer \
      Aufruf entfernt den Rest." /SD IDOK
    SetErrorLevel ${EXIT_LEFT_OVER}
    Abort
  ${EndIf}
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
