// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Keys on Windows' own platform, as Windows sends them: a key whose release
// went elsewhere (its press closed the window that had the keyboard) must
// press the next window's button at its next press, and a key that is really
// held still presses it only once.
#include <QShortcut>
#include <QtTest>

#include "platform/keys.h"

// Last: its macros carry the same names as the toolkit's own constants.
#include <windows.h>

namespace {

constexpr WPARAM keyA = 'A';
constexpr LPARAM scanA = LPARAM(0x1e) << 16;
constexpr LPARAM altDown = LPARAM(1) << 29;
constexpr LPARAM wasDown = LPARAM(1) << 30;
constexpr LPARAM goingUp = LPARAM(1) << 31;

enum class Step { Press, Repeat, Release };

// Alt held down, as Windows reports it to this thread, while the steps run.
void holdAlt(bool held)
{
    BYTE state[256];
    ::GetKeyboardState(state);
    state[VK_MENU] = held ? 0x80 : 0;
    state[VK_LMENU] = held ? 0x80 : 0;
    ::SetKeyboardState(state);
}

void post(HWND window, Step step)
{
    switch (step) {
    case Step::Press:
        ::PostMessageW(window, WM_SYSKEYDOWN, keyA, 1 | scanA | altDown);
        break;
    case Step::Repeat:
        ::PostMessageW(window, WM_SYSKEYDOWN, keyA, 1 | scanA | altDown | wasDown);
        break;
    case Step::Release:
        ::PostMessageW(window, WM_SYSKEYUP, keyA, 1 | scanA | altDown | wasDown | goingUp);
        break;
    }
}

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class KeysTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("windows"), "runs on Windows' own platform");
        vcl::watchHeldKeys();
    }

    void accessKeyAfterItsRelease_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<int>("clicks");
        QTest::newRow("pressed, let go, pressed") << QList<Step>{Step::Press, Step::Release, Step::Press} << 2;
        QTest::newRow("pressed, release lost, pressed") << QList<Step>{Step::Press, Step::Press} << 2;
        QTest::newRow("pressed and held") << QList<Step>{Step::Press, Step::Repeat, Step::Repeat} << 1;
        QTest::newRow("release lost, then held") << QList<Step>{Step::Press, Step::Press, Step::Repeat} << 2;
    }

    void accessKeyAfterItsRelease()
    {
        QFETCH(QList<Step>, steps);
        QFETCH(int, clicks);

        QWidget window;
        window.setWindowTitle(QStringLiteral("Optionen"));
        // As a button's access key takes it: not from a repeat.
        auto* cancel = new QShortcut(QKeySequence(QStringLiteral("Alt+A")), &window);
        cancel->setAutoRepeat(false);
        // Posted after every step, so seen after each of them.
        auto* last = new QShortcut(QKeySequence(QStringLiteral("Alt+Z")), &window);
        int clicked = 0;
        bool lastSeen = false;
        connect(cancel, &QShortcut::activated, [&] { ++clicked; });
        connect(last, &QShortcut::activated, [&] { lastSeen = true; });
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        const HWND hwnd = reinterpret_cast<HWND>(window.winId());
        holdAlt(true);
        for (Step step : steps) post(hwnd, step);
        post(hwnd, Step::Release);
        ::PostMessageW(hwnd, WM_SYSKEYDOWN, 'Z', 1 | (LPARAM(0x2c) << 16) | altDown);
        ::PostMessageW(hwnd, WM_SYSKEYUP, 'Z', 1 | (LPARAM(0x2c) << 16) | altDown | wasDown | goingUp);
        QTRY_VERIFY(lastSeen);
        holdAlt(false);
        QCOMPARE(clicked, clicks);
    }
};

QTEST_MAIN(KeysTest)
#include "test_keys.moc"
