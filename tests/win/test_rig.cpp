// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The Wine prefix the tests run in stands in for the Windows the program is
// made for: it says Windows 10, as Qt and the program read it, and it has
// Wine's own fonts, with which Wine draws its dialogs and the symbols of the
// title bars' buttons (without them the buttons show empty boxes).
#include <QtTest>

#include <windows.h>

namespace {

// What the kernel itself says; GetVersionEx would answer by the program's
// manifest.
RTL_OSVERSIONINFOW kernelVersion()
{
    RTL_OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    using RtlGetVersionFn = LONG(WINAPI*)(RTL_OSVERSIONINFOW*);
    auto rtlGetVersion =
        reinterpret_cast<RtlGetVersionFn>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion"));
    if (rtlGetVersion) rtlGetVersion(&info);
    return info;
}

struct Found {
    std::wstring family;
    bool trueType = false;
};

int CALLBACK onFont(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM data)
{
    auto* found = reinterpret_cast<Found*>(data);
    // Only the family itself, not one that stands in for it by name.
    if (found->family == font->lfFaceName && (type & TRUETYPE_FONTTYPE)) found->trueType = true;
    return 1;
}

} // namespace

class RigTest : public QObject {
    Q_OBJECT

private slots:
    void windowsVersion()
    {
        const RTL_OSVERSIONINFOW info = kernelVersion();
        QCOMPARE(info.dwMajorVersion, DWORD(10));
        QCOMPARE(info.dwMinorVersion, DWORD(0));
        // Windows 10's first release or later.
        QVERIFY2(info.dwBuildNumber >= 10240, qPrintable(QString::number(info.dwBuildNumber)));
    }

    void wineFonts_data()
    {
        QTest::addColumn<QString>("family");
        QTest::newRow("dialogs") << "Tahoma";
        QTest::newRow("title bar symbols") << "Marlett";
    }

    void wineFonts()
    {
        QFETCH(QString, family);
        Found found{family.toStdWString()};
        LOGFONTW wanted{};
        wanted.lfCharSet = DEFAULT_CHARSET;
        wcsncpy(wanted.lfFaceName, found.family.c_str(), LF_FACESIZE - 1);
        HDC screen = ::GetDC(nullptr);
        ::EnumFontFamiliesExW(screen, &wanted, onFont, reinterpret_cast<LPARAM>(&found), 0);
        ::ReleaseDC(nullptr, screen);
        QVERIFY2(found.trueType, qPrintable(family + " is not installed"));
    }
};

QTEST_APPLESS_MAIN(RigTest)
#include "test_rig.moc"
