// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Responsiveness of the exercise window, offscreen: one cycle is what a
// pupil does for one exercise (the answer typed into both fields, Enter to
// check it, Enter for the next exercise, which lays out the new row), with
// the window repainted after each step as the event loop would. Measured
// early in a session and after 100,000 cycles, so growth with the length of
// a session shows. Also the parts of start-up that run on every start.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <cstdint>

#include "tests/reliability/programm.h"

namespace {

int offeneTerme = 0;           // terms of the current opening of the window, 0 = closed
int64_t zyklenSeitOeffnen = 0; // cycles since the window was last shown

void fensterOeffnen(int terme)
{
    if (Form5->Visible()) Form5->Hide();
    // The mixed drill, as its main menu button sets it; the options dialog
    // holds the choices the exercise window reads.
    Unit4::max_terme = 5;
    Unit4::strichrechnung = true;
    Unit4::punktrechnung = true;
    Unit4::uebung_titel = "Übung von gemischten Aufgaben";
    Form3->ComboBox1->setTextStd(std::to_string(terme));
    Form3->ComboBox2->setTextStd("50");
    Form5->Show();
    QCoreApplication::processEvents();
    offeneTerme = terme;
    zyklenSeitOeffnen = 0;
}

bool zyklus()
{
    const bool ok = probe::exercise(zyklenSeitOeffnen % 3 != 2);
    QCoreApplication::processEvents();
    ++zyklenSeitOeffnen;
    return ok;
}

// Brings the window to `vorher` cycles since it was shown, reopening it when
// it has other terms or is already far past that point.
void sitzungVorbereiten(int terme, int64_t vorher)
{
    if (offeneTerme != terme || zyklenSeitOeffnen < vorher || zyklenSeitOeffnen > vorher + vorher / 10)
        fensterOeffnen(terme);
    while (zyklenSeitOeffnen < vorher) zyklus();
}

void BM_Uebungszyklus(benchmark::State& state)
{
    const int terme = static_cast<int>(state.range(0));
    sitzungVorbereiten(terme, state.range(1));
    for (auto _ : state) {
        if (!zyklus()) {
            state.SkipWithError("an exercise did not come out right");
            break;
        }
    }
    state.counters["cycles_before"] = static_cast<double>(state.range(1));
}
BENCHMARK(BM_Uebungszyklus)
    ->ArgNames({"terms", "after"})
    ->Args({2, 100})
    ->Args({2, 100000})
    ->Args({5, 100})
    ->Args({5, 100000})
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

// Every start builds the tables and the five windows; the first start in a
// process also pays for the font database, which this leaves out.
void BM_Fenster_erzeugen(benchmark::State& state)
{
    if (Form5->Visible()) Form5->Hide();
    offeneTerme = 0;
    for (auto _ : state) {
        Application.Reset();
        probe::freshModuleState();
        probe::startProgram({"zelmo", "adfree"});
    }
}
BENCHMARK(BM_Fenster_erzeugen)->Unit(benchmark::kMicrosecond);

// The promotion panel's picture: decoded and scaled to its place.
void BM_Bannerbild(benchmark::State& state)
{
    for (auto _ : state) {
        QImage bild(QStringLiteral(":/promo/banner.png"));
        benchmark::DoNotOptimize(bild.scaled(632, 92).constBits());
    }
}
BENCHMARK(BM_Bannerbild)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    probe::initialise();
    rtl::RandSeed(20241215);
    probe::Recorder rec;
    rec.install();
    probe::startProgram({"zelmo", "adfree"});

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    probe::endProgram();
    return 0;
}
