; The per-user installer of Calidra for Windows. It needs no administrator rights, as
; neither the monitor nor its sensor bridge does: everything goes below the user's own
; profile and registry hive. Built by packaging/windows/CMakeLists.txt, which defines
; VERSION, OUTFILE, ICON, CALIDRA_EXE and, when the build has the bridge, BRIDGE_EXE.
;
; Command line: /S installs silently; /AUTOSTART=1 or /AUTOSTART=0 turns starting at
; log-in on or off (without it, the choice the user last made stays); /D=DIR (last) picks
; the folder.
; A 64-bit installer for a 64-bit program: its registry and folders are the 64-bit ones.
Target amd64-unicode
!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

!define PRODUCT "Calidra"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Calidra"
; The same entry the program's "Launch on Startup" setting reads and writes: the value
; named after the product, holding the quoted path of the executable.
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define APPROVAL_KEY "Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run"
!define UNINSTALLER "Uninstall Calidra.exe"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
SetCompressor /SOLID lzma
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "FileDescription" "${PRODUCT} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "the Calidra developers"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\calidra.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Calidra" SectionProgram
    SectionIn RO
    SetOutPath "$INSTDIR"
    File "/oname=calidra.exe" "${CALIDRA_EXE}"
!ifdef BRIDGE_EXE
    ; Beside calidra.exe, the first place the monitor looks for it.
    File "/oname=Calidra.SensorBridge.exe" "${BRIDGE_EXE}"
!endif
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\calidra.exe"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "the Calidra developers"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\calidra.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section /o "Start Calidra when I log in" SectionLogIn
SectionEnd

; The log-in entry follows the choice on the components page, which starts from what the
; entry says now (the program's own switch may have changed it since the last install).
Section "-LogInEntry"
    ${If} ${SectionIsSelected} ${SectionLogIn}
        WriteRegStr HKCU "${RUN_KEY}" "${PRODUCT}" '"$INSTDIR\calidra.exe"'
        ; An "off" left by Task Manager would otherwise win over the entry.
        DeleteRegValue HKCU "${APPROVAL_KEY}" "${PRODUCT}"
    ${Else}
        DeleteRegValue HKCU "${RUN_KEY}" "${PRODUCT}"
    ${EndIf}
SectionEnd

Function .onInit
    ; On when the entry is there (as the program's switch reads it), unless Task Manager
    ; switched it off (an odd first byte).
    ReadRegStr $0 HKCU "${RUN_KEY}" "${PRODUCT}"
    ${If} $0 != ""
        System::Alloc 12
        Pop $3
        ; RegGetValueW(HKEY_CURRENT_USER, ..., RRF_RT_REG_BINARY, ...)
        System::Call 'advapi32::RegGetValueW(p 0x80000001, w "${APPROVAL_KEY}", w "${PRODUCT}", i 0x08, p 0, p r3, *i 12) i .r1'
        StrCpy $4 0
        ${If} $1 == 0
            System::Call '*$3(&i1 .r4)'
            IntOp $4 $4 & 1
        ${EndIf}
        System::Free $3
        ${If} $4 == 0
            !insertmacro SelectSection ${SectionLogIn}
        ${EndIf}
    ${EndIf}
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/AUTOSTART=" $1
    ${IfNot} ${Errors}
        ${If} $1 == "1"
            !insertmacro SelectSection ${SectionLogIn}
        ${ElseIf} $1 == "0"
            !insertmacro UnselectSection ${SectionLogIn}
        ${Else}
            MessageBox MB_ICONSTOP "/AUTOSTART takes 1 or 0, not $1" /SD IDOK
            Abort
        ${EndIf}
    ${EndIf}
FunctionEnd

Section "Uninstall"
    Delete "$INSTDIR\calidra.exe"
    Delete "$INSTDIR\Calidra.SensorBridge.exe"
    Delete "$INSTDIR\${UNINSTALLER}"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    ; The log-in entry only while it is this installation's; the data folder
    ; (%LOCALAPPDATA%\calidra: history, browser profile) is the user's and stays.
    ReadRegStr $0 HKCU "${RUN_KEY}" "${PRODUCT}"
    ${If} $0 == '"$INSTDIR\calidra.exe"'
        DeleteRegValue HKCU "${RUN_KEY}" "${PRODUCT}"
        DeleteRegValue HKCU "${APPROVAL_KEY}" "${PRODUCT}"
    ${EndIf}
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
