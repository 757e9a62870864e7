// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// zelmo-help-pictures FILE: writes each picture's screen-reader text and SVG
// in a help file anew from its description (FORMAT.md, "Pictures"), so that
// a browser shows what the viewer draws. Run it after editing a picture; the
// help test fails while the two differ.
#include "help/helppicture.h"

#include <QFile>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Aufruf: zelmo-help-pictures DATEI\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(in.errorString()));
        return 1;
    }
    const QString text = QString::fromUtf8(in.readAll());
    in.close();
    for (const zelmohelp::PictureSpan& span : zelmohelp::pictureSpans(text)) {
        if (!zelmohelp::parsePicture(span.description))
            std::fprintf(stderr, "%s: Bild nicht lesbar: %s\n", argv[1], qPrintable(span.description));
    }
    const QString refreshed = zelmohelp::refreshPictures(text);
    if (refreshed == text)
        return 0;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(refreshed.toUtf8()) < 0 || !out.commit()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(out.errorString()));
        return 1;
    }
    return 0;
}
