; Tintwell's installer, made by makensis (Debian's nsis package) from the
; Windows build: cmake --build build-windows --target windows_packages.
;
; It installs for the user who runs it, into %LOCALAPPDATA%\Programs\Tintwell,
; without asking for administrator rights; run elevated, it installs for every
; user into Program Files. /CurrentUser installs for the user even when
; elevated. /S is silent, /D=FOLDER (last) names the folder.
;
; Given by the build with -D: VERSION, CLI_EXE, README, LICENSE, ICON,
; OUTFILE, and WINDOW_EXE once the window program is built.

Unicode true
Target amd64-unicode
ManifestSupportedOS all
; Elevation is never asked for: whoever runs it decides, as said above.
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!define PRODUCT "Tintwell"
!define PUBLISHER "The Tintwell authors"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tintwell"

!ifdef WINDOW_EXE
  !define MAIN_EXE "tintwell.exe"
  !define OPEN_ARGUMENTS '"%1"'
!else
  ; Until the window program is built, the command line stands in for it:
  ; the Start menu entry and "Open with" run it, converting the picture.
  !define MAIN_EXE "tintwell-cli.exe"
  !define OPEN_ARGUMENTS 'convert "%1"'
!endif

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=2057 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=2057 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2057 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2057 "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey /LANG=2057 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=2057 "LegalCopyright" "© ${PUBLISHER}, MIT licence"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\${MAIN_EXE}"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Registry keys under SHELL_CONTEXT (HKCU for one user, HKLM for all).
!define APP_KEY "Software\Classes\Applications\${MAIN_EXE}"

Function .onInit
  SetRegView 64
  ; The current user's default folder, before the context can change it.
  StrCpy $0 "$LOCALAPPDATA\Programs\${PRODUCT}"
  ${GetParameters} $1
  ClearErrors
  ${GetOptions} $1 "/CurrentUser" $2
  ${If} ${Errors}
    UserInfo::GetAccountType
    Pop $2
    ; Elevated: for every user (an administrator's ordinary token says "User").
    ${If} $2 == "Admin"
      SetShellVarContext all
      ; Not when the command line named the folder with /D.
      ${If} $INSTDIR == $0
        StrCpy $INSTDIR "$PROGRAMFILES64\${PRODUCT}"
      ${EndIf}
    ${EndIf}
  ${EndIf}
FunctionEnd

!macro OpenWith extension
  ; Offered in "Open with", never made the default: the extension's own
  ; default value is left alone.
  WriteRegStr SHELL_CONTEXT "Software\Classes\${extension}\OpenWithList\${MAIN_EXE}" "" ""
  WriteRegStr SHELL_CONTEXT "${APP_KEY}\SupportedTypes" "${extension}" ""
!macroend

; Deletes a key that holds nothing: no subkey, no named value and no default
; value (DeleteRegKey /ifempty would take a key's values with it, such as the
; default program of an extension).
!macro DeleteKeyIfEmpty key
  EnumRegKey $0 SHELL_CONTEXT "${key}" 0
  EnumRegValue $1 SHELL_CONTEXT "${key}" 0
  ClearErrors
  ReadRegStr $2 SHELL_CONTEXT "${key}" ""
  ${If} $0 == ""
  ${AndIf} $1 == ""
  ${AndIf} ${Errors}
    DeleteRegKey SHELL_CONTEXT "${key}"
  ${EndIf}
!macroend

!macro ForgetOpenWith extension
  DeleteRegKey SHELL_CONTEXT "Software\Classes\${extension}\OpenWithList\${MAIN_EXE}"
  ; The keys above it only when nothing else is in them: they may be another program's too.
  !insertmacro DeleteKeyIfEmpty "Software\Classes\${extension}\OpenWithList"
  !insertmacro DeleteKeyIfEmpty "Software\Classes\${extension}"
!macroend

Section
  SetOutPath "$INSTDIR"
  File "/oname=tintwell-cli.exe" "${CLI_EXE}"
!ifdef WINDOW_EXE
  File "/oname=tintwell.exe" "${WINDOW_EXE}"
!endif
  File "/oname=README.txt" "${README}"
  File "/oname=LICENSE.txt" "${LICENSE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${MAIN_EXE}" "" "$INSTDIR\${MAIN_EXE}" 0

  WriteRegStr SHELL_CONTEXT "${APP_KEY}" "FriendlyAppName" "${PRODUCT}"
  WriteRegStr SHELL_CONTEXT "${APP_KEY}\DefaultIcon" "" '"$INSTDIR\${MAIN_EXE}",0'
  WriteRegStr SHELL_CONTEXT "${APP_KEY}\shell\open\command" "" '"$INSTDIR\${MAIN_EXE}" ${OPEN_ARGUMENTS}'
  !insertmacro OpenWith ".bmp"
  !insertmacro OpenWith ".png"

  WriteRegStr SHELL_CONTEXT "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHELL_CONTEXT "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHELL_CONTEXT "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHELL_CONTEXT "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\${MAIN_EXE}",0'
  WriteRegStr SHELL_CONTEXT "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHELL_CONTEXT "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHELL_CONTEXT "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD SHELL_CONTEXT "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHELL_CONTEXT "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHELL_CONTEXT "${UNINSTALL_KEY}" "EstimatedSize" $0

  ; Explorer reads the new "Open with" entries now, not at the next sign-in.
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Function un.onInit
  SetRegView 64
  ; Installed for every user when the machine-wide entry names this folder.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    SetShellVarContext all
  ${EndIf}
FunctionEnd

Section "Uninstall"
  ; Only what the installer put there: anything else in the folder stays, and so does the folder then.
  Delete "$INSTDIR\tintwell-cli.exe"
  Delete "$INSTDIR\tintwell.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"

  !insertmacro ForgetOpenWith ".bmp"
  !insertmacro ForgetOpenWith ".png"
  DeleteRegKey SHELL_CONTEXT "${APP_KEY}"
  DeleteRegKey SHELL_CONTEXT "${UNINSTALL_KEY}"
  ; Made by the install when this user had no such keys yet.
  !insertmacro DeleteKeyIfEmpty "Software\Classes\Applications"
  !insertmacro DeleteKeyIfEmpty "Software\Microsoft\Windows\CurrentVersion\Uninstall"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
