; SPDX-FileCopyrightText: 2026 The Zelmo developers
; SPDX-License-Identifier: GPL-3.0-or-later
;
; The Windows installer, made by makensis with
;   -DVERSION=<version> -DSTAGE=<folder with the files> -DICON=<icon>
;   -DSIDE=<164x314 picture> -DOUTFILE=<installer> [-DSIGN=<command>]
; Installs for the current user without administrator rights; run as
; administrator (or with /AllUsers) it installs for all users. /CurrentUser
; keeps an administrator's installation to the own account. /S is silent;
; /ADFREE makes the Start-menu entry start the program without the panel.
; SIGN, when given, signs the uninstaller (the command gets its file).

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!define APP "Zelmo"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Zelmo"

Name "Zelmo"
OutFile "${OUTFILE}"
BrandingText "Zelmo ${VERSION}"
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1031 "ProductName" "Zelmo Bruchrechnen"
VIAddVersionKey /LANG=1031 "FileDescription" "Zelmo Bruchrechnen – Installation"
VIAddVersionKey /LANG=1031 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "LegalCopyright" "© 2026 Die Zelmo-Entwickler, GPL-3.0-or-later"

Var AllUsers
Var UnForCurrentUser
; The program's command line in the Start-menu entry: "adfree" or nothing.
Var Arguments

!ifdef SIGN
!uninstfinalize '${SIGN} "%1"'
!endif

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_WELCOMEFINISHPAGE_BITMAP "${SIDE}"

!define MUI_WELCOMEPAGE_TITLE "Zelmo ${VERSION} installieren"
!define MUI_WELCOMEPAGE_TEXT "Mit Zelmo üben Schülerinnen und Schüler die Bruchrechnung: Addition und Subtraktion, Multiplikation und Division, alles gemischt, und das Zerlegen in Primfaktoren.$\r$\n$\r$\nDieser Assistent richtet Zelmo auf diesem Computer ein. Klicken Sie auf Weiter."
!insertmacro MUI_PAGE_WELCOME
; Free software asks for no consent: the licence is shown for information.
!define MUI_PAGE_HEADER_TEXT "Lizenz"
!define MUI_PAGE_HEADER_SUBTEXT "Zelmo ist freie Software."
!define MUI_LICENSEPAGE_TEXT_TOP "Zelmo steht unter der GNU General Public License:"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "Sie dürfen Zelmo ohne Einschränkung nutzen, weitergeben und verändern; für die Weitergabe gelten die Bedingungen oben. Zum Installieren müssen Sie nichts annehmen."
!define MUI_LICENSEPAGE_BUTTON "&Weiter >"
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LIZENZ.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\zelmo.exe"
!define MUI_FINISHPAGE_RUN_PARAMETERS "$Arguments"
!define MUI_FINISHPAGE_RUN_TEXT "Zelmo jetzt starten"
!define MUI_PAGE_CUSTOMFUNCTION_SHOW FinishShow
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "German"

Function .onInit
    ; All users when run as administrator, unless told otherwise.
    UserInfo::GetAccountType
    Pop $0
    StrCpy $AllUsers 0
    ${If} $0 == "Admin"
        StrCpy $AllUsers 1
    ${EndIf}
    ${GetParameters} $1
    ClearErrors
    ${GetOptions} $1 "/CurrentUser" $2
    ${IfNot} ${Errors}
        StrCpy $AllUsers 0
    ${EndIf}
    ClearErrors
    ${GetOptions} $1 "/AllUsers" $2
    ${IfNot} ${Errors}
        StrCpy $AllUsers 1
    ${EndIf}
    StrCpy $Arguments ""
    ClearErrors
    ${GetOptions} $1 "/ADFREE" $2
    ${IfNot} ${Errors}
        StrCpy $Arguments "adfree"
    ${EndIf}
    ; /D= on the command line has set $INSTDIR already.
    ${If} $AllUsers == 1
        SetShellVarContext all
        ${If} $INSTDIR == ""
            StrCpy $INSTDIR "$PROGRAMFILES64\Zelmo"
        ${EndIf}
    ${Else}
        SetShellVarContext current
        ${If} $INSTDIR == ""
            StrCpy $INSTDIR "$LOCALAPPDATA\Programs\Zelmo"
        ${EndIf}
    ${EndIf}
FunctionEnd

Function FinishShow
    ; Installed for all users, the installer runs as administrator, and so
    ; would the program it starts: not offered unless asked for.
    ${If} $AllUsers == 1
        ${NSD_Uncheck} $mui.FinishPage.Run
    ${EndIf}
FunctionEnd

Section "Zelmo"
    SetOutPath "$INSTDIR"
    File "${STAGE}\zelmo.exe"
    File "${STAGE}\zelmo-help.exe"
    File "${STAGE}\zelmo.hlp"
    File "${STAGE}\LIZENZ.txt"
    File "${STAGE}\QUELLTEXT.txt"
    File "${STAGE}\LIESMICH.txt"
    SetOutPath "$INSTDIR\Lizenzen"
    File /r "${STAGE}\Lizenzen\*.*"
    SetOutPath "$INSTDIR"

    CreateShortCut "$SMPROGRAMS\Zelmo.lnk" "$INSTDIR\zelmo.exe" "$Arguments" "$INSTDIR\zelmo.exe" 0

    WriteUninstaller "$INSTDIR\uninstall.exe"
    ; SHCTX: HKLM for all users, HKCU for the current user.
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "Zelmo"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zelmo.exe"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "Die Zelmo-Entwickler"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
    ; What the folder holds now, the uninstaller included, in KiB.
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Function un.onInit
    ; The installation for the current user is the one whose key names
    ; this folder; any other was made for all users.
    SetShellVarContext all
    StrCpy $UnForCurrentUser 0
    ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 == $INSTDIR
        SetShellVarContext current
        StrCpy $UnForCurrentUser 1
    ${EndIf}
FunctionEnd

Section "Uninstall"
    Delete "$SMPROGRAMS\Zelmo.lnk"
    Delete "$INSTDIR\zelmo.exe"
    Delete "$INSTDIR\zelmo-help.exe"
    Delete "$INSTDIR\zelmo.hlp"
    Delete "$INSTDIR\LIZENZ.txt"
    Delete "$INSTDIR\QUELLTEXT.txt"
    Delete "$INSTDIR\LIESMICH.txt"
    RMDir /r "$INSTDIR\Lizenzen"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    ; The folder for the user's programs, where the installer made it and
    ; nothing else lives there.
    ${If} $UnForCurrentUser == 1
        RMDir "$LOCALAPPDATA\Programs"
    ${EndIf}
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
