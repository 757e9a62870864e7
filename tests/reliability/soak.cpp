// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A long practice session: 100,000 exercises in one opening of the exercise
// window, each presented, answered by keyboard and checked, one per turn of
// the event loop. Prints the resident memory after start-up, after 1,000
// exercises and at the end, so that growth over a long session shows.
//
//     zelmo_soak [exercises]      (default 100000; ZELMO_SOAK_EXERCISES too)
//
// Exits with 1 when a verdict, the score or the counters come out wrong.
#include <QApplication>

#include <chrono>
#include <cinttypes>

#include "programm.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    long ziel = 100000;
    if (const char* e = std::getenv("ZELMO_SOAK_EXERCISES")) ziel = std::atol(e);
    if (argc > 1) ziel = std::atol(argv[1]);
    if (ziel < 1000) ziel = 1000;

    QApplication app(argc, argv);
    probe::initialise();
    rtl::RandSeed(20240611);
    probe::Recorder rec;
    rec.install();
    probe::startProgram({"zelmo"});

    const long rssStart = probe::residentKb();
    long rss1000 = 0, rssEnde = 0, gemacht = 0;
    std::string fehler;
    const auto beginn = std::chrono::steady_clock::now();
    double sekunden1000 = 0;

    // One exercise per turn of the event loop, inside the exercise window's
    // modal loop; "&Abbruch" after the last.
    std::function<void()> schritt = [&] {
        if (!probe::exercise(gemacht % 3 != 2)) {
            fehler = "exercise " + std::to_string(gemacht + 1) + " did not come out right";
        } else if (++gemacht == 1000) {
            rss1000 = probe::residentKb();
            sekunden1000 = std::chrono::duration<double>(std::chrono::steady_clock::now() - beginn).count();
        }
        if (fehler.empty() && gemacht < ziel) {
            probe::later(schritt);
            return;
        }
        rssEnde = probe::residentKb();
        const uint32_t richtig = Unit5::anzahl_richtig, aufgaben = Unit5::anzahl_aufgaben;
        if (fehler.empty() && (aufgaben != uint32_t(ziel) || richtig != uint32_t(ziel - ziel / 3) ||
                               Form5->StatusBar1->panelText(0) != Unit5::statistik_text(richtig, aufgaben)))
            fehler = "the score reads " + Form5->StatusBar1->panelText(0);
        Form5->Button2->click();
    };

    probe::later([&] {
        probe::later([&] {
            // The heaviest exercises: five terms of every kind, up to 50.
            Form3->ComboBox1->setTextStd("5");
            Form3->ComboBox2->setTextStd("50");
            probe::later(schritt);
            Form3->Button1->click();
            Form3->Button2->click();
        });
        Form1->Button6->click();
        Form1->Button1->click();
    });
    Application.Run();
    const double sekunden = std::chrono::duration<double>(std::chrono::steady_clock::now() - beginn).count();
    probe::endProgram();

    std::printf("zelmo_soak: %ld exercises (%s)\n", gemacht, fehler.empty() ? "all checked right" : fehler.c_str());
    std::printf("  VmRSS after start-up:         %8ld kB\n", rssStart);
    std::printf("  VmRSS after 1,000 exercises:  %8ld kB   (%.1f s)\n", rss1000, sekunden1000);
    std::printf("  VmRSS after %ld exercises: %8ld kB   (%.1f s)\n", gemacht, rssEnde, sekunden);
    std::printf("  growth from 1,000 to %ld:  %8ld kB   (%.2f bytes per exercise)\n", gemacht, rssEnde - rss1000,
                gemacht > 1000 ? (rssEnde - rss1000) * 1024.0 / double(gemacht - 1000) : 0.0);
    std::printf("  score: %s\n", Unit5::statistik_text(Unit5::anzahl_richtig, Unit5::anzahl_aufgaben).c_str());
    return fehler.empty() ? 0 : 1;
}
