// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The floor for start-up time and memory: what Qt Widgets itself costs for
// one window with one button, built with the same compiler and settings as
// the program it is compared with.
#include <QApplication>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.resize(138, 160);
    QPushButton button(QStringLiteral("&Ende"), &window);
    button.setGeometry(0, 125, 137, 35);
    QObject::connect(&button, &QPushButton::clicked, &app, &QApplication::quit);
    window.show();
    return app.exec();
}
