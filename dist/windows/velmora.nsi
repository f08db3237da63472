; The Windows installer: makensis -DVERSION=<version> -DSTAGE=<installed tree> -DFILES=<dir with files.nsh, unfiles.nsh>
;   -DOUTFILE=<setup.exe> velmora.nsi
; The installed tree is what `cmake --install` put there (velmora.exe and its libraries at the top, the world under
; share\velmora). The uninstaller removes exactly the files the installer wrote (FILES lists them) and leaves the
; player's saved games and settings in %APPDATA%\Velmora. /S installs or uninstalls silently; /DESKTOP adds the
; desktop shortcut to a silent install.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "Sections.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmora"

Name "Velmora"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Velmora"
InstallDirRegKey HKLM "Software\Velmora" "InstallDir"
RequestExecutionLevel admin
BrandingText "Velmora ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Velmora"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Velmora installer"
VIAddVersionKey "CompanyName" "Velmora"
VIAddVersionKey "LegalCopyright" "Velmora developers"

!define MUI_ICON "${STAGE}/share/icons/velmora.ico"
!define MUI_UNICON "${STAGE}/share/icons/velmora.ico"
; No "play now" box: the installer runs as the administrator who approved it, and the game started from here
; would save into that account's folders, not the player's.
!define MUI_FINISHPAGE_TEXT "Velmora is installed. Start it from the Start menu, or from the desktop shortcut if you chose one."
; An existing install is updated where it is: a second copy elsewhere would be orphaned by the first's uninstaller.
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipFolderWhenInstalled
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Windows will not replace or remove a running program or the libraries it holds: anything else would be done
; around them, leaving a half-updated or half-removed folder. Waits until every Velmora program in the folder is
; closed, or gives up with nothing changed (a silent run gives up at once).
!macro WAIT_FOR_CLOSED un
Function ${un}WaitForClosedPrograms
  Push $0
  Push $1
  Push $2
  again:
  FindFirst $0 $1 "$INSTDIR\*.exe"
  ${DoWhile} $1 != ""
    ${If} $1 != "Uninstall.exe"
      ClearErrors
      FileOpen $2 "$INSTDIR\$1" a
      ${If} ${Errors}
        FindClose $0
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
          "Velmora is running ($1). Close the game, then choose Retry." /SD IDCANCEL IDRETRY again
        Quit
      ${EndIf}
      FileClose $2
    ${EndIf}
    FindNext $0 $1
  ${Loop}
  FindClose $0
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro WAIT_FOR_CLOSED ""
!insertmacro WAIT_FOR_CLOSED "un."

Var Installed  ; the folder of an existing install, or empty

Function SkipFolderWhenInstalled
  ${If} $Installed != ""
    Abort
  ${EndIf}
FunctionEnd

Section "Velmora" SecGame
  SectionIn RO
  Call WaitForClosedPrograms
  SetShellVarContext all
  !include "${FILES}/files.nsh"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  SetOutPath "$INSTDIR"  ; the shortcuts start the game in its own folder
  CreateDirectory "$SMPROGRAMS\Velmora"
  CreateShortcut "$SMPROGRAMS\Velmora\Velmora.lnk" "$INSTDIR\velmora.exe" "" "$INSTDIR\velmora.exe" 0
  CreateShortcut "$SMPROGRAMS\Velmora\Uninstall Velmora.lnk" "$INSTDIR\Uninstall.exe"
  WriteRegStr HKLM "Software\Velmora" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Velmora"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Velmora"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\velmora.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section /o "Desktop shortcut" SecDesktop
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  CreateShortcut "$DESKTOP\Velmora.lnk" "$INSTDIR\velmora.exe" "" "$INSTDIR\velmora.exe" 0
SectionEnd

Function .onInit
  ReadRegStr $Installed HKLM "Software\Velmora" "InstallDir"
  ${If} $Installed != ""
  ${AndIf} ${FileExists} "$Installed\velmora.exe"
    StrCpy $INSTDIR $Installed
  ${Else}
    StrCpy $Installed ""
  ${EndIf}
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/DESKTOP" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecDesktop}
  ${EndIf}
FunctionEnd

Function un.onInit
  Call un.WaitForClosedPrograms
FunctionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$DESKTOP\Velmora.lnk"
  Delete "$SMPROGRAMS\Velmora\Velmora.lnk"
  Delete "$SMPROGRAMS\Velmora\Uninstall Velmora.lnk"
  RMDir "$SMPROGRAMS\Velmora"
  !include "${FILES}/unfiles.nsh"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"  ; only when empty: whatever else the player put there stays
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\Velmora"
  SetShellVarContext current
  DetailPrint "Your saved games and settings stay in $APPDATA\Velmora."
  MessageBox MB_OK|MB_ICONINFORMATION \
    "Velmora has been removed. Your saved games and settings stay in $APPDATA\Velmora; delete that folder to remove them too." \
    /SD IDOK
SectionEnd
