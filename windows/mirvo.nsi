; The MIRVO installer: for the user who runs it, without administrator
; rights; a Start-menu entry and an uninstaller. Savestate names are left to
; whichever program the user gave them to.
;
; The demo folder is the user's to edit. Every demo file is installed with
; one modification time, DEMO_STAMP, the same in every version; a save, or
; any other change, gives the file the time it was made. A demo file with
; another time is the user's: installing again or upgrading leaves it as it
; is, and so does the uninstaller, as it does every file it did not install.
;
; Defined by windows.sh: VERSION, STAGE (the files to install), ICON,
; PICTURE (of the welcome and finish pages), LISTS (what STAGE holds, written
; by windows.sh), DEMO_STAMP_HIGH and DEMO_STAMP_LOW (the demo's time, as the
; two halves of a Windows file time), OUTFILE.
Unicode true
Target amd64-unicode
RequestExecutionLevel user
SetCompressor /SOLID lzma
; A dictionary that holds the whole program: the DLLs share much.
SetCompressorDictSize 64

!include MUI2.nsh
!include LogicLib.nsh
!include "${LISTS}"

Name "MIRVO ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\MIRVO"
ShowInstDetails show
ShowUninstDetails show

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\MIRVO"
!define DEMO_RULE "The demo folder is yours to edit. Installing again, or a newer version, leaves every demo file you changed or added as it is; uninstalling removes only what was installed and is unchanged, and names the files it leaves."
; How many names a message lists before it gives the count of the rest.
!define LISTED 8

; Names of demo files that are the user's, for the pages and messages.
Var Changed
Var ChangedCount
Var ChangedMore

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${PICTURE}"

!define MUI_WELCOMEPAGE_TITLE "Welcome to MIRVO ${VERSION}"
!define MUI_WELCOMEPAGE_TEXT "This installs MIRVO ${VERSION}, the level editor for Genecyst savestates, for you alone: it needs no administrator rights.$\r$\n$\r$\nMIRVO keeps no settings and writes nothing to the registry.$\r$\n$\r$\n${DEMO_RULE}"
!insertmacro MUI_PAGE_WELCOME
!define MUI_LICENSEPAGE_TEXT_TOP "MIRVO is free software under the MIT License:"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "The licence asks nothing of you to use MIRVO: there is nothing to accept."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!define MUI_DIRECTORYPAGE_TEXT_TOP "MIRVO will be installed in this folder. ${DEMO_RULE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\mirvo.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Run MIRVO"
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "MIRVO will be removed from this folder. The demo files you changed or added stay where they are: $Changed"
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "MIRVO"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "MIRVO ${VERSION} installer"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "The MIRVO team"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Copyright (c) 2026 The MIRVO team, MIT License"
VIAddVersionKey /LANG=${LANG_ENGLISH} "OriginalFilename" "mirvo-${VERSION}-setup.exe"

; Adds a name to the list of the user's demo files.
!macro NOTE_CHANGED NAME
    IntOp $ChangedCount $ChangedCount + 1
    ${If} $ChangedCount <= ${LISTED}
        ${If} $Changed == ""
            StrCpy $Changed "${NAME}"
        ${Else}
            StrCpy $Changed "$Changed, ${NAME}"
        ${EndIf}
    ${Else}
        IntOp $ChangedMore $ChangedMore + 1
    ${EndIf}
!macroend

; $R1 is "absent", "installed" (as installed, unchanged) or "changed" for
; the file $R0 of the demo folder.
!macro DEMO_STATE_FUNCTION PREFIX
Function ${PREFIX}DemoState
    ${IfNot} ${FileExists} "$INSTDIR\demo\$R0"
        StrCpy $R1 absent
        Return
    ${EndIf}
    ClearErrors
    GetFileTime "$INSTDIR\demo\$R0" $R2 $R3
    ${If} ${Errors}
    ${OrIf} $R2 != "${DEMO_STAMP_HIGH}"
    ${OrIf} $R3 != "${DEMO_STAMP_LOW}"
        StrCpy $R1 changed
    ${Else}
        StrCpy $R1 installed
    ${EndIf}
FunctionEnd
!macroend
!insertmacro DEMO_STATE_FUNCTION ""
!insertmacro DEMO_STATE_FUNCTION "un."

; The message's end for names past those listed.
!macro CHANGED_TEXT INTO
    StrCpy ${INTO} "$Changed"
    ${If} $ChangedMore > 0
        StrCpy ${INTO} "${INTO} and $ChangedMore more"
    ${EndIf}
!macroend

!macro INSTALL_DEMO_FILE NAME
    StrCpy $R0 "${NAME}"
    Call DemoState
    ${If} $R1 == changed
        DetailPrint "Kept your demo\${NAME}"
        !insertmacro NOTE_CHANGED "${NAME}"
    ${Else}
        File "${STAGE}\demo\${NAME}"
    ${EndIf}
!macroend

Section "MIRVO"
    SetShellVarContext current
    SetOutPath "$INSTDIR"
    File /r /x demo "${STAGE}\*.*"
    File "/oname=mirvo.ico" "${ICON}"
    SetOutPath "$INSTDIR\demo"
    !insertmacro DEMO_FILES INSTALL_DEMO_FILE
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\MIRVO.lnk" "$INSTDIR\mirvo.exe" "" "$INSTDIR\mirvo.ico" 0
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "MIRVO"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The MIRVO team"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\mirvo.ico"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${If} $ChangedCount > 0
        !insertmacro CHANGED_TEXT $R0
        MessageBox MB_OK|MB_ICONINFORMATION "These demo files are yours, changed since they were installed, and are kept as they are, in $INSTDIR\demo: $R0." /SD IDOK
    ${EndIf}
SectionEnd

; $R4 set when $R0 names a file the installer puts in the demo folder.
!macro IS_DEMO_FILE NAME
    ${If} $R0 == "${NAME}"
        StrCpy $R4 1
    ${EndIf}
!macroend

; The demo files that are the user's: changed since installed, or added.
Function un.onInit
    SetShellVarContext current
    StrCpy $Changed ""
    StrCpy $ChangedCount 0
    StrCpy $ChangedMore 0
    FindFirst $R5 $R0 "$INSTDIR\demo\*"
    ${DoWhile} $R0 != ""
        ${IfNot} ${FileExists} "$INSTDIR\demo\$R0\*"
            StrCpy $R4 ""
            !insertmacro DEMO_FILES IS_DEMO_FILE
            StrCpy $R1 changed
            ${If} $R4 != ""
                Call un.DemoState
            ${EndIf}
            ${If} $R1 == changed
                !insertmacro NOTE_CHANGED "$R0"
            ${EndIf}
        ${EndIf}
        FindNext $R5 $R0
    ${Loop}
    FindClose $R5
    ${If} $ChangedCount == 0
        StrCpy $Changed "none."
    ${Else}
        !insertmacro CHANGED_TEXT $Changed
        StrCpy $Changed "$Changed."
    ${EndIf}
FunctionEnd

!macro UNINSTALL_DEMO_FILE NAME
    StrCpy $R0 "${NAME}"
    Call un.DemoState
    ${If} $R1 == installed
        Delete "$INSTDIR\demo\${NAME}"
    ${ElseIf} $R1 == changed
        DetailPrint "Left your demo\${NAME}"
    ${EndIf}
!macroend

!macro UNINSTALL_PROGRAM_FILE NAME
    Delete "$INSTDIR\${NAME}"
!macroend

!macro UNINSTALL_PROGRAM_FOLDER NAME
    RMDir "$INSTDIR\${NAME}"
!macroend

Section "Uninstall"
    SetShellVarContext current
    Delete "$SMPROGRAMS\MIRVO.lnk"
    !insertmacro DEMO_FILES UNINSTALL_DEMO_FILE
    !insertmacro PROGRAM_FILES UNINSTALL_PROGRAM_FILE
    Delete "$INSTDIR\mirvo.ico"
    Delete "$INSTDIR\uninstall.exe"
    ; Only folders left empty: the demo folder stays with the user's files.
    RMDir "$INSTDIR\demo"
    !insertmacro PROGRAM_FOLDERS UNINSTALL_PROGRAM_FOLDER
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    ${If} ${FileExists} "$INSTDIR\*"
        DetailPrint "Left in $INSTDIR: what you changed or added; of the demo files: $Changed"
        MessageBox MB_OK|MB_ICONINFORMATION "MIRVO is removed. What you changed or added is left in $INSTDIR; of the demo files: $Changed" /SD IDOK
    ${EndIf}
SectionEnd
