// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Memory over a drill with assistive technology listening: the mixed drill,
// 5 terms, limit 50, one exercise after another in one opening of the real
// exercise window on the current display, each answered by keyboard and
// checked, with the accessibility bridge on. Every exercise makes the
// window's accessible texts appear and go, which is where growth per
// exercise would come from; offscreen the bridge is off and none of that
// runs. Run by bench/a11y_memory.sh on a private Xvfb display and D-Bus
// session with the accessibility bus.
//
//     a11y_drill [exercises [every]]      (defaults 4000, 500)
//
// Prints the heap in use and the resident memory after the first 100
// exercises and every 500 (or `every`) after that, and the growth per
// exercise from the 100th to the last and over the second half. Exits with 1
// when the bridge is off or an exercise did not come out right.
#include <QAccessible>
#include <QApplication>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <malloc.h>

#include "tests/reliability/programm.h"

namespace {

constexpr long kWarmUp = 100;

// Bytes the program has taken from the heap and not given back.
long long heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return static_cast<long long>(m.uordblks + m.hblkhd);
}

struct Sample {
    long exercises = 0;
    long long heap = 0;
    long rssKb = 0;
};

Sample sample(long exercises)
{
    return {exercises, heapInUse(), probe::residentKb()};
}

void print(const Sample& s)
{
    std::printf("  after %5ld exercises: heap in use %10lld bytes, VmRSS %7ld kB\n", s.exercises, s.heap, s.rssKb);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    // The C library takes the buffer for standard output from the heap at
    // the first line printed, which comes right after the first sample: the
    // growth would count 4 kB of the drill's own.
    static char outBuffer[BUFSIZ];
    std::setvbuf(stdout, outBuffer, _IOLBF, sizeof outBuffer);

    long target = 4000;
    long every = 500;
    if (argc > 1) target = std::atol(argv[1]);
    if (argc > 2) every = std::atol(argv[2]);
    if (target < kWarmUp + 100) target = kWarmUp + 100;
    if (every < 1) every = 500;

    QApplication app(argc, argv);
    probe::initialise();
    rtl::RandSeed(20261218);
    probe::Recorder rec;
    rec.install();
    probe::startProgram({"zelmo", "adfree"});
    // The bridge comes up once it has heard from the accessibility bus.
    if (!QTest::qWaitFor([] { return QAccessible::isActive(); }, 20000)) {
        std::fprintf(stderr, "a11y_drill: the accessibility bridge is off (no accessibility bus?)\n");
        return 1;
    }

    // The second half alone shows whether what grows after the first hundred
    // keeps growing or has settled.
    const long middle = (kWarmUp + target) / 2;
    Sample first, mid, last;
    long done = 0;
    std::string failure;
    std::function<void()> step = [&] {
        if (!probe::exercise(done % 3 != 2)) {
            failure = "exercise " + std::to_string(done + 1) + " did not come out right";
        } else {
            ++done;
            if (done == middle) mid = sample(done);
            if (done == kWarmUp) {
                first = sample(done);
                print(first);
            } else if (done > kWarmUp && (done - kWarmUp) % every == 0) {
                print(sample(done));
            }
        }
        if (failure.empty() && done < target) {
            probe::later(step);
            return;
        }
        last = sample(done);
        if ((done - kWarmUp) % every != 0) print(last);
        Form5->Button2->click();
    };

    probe::later([&] {
        probe::later([&] {
            Form3->ComboBox1->setTextStd("5");
            Form3->ComboBox2->setTextStd("50");
            probe::later(step);
            Form3->Button1->click();
            Form3->Button2->click();
        });
        // "Vermischtes" opens the options dialog and, from its "Starten", the
        // exercise window; "&Ende" once both have closed again.
        Form1->Button6->click();
        Form1->Button1->click();
    });
    Application.Run();
    probe::endProgram();

    if (!failure.empty()) {
        std::fprintf(stderr, "a11y_drill: %s\n", failure.c_str());
        return 1;
    }
    const auto growth = [](const char* what, const Sample& from, const Sample& to) {
        const double span = static_cast<double>(to.exercises - from.exercises);
        std::printf("  %-28s heap in use %+9lld bytes (%6.1f per exercise), VmRSS %+6ld kB (%6.1f bytes per exercise)\n",
                    what, to.heap - from.heap, static_cast<double>(to.heap - from.heap) / span, to.rssKb - from.rssKb,
                    static_cast<double>(to.rssKb - from.rssKb) * 1024.0 / span);
    };
    std::printf("a11y_drill: %ld exercises\n", done);
    growth(("from " + std::to_string(first.exercises) + " to " + std::to_string(last.exercises) + ":").c_str(), first,
           last);
    growth(("from " + std::to_string(mid.exercises) + " to " + std::to_string(last.exercises) + ":").c_str(), mid, last);
    return 0;
}
