// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A seeded random walk of a pupil through the whole program: clicks, typing,
// pasting, keys, access keys, F1, the clock, the panel and the windows'
// close commands, in whichever window takes input. After every action the
// program's state is held against what it may be: which windows are shown
// and take input, the score, the verdicts, the exercise on screen, the mode
// values, the texts shown and the requests to the platform.
//
// One action per turn of the event loop, each re-arming the next before it
// acts, so that every action runs inside whatever modal loop is current.
//
// ZELMO_MONKEY_SEED and ZELMO_MONKEY_ACTIONS choose the walk; a failure
// names both, so that the walk can be repeated.
#include <QRegularExpression>
#include <QUrl>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include "programm.h"

using namespace vcl;

namespace {

// The fallback applies when the variable is unset or empty. Base 0 lets the text choose its
// notation, so "0x10" is read as 16 and "010" as 8.
uint64_t envNumber(const char* name, uint64_t fallback)
{
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    return std::strtoull(v, nullptr, 0);
}

// ---- oracles of our own

using i128 = __int128;

// A fraction in 128 bits. It starts as 0/1, the neutral value of addition, which is what
// wertDerAufgabe needs to begin a sum.
struct Bruch {
    i128 z = 0, n = 1;
};

// Euclid's algorithm on the absolute values: 12 and 18 go through (18, 12), (12, 6) and (6, 0) to
// 6. If one argument is 0 the result is the other one's absolute value; with both 0 it is 0, which
// the caller must not divide by.
i128 ggt(i128 a, i128 b)
{
    if (a < 0) a = -a;
    if (b < 0) b = -b;
    while (b) {
        const i128 t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// Brings a fraction into one normal form: sign in the numerator, no common factor, zero as 0/1.
// 6/-4 becomes -6/4 and then -3/2. Two values in this form are equal exactly when both fields
// match, and the solution check in uebung relies on that.
Bruch gekuerzt(Bruch b)
{
    if (b.n < 0) {
        b.z = -b.z;
        b.n = -b.n;
    }
    const i128 g = ggt(b.z, b.n);
    // A divisor of 1 would change nothing, and a divisor of 0, which comes from 0/0, must not be
    // divided by.
    if (g > 1) {
        b.z /= g;
        b.n /= g;
    }
    if (b.z == 0) b.n = 1;
    return b;
}

// The value of the exercise as the pupil sees it: * and / bind before + and
// -, each group from left to right.
Bruch wertDerAufgabe(const Unit4::aufgabe_t& a, int n)
{
    // summe holds the groups already finished, produkt the group still being multiplied, and
    // vorzeichen the sign that stood before that group. For 1/2 + 1/3 * 3/4 the sum becomes 1/2 at
    // the plus, produkt grows from 1/3 to 1/4, and the last line adds them to 3/4.
    Bruch summe;
    int vorzeichen = 1;
    Bruch produkt = gekuerzt({a.anzeige_zaehler[1], a.anzeige_nenner[1]});
    for (int k = 2; k <= n; ++k) {
        const Bruch t{a.anzeige_zaehler[k], a.anzeige_nenner[k]};
        // Terms count from 1, and the operation at index k - 1 stands between term k - 1 and term
        // k.
        const uint8_t op = a.anzeige_operation[k - 1];
        if (op == Unit4::op_multiplikation) {
            produkt = gekuerzt({produkt.z * t.z, produkt.n * t.n});
        } else if (op == Unit4::op_division) {
            produkt = gekuerzt({produkt.z * t.n, produkt.n * t.z});
        } else {
            // A plus or minus closes the group before it. That group goes into the sum with its
            // own old sign, so vorzeichen may take the new sign only after this line.
            summe = gekuerzt({summe.z * produkt.n + vorzeichen * produkt.z * summe.n, summe.n * produkt.n});
            vorzeichen = op == Unit4::op_addition ? 1 : -1;
            produkt = t;
        }
    }
    // No operation follows the last group to close it, so it is added here. With a single group
    // this is the whole result, since summe is still 0/1.
    return gekuerzt({summe.z * produkt.n + vorzeichen * produkt.z * summe.n, summe.n * produkt.n});
}

// The score line, with the percentage in the x87 extended format the
// program's figures are defined in: 100 / checked, times right, rounded to
// the nearest integer with halves to even.
QString statistik(uint32_t richtig, uint32_t aufgaben)
{
    // Dividing first and multiplying afterwards is part of the definition, because each step
    // rounds. 2 of 3 gives 66.67 and so 67; 1 of 8 gives exactly 12.5, which goes to the even 12.
    // aufgaben must not be 0; uebung asks for the line only after the first counted answer.
    const long double quote = 100.0L / aufgaben;
    const long double produkt = quote * richtig;
    const auto prozent = static_cast<long long>(std::nearbyintl(produkt));
    return QString("%1 von %2 gleich %3%").arg(richtig).arg(aufgaben).arg(prozent);
}

// Trial division. p moves on only when it no longer divides, so factors come out ascending and
// repeated ones stay together: 12 gives "2 x 2 x 3". A composite p finds nothing left to divide,
// as its prime factors are already gone. Numbers below 2 give an empty text.
QString zerlegung(int zahl)
{
    QStringList faktoren;
    for (int p = 2; zahl > 1;) {
        if (zahl % p == 0) {
            faktoren << QString::number(p);
            zahl /= p;
        } else {
            ++p;
        }
    }
    return faktoren.join(" x ");
}

// Trying divisors up to the square root is enough, because a larger factor has a smaller partner.
// The comparison includes equality so that squares are caught: 25 is rejected at d = 5.
bool istPrimzahl(int p)
{
    if (p < 2) return false;
    for (int d = 2; d * d <= p; ++d)
        if (p % d == 0) return false;
    return true;
}

// A result line of the factorisation window: ascending primes whose product
// lies from 2 to 999.
bool gueltigeZerlegung(const QString& text)
{
    const QStringList teile = text.split(" x ");
    long produkt = 1;
    // Starting at the smallest prime lets the first factor pass the same ascending test as the
    // others.
    int vorher = 2;
    for (const QString& t : teile) {
        bool ok = false;
        const int p = t.toInt(&ok);
        // Converting the number back and comparing it with the text rejects spellings that toInt
        // accepts but the window should not show, such as "02" or "+3". Equal neighbours are
        // allowed, as in "2 x 2 x 3", while "3 x 2" fails because 2 is below the factor before it.
        if (!ok || QString::number(p) != t || !istPrimzahl(p) || p < vorher) return false;
        vorher = p;
        produkt *= p;
        // Tested after each factor, so a long line stops early instead of letting the product grow
        // without bound.
        if (produkt > 999) return false;
    }
    return produkt >= 2;
}

// The order matters twice: korrektur takes the first entry that is large enough, which is the
// smallest only because the list ascends, and zustand compares the list box with it entry by
// entry.
const QStringList kNennerListe{"10", "15", "20", "30", "40", "50"};

// What "&Starten" leaves in the two fields.
std::pair<QString, QString> korrektur(QString terme, QString nenner, uint8_t maxTerme, bool punkt)
{
    // The one-character limit makes "the first character" the whole text.
    if (terme != "2" && terme != "3" && terme != "4" && terme != "5") terme = "2";
    // This follows the replacement of invalid input, so toInt always gets a digit from 2 to 5. In
    // the drill limited to three terms, "5" becomes "3", while "9" has already become "2".
    if (maxTerme == 3 && terme.toInt() > 3) terme = "3";
    if (!kNennerListe.contains(nenner)) nenner = "10";
    // With multiplication or division, a limit below two to the power of the term count is raised
    // to the first listed one that reaches it. Four terms need 16, so "15" becomes "20"; five need
    // 32, so "10" becomes "40". The list ends at 50, so an entry is always found. Correcting a
    // corrected pair changes nothing, which uebung uses as its test.
    const int mindestens = 1 << terme.toInt();
    if (punkt && nenner.toInt() < mindestens) {
        for (const QString& n : kNennerListe) {
            if (n.toInt() >= mindestens) {
                nenner = n;
                break;
            }
        }
    }
    return {terme, nenner};
}

// The five mode values that a drill button sets in Unit4, and with hilfe the topic its options
// dialog must ask for. modusJetzt compares the first five fields and leaves hilfe out.
struct Vorgabe {
    uint8_t maxTerme;
    bool strich, punkt;
    const char* optionen;
    const char* uebung;
    const char* hilfe;
};

// The drill buttons' presets, by button number.
const Vorgabe* vorgabe(int button)
{
    // The presets are static, so the returned pointers stay valid. Numbers without a preset, among
    // them the 0 and -1 that Bild::modus can hold, give a null pointer, and callers have to test
    // for it.
    static const Vorgabe add{5, true, false, "Optionen zur Übung von Addition und Subtraktion",
                             "Übung von Addition und Subtraktion", "vorb_add"};
    static const Vorgabe mul{3, false, true, "Optionen zur Übung von Multiplikation und Division",
                             "Übung von Multiplikation und Division", "vorb_mul"};
    static const Vorgabe gem{5, true, true, "Optionen zur Übung von gemischten Aufgaben",
                             "Übung von gemischten Aufgaben", "vorb_gem"};
    switch (button) {
    case 3:
        return &add;
    case 4:
        return &mul;
    case 6:
        return &gem;
    default:
        return nullptr;
    }
}

// Gives the fields readable names for the action trace. An unknown field gets a general name
// instead of failing, since the result is used for text alone.
QString feldName(const QLineEdit* f)
{
    if (f == Form5->Edit1->lineEdit()) return "the numerator field";
    if (f == Form5->Edit2->lineEdit()) return "the denominator field";
    if (f == Form2->Edit1->lineEdit()) return "the number field";
    if (f == Form3->ComboBox1->lineEdit()) return "the term field";
    if (f == Form3->ComboBox2->lineEdit()) return "the limit field";
    return "a field";
}

// Which windows are in a modal display, reduced to one value. Uebung means that Form3 and Form5
// are both modal, because the options dialog stays modal beneath the exercise. Verschachtelt
// stands for every combination that has no name of its own, and zustand reports it as a failure.
enum class Lage { Menue, Zerlegung, Optionen, Uebung, Verschachtelt };

const char* name(Lage l)
{
    switch (l) {
    case Lage::Menue:
        return "main menu";
    case Lage::Zerlegung:
        return "factorisation";
    case Lage::Optionen:
        return "options";
    case Lage::Uebung:
        return "exercise";
    default:
        return "nested modal windows";
    }
}

// What the pupil can see, and the state behind it, at one moment.
struct Bild {
    // False until aufnehmen has filled the picture. beobachten uses it to leave out the comparison
    // for the first picture of a program run, which has no predecessor.
    bool gueltig = false;
    Lage lage = Lage::Menue;
    bool m2 = false, m3 = false, m5 = false;
    uint32_t richtig = 0, aufgaben = 0;
    bool wartet = false;
    QString e1, e2, verdikt;
    // The solution of the current exercise. Comparing it between two pictures shows whether the
    // exercise was replaced, and it must stay the same while an answer is checked.
    int32_t ez = 0;
    uint16_t en = 0;
    QString zahl, faktoren;
    QString terme, nenner;
    // Lengths of the recorder's lists, not the entries themselves. The entries between the lengths
    // of two pictures are the requests made in between.
    size_t boxen = 0, hilfe = 0, shell = 0;
    bool werbung = false, panel = false;
    int modus = 0; // which preset the mode values hold: 0 the start values, -1 none
};

// Tells from the values alone which preset is in force. All five must fit together: a mixture of
// two presets, or start values with a single one changed, gives -1.
int modusJetzt()
{
    for (int nr : {3, 4, 6}) {
        const Vorgabe* v = vorgabe(nr);
        if (Unit4::max_terme == v->maxTerme && Unit4::strichrechnung == v->strich &&
            Unit4::punktrechnung == v->punkt && Unit4::optionen_titel == v->optionen &&
            Unit4::uebung_titel == v->uebung)
            return nr;
    }
    if (Unit4::max_terme == 0 && !Unit4::strichrechnung && !Unit4::punktrechnung && Unit4::optionen_titel.empty() &&
        Unit4::uebung_titel.empty())
        return 0;
    return -1;
}

// What one action must have done, checked when it did not open a window.
struct Erwartung {
    // Nichts demands nothing particular of the action; the general checks in zustand and uebergang
    // still apply. The other kinds each have their branch in erwartungPruefen.
    enum Art { Nichts, Start, Testen, Hilfe, Kontext, KeineHilfe, Panelklick, PanelZu, Modalende, Ende } art = Nichts;
    QString thema;
    int kontext = 0;
    std::string datei; // empty: either spelling
    // For the two panel actions: whether the panel took input before the action. It decides
    // whether the click or the close must have an effect or must have none.
    bool aktiv = false;
    TForm* fenster = nullptr;
    int ergebnis = 0;
    bool hilfeErlaubt = true;
};

// An answer typed on purpose, with the verdict it deserves.
struct Antwort {
    // The solution is stored with the typed texts, so that the verdict is applied only while both
    // the fields and the exercise are still the ones it was worked out for.
    QString e1, e2;
    int32_t ez;
    uint16_t en;
    bool richtig;
};

// What the walk has met, summed over all program runs. Apart from the closing report, randomWalk
// uses some of these to demand that a long walk reached the checks at all.
struct Zahlen {
    uint64_t laeufe = 0, optionen = 0, uebungen = 0, zerlegungen = 0, pruefungen = 0, richtig = 0, falsch = 0,
             gezielt = 0, aufgaben = 0, ergebnisse = 0, bereich = 0, fehlerboxen = 0, hilfe = 0, shell = 0,
             panelZu = 0;
};

// Walks through the program in queued turns. laufen starts the program and enters its event loop;
// planen queues a turn; schritt observes, re-arms and acts. Opening a modal window keeps aktion
// from returning, and the next turns run inside that window's loop, nested in the first. Therefore
// whatever a turn needs after its action must be in locals, while the members describe the newest
// turn.
class Affe : public QObject {
public:
    Affe(uint64_t seed, uint64_t budget, probe::Recorder& rec) : seed_(seed), budget_(budget), rec_(rec), rng_(seed) {}

    void laufen();

    // The first failure, with its trace. While it is empty the walk goes on; once it is set,
    // schritt only closes windows and laufen starts no further run.
    std::string fehler;
    Zahlen zahlen;
    // Counts across program runs, so one number identifies an action for the whole seed.
    uint64_t aktionen = 0;

private:
    // ---- the turn of one action
    void planen();
    void schritt();
    void abbauen();
    void erzwingen();
    Erwartung aktion();
    void beobachten();
    void erwartungPruefen(const Erwartung& e, const Bild& vorher);

    Bild aufnehmen() const;
    void zustand(const Bild& b);
    void uebergang(const Bild& a, const Bild& b);
    void uebung(const Bild& b);
    void hilfeAnfragen(const Bild& a, const Bild& b);

    bool pruefen(bool ok, const QString& was);
    // Names the action about to be done, for the trace of a failure.
    void notiere(const QString& was)
    {
        // Kept apart from the trace because erwartungPruefen names the action in its messages.
        jetzt_ = was;
        static const bool laut = std::getenv("ZELMO_MONKEY_TRACE") != nullptr;
        if (laut) fprintf(stderr, "%llu: %s\n", static_cast<unsigned long long>(aktionen), qPrintable(was));
        spur_.push_back(QString("%1: %2").arg(aktionen).arg(was));
        // A short tail is enough to read a failure; the whole walk can be had again from the seed.
        if (spur_.size() > 24) spur_.pop_front();
    }
    Lage lage() const;

    // ---- choosing
    double zufall() { return std::uniform_real_distribution<double>(0, 1)(rng_); }
    // Gives 0 to n - 1, so n must be at least 1. zufall(2) serves as a coin toss. All choices of
    // the walk come from the one generator, so an extra draw anywhere changes every later action
    // of a given seed.
    int zufall(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    QString zufallsText();
    QString feindlicherText();
    QString zahlText(int64_t wert, bool& gueltig);
    Erwartung klickErwartung(TButton* b);
    Erwartung tippen(QLineEdit* feld, const QString& text, bool ersetzen, bool einfuegen);
    Erwartung antwortEintippen();

    uint64_t seed_, budget_;
    probe::Recorder& rec_;
    std::mt19937_64 rng_;
    // generation_ numbers the program runs, so that a turn left over from an earlier one does
    // nothing. ticks_ counts turns and shows whether others ran during an action. abbau_ and
    // warten_ limit how long closing windows and waiting for a modal loop may take.
    uint64_t generation_ = 0, ticks_ = 0, abbau_ = 0, warten_ = 0;
    // The picture of the last observation, of whichever turn made it; nested turns replace it too.
    Bild letzter_;
    // Both belong to one program run: whether the panel has been seen, and whether the start had a
    // parameter and so must never show it.
    bool panelGesehen_ = false, werbefrei_ = false;
    // The preset the mode values hold (0: the start values), and the drill
    // button the current action clicks, where we know it.
    int modus_ = 0, drillKlick_ = 0;
    // The walk's own score, counted from observed checks and set to 0 when the exercise window
    // opens. It is the independent figure the program's counters are compared with.
    uint32_t meineRichtig_ = 0, meineAufgaben_ = 0;
    std::optional<Antwort> antwort_;
    std::deque<QString> spur_;
    // Enter keys pressed in a text field and not yet released there: a
    // release counts only in the field that had the press, and leaving the
    // field forgets its keys.
    std::map<QObject*, std::set<int>> gedrueckt_;
    QString jetzt_;

    // For the watchdog thread: turns taken, and the action reached.
    std::atomic<uint64_t> fortschritt{0}, stand{0};
};

// Records the first failure and ignores later ones, which are often just its consequences. The
// result is always that of the condition itself, so callers can use it to skip checks that make no
// sense after a failure.
bool Affe::pruefen(bool ok, const QString& was)
{
    if (ok || !fehler.empty()) return ok;
    // The suggested budget is one above the current count, so that the failing action is reached
    // again. Even a failure before the first action, at count 0, yields a budget of 1, which is
    // enough to start a run.
    QString text = QString("seed %1, action %2 (%3): %4\n  repeat with ZELMO_MONKEY_SEED=%1 ZELMO_MONKEY_ACTIONS=%5\n"
                           "  last actions, oldest first:")
                       .arg(seed_)
                       .arg(aktionen)
                       .arg(name(lage()))
                       .arg(was)
                       .arg(aktionen + 1);
    for (const QString& s : spur_) text += "\n    " + s;
    fehler = text.toStdString();
    return false;
}

Lage Affe::lage() const
{
    // pruefen calls this to describe a failure, and laufen still checks things after endProgram.
    // With Form1 null the other windows are not touched.
    if (!Form1) return Lage::Menue;
    const bool m2 = Form2->isModal(), m3 = Form3->isModal(), m5 = Form5->isModal();
    if (!m2 && !m3 && !m5) return Lage::Menue;
    if (m2 && !m3 && !m5) return Lage::Zerlegung;
    if (!m2 && m3 && !m5) return Lage::Optionen;
    // The exercise is opened from the options dialog, whose own modal display has not returned
    // yet, so both flags are set. Form5 alone does not count as an exercise.
    if (!m2 && m3 && m5) return Lage::Uebung;
    return Lage::Verschachtelt;
}

// Runs the program again and again until the budget is used up or something fails. A run ends when
// an action ends the program or when abbauen leaves it; Application.Run then returns here for the
// closing checks.
void Affe::laufen()
{
    // A widget that loses the focus forgets its pressed Enter keys, as the fields do. With no
    // earlier widget the pointer is null, which matches no entry.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* alt, QWidget*) { gedrueckt_.erase(alt); });
    // A thread of its own notices a walk that no longer turns.
    std::atomic<bool> fertig{false};
    std::thread wache([&] {
        // A value the turn counter does not have at the start, so the first comparison counts as
        // progress.
        uint64_t zuletzt = ~0ull;
        int stillstand = 0;
        while (!fertig.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const uint64_t f = fortschritt.load();
            stillstand = f == zuletzt ? stillstand + 1 : 0;
            zuletzt = f;
            // More than 600 looks without a new turn, 200 milliseconds apart, are about two
            // minutes. A main thread that is stuck cannot report a failure itself, so the process
            // is aborted from here, after printing the seed and action needed to repeat the walk.
            if (stillstand > 600) {
                fprintf(stderr, "FAIL: the walk stands still: seed %llu, action %llu\n",
                        static_cast<unsigned long long>(seed_), static_cast<unsigned long long>(stand.load()));
                std::abort();
            }
        }
    });

    while (aktionen < budget_ && fehler.empty()) {
        ++zahlen.laeufe;
        probe::freshModuleState();
        // Each run gets its own start value, derived from the seed and the run number: seed 1 in
        // run 2 passes 1000005. The exercises can thus be repeated as well as the actions.
        rtl::RandSeed(seed_ * 1000003u + zahlen.laeufe);
        // The first start has no parameters, so the panel shows; later ones vary.
        std::vector<std::string> zeile{"zelmo"};
        // One start in eight gets "adfree", one in eight "hallo", the rest nothing. The second
        // shows that any parameter, whatever its text, keeps the panel away.
        if (zahlen.laeufe > 1) {
            const int w = zufall(8);
            if (w == 0) zeile.push_back("adfree");
            if (w == 1) zeile.push_back("hallo");
        }
        werbefrei_ = zeile.size() > 1;
        probe::startProgram(zeile);
        modus_ = 0;
        panelGesehen_ = false;
        // The empty picture is marked invalid, so the first observation of this run is not
        // compared with the last one of the run before.
        letzter_ = Bild();
        abbau_ = warten_ = 0;
        // Must change before planen, which copies it: turns still queued from the previous run
        // then no longer match and drop out.
        ++generation_;
        rec_.clear();
        // Queued before the event loop starts; Run delivers this first turn, and every later one
        // is queued by its predecessor.
        planen();
        Application.Run();

        // The end: asked for, with no modal window left open.
        pruefen(Application.Terminated(), "the event loop returned without an end request");
        for (TForm* f : Application.Forms()) pruefen(!f->isModal(), "a modal window outlived the end");
        // Taken before the program is torn down, so that exactly one further request, the one
        // telling the viewer to quit, can be demanded.
        const size_t vorher = rec_.help.size();
        probe::endProgram();
        if (pruefen(rec_.help.size() == vorher + 1, "the end does not tell the help viewer to quit")) {
            const auto& q = rec_.help.back();
            pruefen(q.command == rtl::HELP_QUIT && q.data == "0" && q.file == "Zelmo.hlp",
                    "the end's help request is not HELP_QUIT for Zelmo.hlp");
        }
    }
    // The thread refers to local variables of this function, so it must be joined before they go.
    // It notices the flag after its current pause, within about 200 milliseconds.
    fertig = true;
    wache.join();
}

void Affe::planen()
{
    // Copied into the queued call, so that the turn compares the run it was made for with the run
    // in progress when it is delivered.
    const uint64_t g = generation_;
    // A queued call is delivered by whichever event loop is running then, a modal window's
    // included. A direct call would recurse without returning to the loop.
    QMetaObject::invokeMethod(
        this,
        [this, g] {
            if (g == generation_) schritt();
        },
        Qt::QueuedConnection);
}

// One turn: wait for a closing window, observe, queue the next turn, act, observe again and check
// what the action should have done. Turns that only wait count as progress for the watchdog, but
// not as actions.
void Affe::schritt()
{
    ++ticks_;
    fortschritt.store(ticks_);
    // Returning without a new turn ends the chain, and the event loop is left to finish.
    if (Application.Terminated()) return;
    // A modal display that has its result returns once its loop turns.
    for (TForm* f : Application.Forms()) {
        if (f->isModal() && f->ModalResult() != mrNone) {
            // Acting on a window that already has its result would confuse the checks, so the turn
            // is spent on waiting. After 1000 such turns in a row the window counts as stuck, and
            // the loops are forced to end.
            if (++warten_ > 1000) {
                pruefen(false, QString("%1 keeps its modal display open after its result was set")
                                   .arg(f->metaObject()->className()));
                erzwingen();
                return;
            }
            planen();
            return;
        }
    }
    warten_ = 0;
    // Observing before the action as well catches effects that came after the last turn, for
    // example a modal window that has closed since, and keeps them from being blamed on the new
    // action.
    beobachten();
    if (!fehler.empty() || aktionen >= budget_) {
        // Queued before the click, because each turn closes one window and the next turn has to
        // come for the one beneath it.
        planen();
        abbauen();
        return;
    }
    planen();
    // Counted before the action runs, so that a failure or a standstill inside it carries its
    // number.
    stand.store(++aktionen);
    // A copy, because turns nested in the action overwrite letzter_.
    const Bild vorher = letzter_;
    const uint64_t t0 = ticks_;
    // klickErwartung sets this during aktion. If the click opens the options dialog, the first
    // nested turn observes the change while the number is still set, and uebergang can compare
    // button and preset. Clearing it on both sides keeps it from being applied to a dialog opened
    // another way, such as by an access key.
    drillKlick_ = 0;
    const Erwartung e = aktion();
    drillKlick_ = 0;
    if (Application.Terminated()) return;
    beobachten();
    // An action that opened a window returns when that window has closed;
    // its own effect is long gone by then.
    if (ticks_ == t0) erwartungPruefen(e, vorher);
}

// Ends a program that no longer lets itself be ended: every event loop
// returns, the modal ones included.
void Affe::erzwingen()
{
    Application.Terminate();
    QCoreApplication::exit(1);
}

// Leaves the program the way the pupil would: each open window through its
// button, then "&Ende".
void Affe::abbauen()
{
    // Counts the closing turns of one program run. Three windows deep is the most a proper walk
    // reaches, so 200 leaves ample room before the closing counts as failed.
    if (++abbau_ > 200) {
        pruefen(false, "the windows cannot be closed through their buttons");
        erzwingen();
        return;
    }
    // The exercise comes first: the options dialog beneath it is modal too, but hidden, and can be
    // closed only after the exercise has returned.
    if (Form5->isModal())
        Form5->Button2->click();
    else if (Form2->isModal())
        Form2->Button1->click();
    else if (Form3->isModal())
        Form3->Button2->click();
    else
        Form1->Button1->click();
}

// ---- observing

Bild Affe::aufnehmen() const
{
    // Only reads. Everything the later checks compare between two moments goes in here, so that
    // both sides of a comparison are taken in the same way.
    Bild b;
    b.gueltig = true;
    b.m2 = Form2->isModal();
    b.m3 = Form3->isModal();
    b.m5 = Form5->isModal();
    b.lage = lage();
    b.richtig = Unit5::anzahl_richtig;
    b.aufgaben = Unit5::anzahl_aufgaben;
    b.wartet = Unit5::wartet_auf_ergebnis;
    b.e1 = Form5->Edit1->text();
    b.e2 = Form5->Edit2->text();
    b.verdikt = Form5->Label1->text();
    b.ez = Unit4::aufgabe.ergebnis_zaehler;
    b.en = Unit4::aufgabe.ergebnis_nenner;
    b.zahl = Form2->Edit1->text();
    b.faktoren = Form2->Label3->text();
    b.terme = Form3->ComboBox1->currentText();
    b.nenner = Form3->ComboBox2->currentText();
    b.boxen = rec_.boxes.size();
    b.hilfe = rec_.help.size();
    b.shell = rec_.shell.size();
    b.werbung = Form1->werbung_zeigen;
    b.panel = Form6->isVisible();
    b.modus = modusJetzt();
    return b;
}

void Affe::beobachten()
{
    const Bild b = aufnehmen();
    // The transition comes before the state check, because it updates modus_ and the walk's own
    // score, which zustand and uebung then compare with the program. The other way round, every
    // opened drill and every checked answer would look like a mismatch.
    if (letzter_.gueltig) uebergang(letzter_, b);
    zustand(b);
    letzter_ = b;
}

// What must hold at every moment.
void Affe::zustand(const Bild& b)
{
    // Exactly the windows the program allows are shown and take input.
    const auto fenster = [&](TForm* f, bool sichtbar, const char* name) {
        pruefen(f->isVisible() == sichtbar, QString("%1 is %2").arg(name, sichtbar ? "hidden" : "visible"));
        if (sichtbar) pruefen(f->isEnabled(), QString("%1 is shown but takes no input").arg(name));
    };
    // With an unnamed combination of modal windows there is no telling which one should be shown,
    // so the remaining checks are left out.
    if (!pruefen(b.lage != Lage::Verschachtelt,
                 QString("modal windows open at once: Form2 %1, Form3 %2, Form5 %3").arg(b.m2).arg(b.m3).arg(b.m5)))
        return;
    fenster(Form1, b.lage == Lage::Menue, "Form1");
    fenster(Form2, b.lage == Lage::Zerlegung, "Form2");
    // While an exercise is open, Form3 must be hidden although it is still modal.
    fenster(Form3, b.lage == Lage::Optionen, "Form3");
    fenster(Form5, b.lage == Lage::Uebung, "Form5");

    // The panel: shown only while it may be, and shut off by a modal window.
    if (b.panel) {
        panelGesehen_ = true;
        pruefen(b.werbung, "the panel is shown though it was closed");
        pruefen(!werbefrei_, "the panel is shown though the program was started with a parameter");
        pruefen(Form6->isEnabled() == (b.lage == Lage::Menue),
                b.lage == Lage::Menue ? "the panel takes no input though no modal window is open"
                                      : "the panel takes input while a modal window is open");
    } else {
        // Applies only after the panel has been seen in this run, so the time before its first
        // appearance is no failure. Later it may be missing only if the flag says it was closed.
        pruefen(!(panelGesehen_ && b.werbung), "the panel vanished without being closed");
    }

    // The mode values: the preset of the last drill, or the start values.
    pruefen(b.modus == modus_, QString("the mode values are preset %1, not %2").arg(b.modus).arg(modus_));

    // Captions.
    pruefen(Form1->windowTitle() == "Zelmo 1.1", "Form1's caption: " + Form1->windowTitle());
    pruefen(Form2->windowTitle() == "Zerlegung in Primfaktoren", "Form2's caption: " + Form2->windowTitle());
    pruefen(Form6->windowTitle() == QUrl(QString::fromStdString(homepage_adresse)).host(),
            "Form6's caption: " + Form6->windowTitle());
    if (b.m3)
        pruefen(Form3->windowTitle() == QString::fromStdString(Unit4::optionen_titel),
                "Form3's caption: " + Form3->windowTitle());
    if (b.m5)
        pruefen(Form5->windowTitle() == QString::fromStdString(Unit4::uebung_titel),
                "Form5's caption: " + Form5->windowTitle());

    // The options dialog: its lists, and what the character limits let in.
    if (b.m3) {
        // The drill limited to three terms offers "2" and "3"; the two with a maximum of five add
        // "4" and "5".
        QStringList terme{"2", "3"};
        if (Unit4::max_terme == 5) terme << "4" << "5";
        QStringList liste1, liste2;
        for (int i = 0; i < Form3->ComboBox1->count(); ++i) liste1 << Form3->ComboBox1->itemText(i);
        for (int i = 0; i < Form3->ComboBox2->count(); ++i) liste2 << Form3->ComboBox2->itemText(i);
        pruefen(liste1 == terme, "term list: " + liste1.join(','));
        pruefen(liste2 == kNennerListe, "denominator list: " + liste2.join(','));
        pruefen(b.terme.size() <= 1, "more than one character in the term field: " + b.terme);
        pruefen(b.nenner.size() <= 3, "more than three characters in the denominator field: " + b.nenner);
    }

    // The factorisation window: at most four characters, a proper result.
    pruefen(b.zahl.size() <= 4, "more than four characters in Form2's number field: " + b.zahl);
    pruefen(b.faktoren.isEmpty() || gueltigeZerlegung(b.faktoren), "Form2 shows: " + b.faktoren);

    // The status bar keeps its texts while the window is hidden.
    const TStatusBar* sb = Form5->StatusBar1;
    static const QRegularExpression score("^(\\d+) von (\\d+) gleich (\\d+)%$");
    const QString p0 = QString::fromStdString(sb->panelText(0)), p1 = QString::fromStdString(sb->panelText(1)),
                  p2 = QString::fromStdString(sb->panelText(2)), p3 = QString::fromStdString(sb->panelText(3));
    // "Statistik" stands there until the first score is written. Any later text must be a score
    // with at least one checked answer, no more right than checked, and at most 100 percent.
    if (p0 != "Statistik") {
        const auto m = score.match(p0);
        pruefen(m.hasMatch() && m.captured(1).toULongLong() <= m.captured(2).toULongLong() &&
                    m.captured(2).toULongLong() > 0 && m.captured(3).toInt() <= 100,
                "score panel: " + p0);
    }
    pruefen(p1 == "Status" || p1 == "Wartet auf Ergebnis" || p1 == "Fertig für Aufgabe", "status panel: " + p1);
    pruefen(p2.isEmpty() || p2 == "Richtig" || p2 == "Falsch", "verdict panel: " + p2);
    // Either the initial text or a time with two separators, colons or points, such as 12:30:05.
    pruefen(p3 == "Uhrzeit" || p3.count(':') >= 2 || p3.count('.') >= 2, "clock panel: " + p3);

    if (b.m5) uebung(b);
}

// The exercise window while it is open.
void Affe::uebung(const Bild& b)
{
    // The checks go from the options to the terms, the solution, its texts, the state of the
    // window and the score. Those that later ones build on return early, so that a broken
    // precondition does not lead to a division by zero or a wrong index.
    const auto& a = Unit4::aufgabe;
    const TForm5* f = Form5;

    // The options it runs with were checked by "&Starten".
    const QString terme = Form3->ComboBox1->currentText(), grenze = Form3->ComboBox2->currentText();
    // Corrected options are a fixed point of korrektur, so running them through it again must give
    // the same pair. The term count below may then be used as an index, because it lies from 2 to
    // 5.
    if (!pruefen(korrektur(terme, grenze, Unit4::max_terme, Unit4::punktrechnung) == std::make_pair(terme, grenze),
                 QString("the exercise runs with %1 terms up to %2").arg(terme, grenze)))
        return;
    const int n = terme.toInt();
    const int limit = grenze.toInt();

    // The row of fractions is the engine's shown copy.
    TLabel* const z[] = {f->zaehler1, f->zaehler2, f->zaehler3, f->zaehler4, f->zaehler5};
    TLabel* const nn[] = {f->nenner1, f->nenner2, f->nenner3, f->nenner4, f->nenner5};
    TLabel* const o[] = {f->operation1, f->operation2, f->operation3, f->operation4};
    // The label arrays count from 0, the exercise from 1. Labels beyond the term count must be
    // hidden, and their texts do not matter.
    for (int k = 1; k <= 5; ++k) {
        const bool da = k <= n;
        pruefen(z[k - 1]->isVisible() == da && nn[k - 1]->isVisible() == da,
                QString("term %1 of %2 is %3").arg(k).arg(n).arg(da ? "hidden" : "shown"));
        if (!da) continue;
        pruefen(z[k - 1]->text() == QString::number(a.anzeige_zaehler[k]) &&
                    nn[k - 1]->text() == QString::number(a.anzeige_nenner[k]),
                QString("term %1 shows %2/%3").arg(k).arg(z[k - 1]->text(), nn[k - 1]->text()));
        // Shown terms lie from 1 to the chosen limit. As no numerator is 0, dividing by a term is
        // always defined.
        pruefen(a.anzeige_zaehler[k] >= 1 && a.anzeige_zaehler[k] <= uint32_t(limit) && a.anzeige_nenner[k] >= 1 &&
                    a.anzeige_nenner[k] <= limit,
                QString("term %1 is %2/%3 with limit %4")
                    .arg(k)
                    .arg(a.anzeige_zaehler[k])
                    .arg(a.anzeige_nenner[k])
                    .arg(limit));
    }
    // wertDerAufgabe takes every code it does not recognise for a minus, so the value is compared
    // only if all operations are allowed in this drill.
    bool opsOk = true;
    // n terms have n - 1 operations between them, so three terms show the first two signs.
    for (int k = 1; k <= 4; ++k) {
        const bool da = k < n;
        pruefen(o[k - 1]->isVisible() == da,
                QString("operation %1 of %2 terms is %3").arg(k).arg(n).arg(da ? "hidden" : "shown"));
        if (!da) continue;
        const uint8_t op = a.anzeige_operation[k];
        const bool erlaubt =
            (Unit4::strichrechnung && (op == 1 || op == 2)) || (Unit4::punktrechnung && (op == 3 || op == 4));
        opsOk = opsOk && pruefen(erlaubt, QString("operation code %1 in this drill").arg(op));
        // The table of signs is indexed only with a code that has passed the check.
        if (erlaubt)
            pruefen(o[k - 1]->text() == QString::fromStdString(Unit4::rechenzeichen[op]),
                    QString("operation %1 shows '%2'").arg(k).arg(o[k - 1]->text()));
    }

    // The solution is the exact value of what is shown, fully reduced.
    if (opsOk) {
        // Both sides are compared field by field, which also demands that the program's solution
        // is reduced and carries its sign in the numerator.
        const Bruch w = wertDerAufgabe(a, n);
        pruefen(w.z == a.ergebnis_zaehler && w.n == a.ergebnis_nenner,
                QString("the exercise is worth %1/%2, the solution says %3/%4")
                    .arg(qlonglong(w.z))
                    .arg(qlonglong(w.n))
                    .arg(a.ergebnis_zaehler)
                    .arg(a.ergebnis_nenner));
    }
    // Widened before the sign is turned, because the absolute value of the smallest 32-bit number
    // does not fit in 32 bits.
    const int64_t betrag = a.ergebnis_zaehler < 0 ? -int64_t(a.ergebnis_zaehler) : a.ergebnis_zaehler;
    if (!pruefen(a.ergebnis_nenner >= 1, "solution denominator 0")) return;
    // The mixed number is built from the absolute value, with the sign kept apart: -7/3 is
    // negative, with whole part 2 and the fraction 1/3.
    pruefen(a.gemischt_negativ == (a.ergebnis_zaehler < 0) && a.gemischt_ganz == betrag / a.ergebnis_nenner &&
                a.gemischt_zaehler == betrag % a.ergebnis_nenner && a.gemischt_nenner == a.ergebnis_nenner,
            "the mixed number does not match the solution");

    // The solution's texts.
    QString ganz = a.gemischt_ganz ? QString::number(a.gemischt_ganz) : QString();
    const QString zaehler = a.gemischt_zaehler ? QString::number(a.gemischt_zaehler) : QString();
    const QString nenner = a.gemischt_nenner == 1 ? QString() : QString::number(a.gemischt_nenner);
    // Parts without meaning stay empty: 5/1 reads "5" alone and 2/3 has no whole part. For 0/1 all
    // three would be empty, and then a single "0" is shown.
    if (ganz.isEmpty() && zaehler.isEmpty() && nenner.isEmpty()) ganz = "0";
    pruefen(f->vorzeichen->text() == (a.gemischt_negativ ? "-" : " ") && f->ganz->text() == ganz &&
                f->zaehler->text() == zaehler && f->nenner->text() == nenner,
            QString("the solution reads '%1' '%2' %3/%4")
                .arg(f->vorzeichen->text(), f->ganz->text(), f->zaehler->text(), f->nenner->text()));

    // The two states of the window.
    const QString p0 = QString::fromStdString(f->StatusBar1->panelText(0)),
                  p1 = QString::fromStdString(f->StatusBar1->panelText(1)),
                  p2 = QString::fromStdString(f->StatusBar1->panelText(2));
    // Shown and hidden are worked out separately, so a solution that is only partly visible
    // satisfies neither. The fraction bar is missing here because it depends on the value and is
    // checked further down.
    const bool loesungSichtbar = f->vorzeichen->isVisible() && f->ganz->isVisible() && f->zaehler->isVisible() &&
                                 f->nenner->isVisible();
    const bool loesungVersteckt = !f->vorzeichen->isVisible() && !f->ganz->isVisible() && !f->zaehler->isVisible() &&
                                  !f->nenner->isVisible() && !f->linie_erg->isVisible();
    if (b.wartet) {
        pruefen(f->Button1->text() == "&Ergebnis" && p1 == "Wartet auf Ergebnis" && p2.isEmpty() &&
                    b.verdikt.isEmpty() && loesungVersteckt,
                QString("awaiting an answer, the window shows '%1', '%2', '%3', '%4'")
                    .arg(f->Button1->text(), p1, p2, b.verdikt));
    } else {
        // Only the wording decides here which appearance must match; uebergang checks whether the
        // verdict itself is right.
        const bool richtig = b.verdikt == "RICHTIG";
        pruefen((richtig || b.verdikt == "FALSCH") && p2 == (richtig ? "Richtig" : "Falsch") &&
                    f->Label1->fontColor() == (richtig ? QColor(0, 128, 0) : QColor(255, 0, 0)),
                QString("the verdict reads '%1' and '%2'").arg(b.verdikt, p2));
        pruefen(f->Button1->text() == "&Weiter" && p1 == "Fertig für Aufgabe" && loesungSichtbar,
                QString("after the check the window shows '%1', '%2'").arg(f->Button1->text(), p1));
        // A whole result such as 5/1 has no fraction part and so shows no bar.
        pruefen(f->linie_erg->isVisible() == (a.gemischt_zaehler != 0 && a.gemischt_nenner != 0),
                "the solution's fraction bar");
    }

    // The score: our own count, and the panel after the first check.
    pruefen(b.aufgaben == meineAufgaben_ && b.richtig == meineRichtig_,
            QString("the counters say %1 of %2, the walk counted %3 of %4")
                .arg(b.richtig)
                .arg(b.aufgaben)
                .arg(meineRichtig_)
                .arg(meineAufgaben_));
    // Before the first check there is no percentage to compute. Afterwards the panel must agree
    // both with the walk's own calculation and with the program's function.
    if (b.aufgaben > 0)
        pruefen(p0 == statistik(b.richtig, b.aufgaben) &&
                    p0 == QString::fromStdString(Unit5::statistik_text(b.richtig, b.aufgaben)),
                "score panel: " + p0);
}

// What may happen between two moments.
void Affe::uebergang(const Bild& a, const Bild& b)
{
    // Message boxes: only the factorisation window shows them, one per
    // number, and each tells the truth about the number field.
    if (b.boxen > a.boxen) {
        pruefen(b.boxen == a.boxen + 1, "more than one message box for one action");
        pruefen(a.lage == Lage::Zerlegung && b.lage == Lage::Zerlegung,
                "a message box outside the factorisation window: " +
                    QString::fromStdString(rec_.boxes.back().text));
        const probe::Box& box = rec_.boxes.back();
        // The number is read from the later picture, so the box is judged by what the field holds
        // after the action.
        const std::string zahl = b.zahl.toStdString();
        int32_t wert = 0;
        // Text that is no number brings the error box, a number outside 2 to 999 the range box. A
        // box for a number inside the range fails the check in the second branch.
        if (!rtl::TryStrToInt(zahl, wert)) {
            ++zahlen.fehlerboxen;
            // The message travels as a C string.
            const std::string text =
                TApplication::exceptionText(("'" + zahl + "' ist kein gültiger Integerwert").c_str());
            pruefen(box.text == text && box.caption == "Vadivaduvevud" && box.flags == (MB_OK | MB_ICONERROR),
                    QString("for '%1' the box says '%2' / '%3'")
                        .arg(b.zahl, QString::fromStdString(box.text), QString::fromStdString(box.caption)));
        } else {
            ++zahlen.bereich;
            pruefen((wert <= 1 || wert >= 1000) && box.text == "Zahl x muß im Bereich 1 < x < 1000 liegen." &&
                        box.caption == "Hinweis..." && box.flags == MB_OK,
                    QString("for '%1' the box says '%2'").arg(b.zahl, QString::fromStdString(box.text)));
        }
        pruefen(b.faktoren == a.faktoren, "the result changed with a message box");
    }
    // Counts changed results only; factoring the same number again does not show here and is left
    // to erwartungPruefen.
    if (a.lage == Lage::Zerlegung && b.lage == Lage::Zerlegung && b.faktoren != a.faktoren) {
        ++zahlen.ergebnisse;
        int32_t wert = 0;
        const bool ok = rtl::TryStrToInt(b.zahl.toStdString(), wert) && wert > 1 && wert < 1000;
        pruefen(ok && b.faktoren == zerlegung(wert), QString("'%1' is factored as '%2'").arg(b.zahl, b.faktoren));
    }
    // The window keeps its contents from one opening to the next, so nothing may differ at the
    // moment it opens.
    if (b.m2 && !a.m2) {
        ++zahlen.zerlegungen;
        pruefen(b.zahl == a.zahl && b.faktoren == a.faktoren,
                "the factorisation window forgot its number or result");
    }

    hilfeAnfragen(a, b);

    // The shell: only the panel asks it, only while it takes input.
    for (size_t i = a.shell; i < b.shell; ++i) {
        // Goes through just the requests added since the earlier picture. Each must come from the
        // main menu, since the panel takes no input in any other situation.
        ++zahlen.shell;
        const probe::ShellRequest& r = rec_.shell[i];
        pruefen(a.lage == Lage::Menue && b.lage == Lage::Menue, "the shell was asked while a modal window is open");
        pruefen(r.owner == Form1 && r.operation == "open" && r.file == homepage_adresse && r.withoutParameters &&
                    r.withoutDirectory && r.showCmd == rtl::SW_SHOWNORMAL,
                "the shell request: " + QString::fromStdString(r.operation + " " + r.file));
    }
    if (a.panel && !b.panel) ++zahlen.panelZu;

    // A drill button sets all five mode values and opens the options
    // dialog; nothing else touches them.
    if (b.m3 && !a.m3) {
        ++zahlen.optionen;
        // The only place where a run's expected preset changes. It is taken over as the dialog
        // opens, and from then on zustand holds the mode values to it.
        if (pruefen(b.modus > 0, "the options dialog opened without a drill's preset")) modus_ = b.modus;
        if (drillKlick_)
            pruefen(b.modus == drillKlick_, QString("Button%1 set preset %2").arg(drillKlick_).arg(b.modus));
    } else {
        pruefen(b.modus == a.modus, "the mode values changed without a drill button");
    }

    // The options dialog opens and comes back with "2" and "10".
    if ((b.m3 && !a.m3) || (a.m5 && !b.m5 && b.m3))
        pruefen(b.terme == "2" && b.nenner == "10",
                QString("the options dialog shows '%1' and '%2'").arg(b.terme, b.nenner));

    // "&Starten" corrects what was typed before it opens the exercise window.
    if (b.m5 && !a.m5) {
        ++zahlen.uebungen;
        // Each opening of the exercise window starts a new score, and an answer typed in an
        // earlier one no longer counts.
        meineRichtig_ = meineAufgaben_ = 0;
        antwort_.reset();
        // If the options dialog was already open in the earlier picture, its entries from before
        // the correction are known and the outcome can be computed.
        if (a.m3) {
            const auto soll = korrektur(a.terme, a.nenner, Unit4::max_terme, Unit4::punktrechnung);
            pruefen(std::make_pair(b.terme, b.nenner) == soll,
                    QString("'%1' and '%2' started as '%3' and '%4', not '%5' and '%6'")
                        .arg(a.terme, a.nenner, b.terme, b.nenner, soll.first, soll.second));
        }
        pruefen(b.richtig == 0 && b.aufgaben == 0 && b.wartet && b.verdikt.isEmpty() && b.e1.isEmpty() &&
                    b.e2.isEmpty(),
                "the exercise window did not open fresh");
        // The counters have just started again, so comparing them with the earlier picture would
        // mean nothing.
        return;
    }
    if (!(a.m5 && b.m5)) return;

    // Inside one opening of the exercise window: at most one step of start.
    if (b.aufgaben == a.aufgaben + 1) {
        ++zahlen.pruefungen;
        pruefen(a.wartet && !b.wartet, "an answer was counted though none was awaited");
        pruefen(b.ez == a.ez && b.en == a.en, "the solution changed with the check");
        // The program's own comparison function is run again on the texts and solution on display.
        // It shows that the verdict fits that function; whether the function itself is right is
        // tested by the answers with a known verdict below.
        const bool richtig = Unit5::antwort_pruefen(b.e1.toStdString(), b.e2.toStdString(), b.ez, b.en);
        pruefen(b.verdikt == (richtig ? "RICHTIG" : "FALSCH"),
                QString("'%1' over '%2' for %3/%4 is marked %5").arg(b.e1, b.e2).arg(b.ez).arg(b.en).arg(b.verdikt));
        pruefen(b.richtig == a.richtig + (richtig ? 1 : 0), "the right answers were not counted");
        ++meineAufgaben_;
        if (richtig) ++meineRichtig_;
        ++(richtig ? zahlen.richtig : zahlen.falsch);
        // Other actions may have changed the fields since the answer was typed, or a new exercise
        // may have come. The known verdict applies only if texts and solution are all unchanged.
        if (antwort_ && antwort_->e1 == b.e1 && antwort_->e2 == b.e2 && antwort_->ez == b.ez && antwort_->en == b.en) {
            ++zahlen.gezielt;
            pruefen(richtig == antwort_->richtig,
                    QString("'%1' over '%2' for %3/%4 deserves %5")
                        .arg(b.e1, b.e2)
                        .arg(b.ez)
                        .arg(b.en)
                        .arg(antwort_->richtig ? "RICHTIG" : "FALSCH"));
        }
    } else if (b.aufgaben == a.aufgaben) {
        pruefen(!(a.wartet && !b.wartet), "a verdict was shown without counting the answer");
        pruefen(b.richtig == a.richtig, "the right answers changed without a check");
        // Going from the verdict back to waiting is how a new exercise shows itself; both fields
        // and the verdict must be empty by then.
        if (!a.wartet && b.wartet) {
            ++zahlen.aufgaben;
            pruefen(b.e1.isEmpty() && b.e2.isEmpty() && b.verdikt.isEmpty(), "a new exercise kept the old answer");
        } else if (a.wartet == b.wartet) {
            pruefen(b.ez == a.ez && b.en == a.en, "the solution changed without a new exercise");
            if (!b.wartet) pruefen(b.verdikt == a.verdikt, "the verdict changed without a check");
        }
    } else {
        pruefen(false, QString("the count of checked answers went from %1 to %2").arg(a.aufgaben).arg(b.aufgaben));
    }
}

// Help requests: the topics, numbers and file of the window they come from.
void Affe::hilfeAnfragen(const Bild& a, const Bild& b)
{
    if (b.hilfe == a.hilfe) return;
    // If the situation changed between the pictures, the requests may come from either window. The
    // full lists then stay in force, and file and owner are not tied down.
    const bool gleicheLage = a.lage == b.lage;
    QStringList themen{"hilfe_allg", "Primfaktoren", "vorb_add", "vorb_mul", "vorb_gem", "test_add"};
    QList<int> kontexte{1, 2, 3, 4, 5, 6, 7};
    std::string datei;
    QWidget* besitzer = nullptr;
    if (gleicheLage) {
        switch (a.lage) {
        case Lage::Menue:
            // The owner follows the active window, which the offscreen
            // platform reports late after a modal window closed.
            themen = {"hilfe_allg"};
            kontexte = {1, 2, 3, 4, 6, 7};
            break;
        case Lage::Zerlegung:
            themen = {"Primfaktoren"};
            kontexte = {3};
            datei = "zelmo.hlp";
            besitzer = Form2;
            break;
        case Lage::Optionen:
            // The options dialog asks for the topic of the preset that opened it, so the expected
            // topic follows modus_.
            themen = {vorgabe(modus_) ? vorgabe(modus_)->hilfe : ""};
            kontexte = {4};
            datei = "Zelmo.hlp";
            besitzer = Form1;
            break;
        default:
            themen = {"test_add"};
            kontexte = {5};
            datei = "Zelmo.hlp";
            besitzer = Form1;
            break;
        }
    }
    // Looks at each new request with its neighbours, because a topic is reached in two steps:
    // first the contents, then, if the viewer accepted them, a jump to the topic.
    for (size_t i = a.hilfe; i < b.hilfe; ++i) {
        ++zahlen.hilfe;
        const probe::HelpRequest& r = rec_.help[i];
        const QString wie = QString("help request %1 '%2' to %3").arg(r.command).arg(QString::fromStdString(r.data),
                                                                                       QString::fromStdString(r.file));
        pruefen(r.file == "zelmo.hlp" || r.file == "Zelmo.hlp", wie);
        if (!datei.empty()) pruefen(r.file == datei, wie);
        if (besitzer) pruefen(r.owner == besitzer, wie + " names the wrong owner window");
        if (r.command == rtl::HELP_CONTENTS) {
            pruefen(r.data == "0", wie);
            // A jump follows an accepted contents request, and only then.
            const bool folgt = i + 1 < b.hilfe && rec_.help[i + 1].command == rtl::HELP_COMMAND;
            pruefen(folgt == r.accepted,
                    wie + (r.accepted ? " was not followed by the jump" : " was followed by a jump"));
        } else if (r.command == rtl::HELP_COMMAND) {
            pruefen(i > a.hilfe && rec_.help[i - 1].command == rtl::HELP_CONTENTS, wie + " without the contents first");
            bool bekannt = false;
            for (const QString& t : themen) bekannt = bekannt || r.data == "JumpID(\"\",\"" + t.toStdString() + "\")";
            pruefen(bekannt, wie);
        } else if (r.command == rtl::HELP_CONTEXT) {
            // Converting to a number and back rejects spellings with leading zeros or spaces, so
            // the text must be the plain context number.
            pruefen(kontexte.contains(QString::fromStdString(r.data).toInt()) &&
                        QString::number(QString::fromStdString(r.data).toInt()) == QString::fromStdString(r.data),
                    wie);
        } else {
            // Among others this catches a request to quit the viewer while the program is still
            // running; that one belongs to the end and is checked in laufen.
            pruefen(false, wie);
        }
    }
}

void Affe::erwartungPruefen(const Erwartung& e, const Bild& vorher)
{
    // schritt has observed once more since the action, so this is the state after it, and vorher
    // the one before.
    const Bild& b = letzter_;
    if (!e.hilfeErlaubt) pruefen(b.hilfe == vorher.hilfe, "help was requested by " + jetzt_);
    if (e.art != Erwartung::Panelklick) pruefen(b.shell == vorher.shell, "the shell was asked by " + jetzt_);
    switch (e.art) {
    case Erwartung::Start:
        // The same button and key do two things in turn: with an answer awaited they check it,
        // otherwise they bring the next exercise and leave the count alone.
        if (vorher.wartet)
            pruefen(b.aufgaben == vorher.aufgaben + 1 && !b.wartet, "the check did not run");
        else
            pruefen(b.wartet && b.aufgaben == vorher.aufgaben, "no new exercise was presented");
        break;
    case Erwartung::Testen: {
        int32_t wert = 0;
        const bool zahl = rtl::TryStrToInt(b.zahl.toStdString(), wert);
        if (zahl && wert > 1 && wert < 1000)
            pruefen(b.boxen == vorher.boxen && b.faktoren == zerlegung(wert),
                    QString("'%1' did not show its factors").arg(b.zahl));
        else
            pruefen(b.boxen == vorher.boxen + 1, QString("'%1' brought no message box").arg(b.zahl));
        break;
    }
    case Erwartung::Hilfe: {
        // An accepted contents request must be followed by the jump, which makes two requests; a
        // refused one stays alone. A count of 0 fails as well, since at least one is expected.
        const size_t n = b.hilfe - vorher.hilfe;
        const bool angenommen = n >= 1 && rec_.help[vorher.hilfe].accepted;
        if (pruefen(n == (angenommen ? 2u : 1u), QString("%1 help requests for the help button").arg(n)) && n == 2)
            pruefen(rec_.help[vorher.hilfe + 1].data == "JumpID(\"\",\"" + e.thema.toStdString() + "\")",
                    "the help button jumped to " + QString::fromStdString(rec_.help[vorher.hilfe + 1].data));
        if (n >= 1 && !e.datei.empty())
            pruefen(rec_.help[vorher.hilfe].file == e.datei,
                    "the help button names " + QString::fromStdString(rec_.help[vorher.hilfe].file));
        break;
    }
    case Erwartung::Kontext:
        if (pruefen(b.hilfe == vorher.hilfe + 1, "F1 did not make one help request")) {
            const auto& r = rec_.help.back();
            pruefen(r.command == rtl::HELP_CONTEXT && r.data == std::to_string(e.kontext),
                    QString("F1 asked for context %1, not %2").arg(QString::fromStdString(r.data)).arg(e.kontext));
            if (!e.datei.empty()) pruefen(r.file == e.datei, "F1 names " + QString::fromStdString(r.file));
        }
        break;
    case Erwartung::KeineHilfe:
        pruefen(b.hilfe == vorher.hilfe, "F1 on the panel asked for help");
        break;
    case Erwartung::Panelklick:
        pruefen(b.shell == vorher.shell + (e.aktiv ? 1 : 0),
                e.aktiv ? "a click on the panel opened nothing" : "a click on the shut-off panel opened the site");
        break;
    case Erwartung::PanelZu:
        if (e.aktiv)
            pruefen(!b.panel && !b.werbung, "the panel did not close");
        else
            pruefen(b.panel && b.werbung, "the panel closed while a modal window is open");
        break;
    case Erwartung::Modalende:
        // Setting the result does not end the modal display at once. Right after the action the
        // window must therefore still be modal and already carry its result; schritt waits for the
        // rest.
        pruefen(e.fenster->isModal() && e.fenster->ModalResult() == e.ergebnis,
                QString("the window did not end with result %1").arg(e.ergebnis));
        break;
    case Erwartung::Ende:
        // schritt returns early once the program has been asked to end, so arriving here already
        // means that it was not.
        pruefen(false, "the program did not end");
        break;
    case Erwartung::Nichts:
        break;
    }
}

// ---- acting

QString Affe::zufallsText()
{
    static const QStringList teile{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "-", "+", " ", "$", "x", "X",
                                   "a", "F", "e", "q", "Z", "ä", "ß", "½", "٣", "５", "\u200F", "\u200E", "\u202E",
                                   "\u00A0", "\u200D", "\u0001", "\u001B", "\u007F", "😀", "\t", "/", ",", "."};
    QString s;
    // Mostly up to 5 characters, in one case of ten up to 23, and sometimes none.
    const int laenge = zufall(10) == 0 ? zufall(24) : zufall(6);
    // From the second character on, half are taken from the first ten entries, which must
    // therefore stay the digits. This yields many texts that are almost numbers.
    for (int i = 0; i < laenge; ++i) s += i && zufall(2) ? teile.at(zufall(10)) : teile.at(zufall(teile.size()));
    return s;
}

QString Affe::feindlicherText()
{
    static const QStringList feste{"", "-", "+", "$", "0x", "x", "-0", "-2147483648", "2147483648", "2147483647",
                                   "-2147483649", "$FFFFFFFF", "$80000000", "0xFFFFFFFF", "$100000000", "4294967295",
                                   "äöüß", "½", "٣", "３", "😀", "1😀", "123😀", "\u200F12", "12\u200F", "\u202E34",
                                   "\u200E-3", "\u00A05", "\t7", "7\n", "1\r\n2", "\u0001\u0002", QString(QChar(0)) + "5",
                                   "5" + QString(QChar(0)), " 12", "12 ", "$3E7", "x3e7", "0X3E7", "+999", "1e3", "3/4"};
    // Three draws in twenty build long or random texts; the others take one from the fixed list,
    // where the values around the 32-bit limits are.
    switch (zufall(20)) {
    case 0:
        return QString(zufall(2) ? 40000 : 300, QChar('1' + zufall(9)));
    case 1:
        return QString(300, ' ') + QString::number(zufall(1000));
    case 2: {
        QString s;
        // The values run from 1 to 0xD7FF, just below the surrogates, so no half of a surrogate
        // pair can arise.
        for (int i = 0, n = 1 + zufall(64); i < n; ++i) s += QChar(char16_t(1 + zufall(0xD7FF)));
        return s;
    }
    default:
        return feste.at(zufall(feste.size()));
    }
}

// A number in one of the forms the conversion takes, or, now and then, in
// one it refuses.
QString Affe::zahlText(int64_t wert, bool& gueltig)
{
    gueltig = true;
    // The hexadecimal forms show the 32-bit pattern, so -3 is written as FFFFFFFD and must be read
    // back as -3.
    const auto u = static_cast<uint32_t>(wert);
    switch (zufall(12)) {
    case 0:
        return " " + QString::number(wert);
    case 1:
        return "$" + QString::number(u, 16).toUpper();
    case 2:
        return "0x" + QString::number(u, 16);
    case 3:
        return "X" + QString::number(u, 16);
    case 4:
        // The plus sign and the leading zeros are put only before numbers that are not negative,
        // since a minus sign would otherwise follow them.
        if (wert >= 0) return "+" + QString::number(wert);
        return QString::number(wert);
    case 5:
        if (wert >= 0) return "00" + QString::number(wert);
        return QString::number(wert);
    case 6:
        // In these two cases the text must be refused, and the caller has to count any answer
        // containing it as wrong.
        gueltig = false;
        return QString::number(wert) + (zufall(2) ? " " : "\u200F");
    case 7:
        gueltig = false;
        return zufall(2) ? "-$" + QString::number(u, 16) : "٣" + QString::number(wert);
    default:
        return QString::number(wert);
    }
}

// Says what a press of this button must lead to. It has to be asked before the press, because a
// button that opens a window returns only when that window has closed. Buttons without a branch
// keep Nichts and are left to the general checks.
Erwartung Affe::klickErwartung(TButton* b)
{
    Erwartung e;
    if (b == Form1->Button5) {
        e.art = Erwartung::Hilfe;
        e.thema = "hilfe_allg";
    } else if (b == Form2->Button3) {
        e.art = Erwartung::Hilfe;
        e.thema = "Primfaktoren";
        e.datei = "zelmo.hlp";
    } else if (b == Form3->Button3) {
        e.art = Erwartung::Hilfe;
        e.thema = vorgabe(modus_) ? vorgabe(modus_)->hilfe : "";
        e.datei = "Zelmo.hlp";
    } else if (b == Form5->Button3) {
        e.art = Erwartung::Hilfe;
        e.thema = "test_add";
        e.datei = "Zelmo.hlp";
    } else if (b == Form5->Button1) {
        e.art = Erwartung::Start;
    } else if (b == Form2->Button2) {
        e.art = Erwartung::Testen;
    } else if (b == Form1->Button1) {
        e.art = Erwartung::Ende;
    } else if (b == Form1->Button3 || b == Form1->Button4 || b == Form1->Button6) {
        drillKlick_ = b == Form1->Button3 ? 3 : b == Form1->Button4 ? 4 : 6;
    } else if (b == Form2->Button1 || b == Form3->Button2 || b == Form5->Button2) {
        e.art = Erwartung::Modalende;
        e.fenster = static_cast<TForm*>(b->window());
        // The windows' own buttons end them with mrOk, while the close command in aktion expects
        // mrCancel.
        e.ergebnis = mrOk;
    }
    e.hilfeErlaubt = e.art == Erwartung::Hilfe;
    return e;
}

Erwartung Affe::tippen(QLineEdit* feld, const QString& text, bool ersetzen, bool einfuegen)
{
    // A click into the field, at some place in it.
    probe::mouseClick(feld, QPoint(zufall(std::max(1, feld->width())), feld->height() / 2));
    // Without this the text goes in where the click has put the cursor and mixes with what is
    // there; the character limits then apply to both together.
    if (ersetzen) {
        probe::keyClick(feld, Qt::Key_A, Qt::ControlModifier);
        probe::keyClick(feld, Qt::Key_Backspace);
    }
    if (einfuegen)
        probe::paste(feld, text);
    else
        probe::type(feld, text);
    Erwartung e;
    e.hilfeErlaubt = false;
    return e;
}

// Types an answer whose verdict we know from the values we meant: right, or
// a near miss in one of many spellings.
Erwartung Affe::antwortEintippen()
{
    const int64_t z = Unit4::aufgabe.ergebnis_zaehler, n = Unit4::aufgabe.ergebnis_nenner;
    int64_t a = z, b = n;
    bool leer = false;
    // The cases are the right answer, a missing denominator, both signs turned, one sign turned,
    // an unreduced fraction, a denominator 65536 too large, a numerator off by one, and zero over
    // -2 to 2. For 3/4 the sixth gives 3/65540, which would pass if the denominator were cut to 16
    // bits.
    switch (zufall(9)) {
    case 0:
    case 1:
        break;
    case 2:
        leer = true;
        break;
    case 3:
        a = -z, b = -n;
        break;
    case 4:
        a = -z;
        b = n;
        if (zufall(2)) a = z, b = -n;
        break;
    case 5:
        a = 2 * z, b = 2 * n;
        break;
    case 6:
        b = n + 65536;
        break;
    case 7:
        a = z + 1 - 2 * zufall(2);
        break;
    default:
        a = 0;
        b = zufall(5) - 2;
        break;
    }
    bool gueltigA = true, gueltigB = true;
    const QString e1 = zahlText(a, gueltigA);
    const QString e2 = leer ? QString() : zahlText(b, gueltigB);
    bool richtig = false;
    if (gueltigA && leer) {
        // An empty denominator stands for 1, so it is right only for a whole solution.
        richtig = a == z && n == 1;
    } else if (gueltigA && gueltigB) {
        // A negative denominator passes its sign to the numerator, so -3/-4 counts as 3/4. Zero
        // counts as 0/1 whatever stands below it. Nothing is reduced: 6/8 for 3/4 is wrong.
        if (b < 0) a = -a, b = -b;
        if (a == 0) b = 1;
        richtig = a == z && b == n;
    }
    notiere(QString("answer '%1' over '%2' for %3/%4").arg(e1, e2).arg(z).arg(n));
    tippen(Form5->Edit1->lineEdit(), e1, true, false);
    tippen(Form5->Edit2->lineEdit(), e2, true, false);
    // The verdict was worked out for the exact texts, so a character lost or changed in typing
    // would make it worthless.
    pruefen(Form5->Edit1->text() == e1 && Form5->Edit2->text() == e2,
            QString("typing left '%1' over '%2'").arg(Form5->Edit1->text(), Form5->Edit2->text()));
    // The answer is only typed here. It is checked when a later action presses the button or
    // Enter, and uebergang then uses this record.
    antwort_ = Antwort{e1, e2, Unit4::aufgabe.ergebnis_zaehler, Unit4::aufgabe.ergebnis_nenner, richtig};
    Erwartung e;
    e.hilfeErlaubt = false;
    return e;
}

// Collects the actions possible in the current situation, each with a weight, and carries out one.
// Random details are drawn inside the chosen action and not while collecting, so the actions
// passed over use up no random numbers.
Erwartung Affe::aktion()
{
    const Lage l = lage();
    TForm* fenster = l == Lage::Zerlegung ? static_cast<TForm*>(Form2)
                     : l == Lage::Optionen ? static_cast<TForm*>(Form3)
                     : l == Lage::Uebung   ? static_cast<TForm*>(Form5)
                                           : static_cast<TForm*>(Form1);
    // The keyboard goes to the active window; in the main menu that may be the panel.
    TForm* tastatur = fenster;
    if (l == Lage::Menue && QApplication::activeWindow() == Form6 && Form6->isVisible()) tastatur = Form6;
    // If no control has the focus, the keys go to the window itself.
    QWidget* fokus = tastatur->focusWidget() ? tastatur->focusWidget() : tastatur;

    std::vector<std::pair<double, std::function<Erwartung()>>> moeglich;
    const auto add = [&](double gewicht, std::function<Erwartung()> fn) {
        moeglich.emplace_back(gewicht, std::move(fn));
    };

    // Mouse clicks on the buttons that take input.
    for (TButton* b : fenster->findChildren<TButton*>()) {
        if (!b->isVisible() || !b->isEnabled()) continue;
        double w = 6;
        // The weights steer how deep the walk gets. Leaving the program is rare and closing the
        // exercise uncommon, while the button that checks answers and brings new exercises is
        // favoured.
        if (b == Form1->Button1) w = 0.12;
        if (b == Form5->Button2) w = 0.5;
        if (b == Form3->Button2 || b == Form2->Button1) w = 1.2;
        if (b == Form1->Button5 || b == Form2->Button3 || b == Form3->Button3 || b == Form5->Button3) w = 0.8;
        if (b == Form5->Button1) w = 9;
        add(w, [this, b] {
            notiere("click " + b->text());
            const Erwartung e = klickErwartung(b);
            probe::mouseClick(b);
            return e;
        });
    }

    // Typing, pasting and clearing in every field of the window.
    QList<QLineEdit*> felder;
    for (QLineEdit* f : fenster->findChildren<QLineEdit*>())
        if (f->isVisible() && f->isEnabled()) felder << f;
    if (!felder.isEmpty()) {
        const auto feld = [this, felder] { return felder.at(zufall(felder.size())); };
        add(5, [=, this] {
            QLineEdit* f = feld();
            const QString t = zufallsText();
            const bool ersetzen = zufall(2);
            notiere(QString("type '%1' into %2%3").arg(t, feldName(f)).arg(ersetzen ? " (replacing)" : ""));
            return tippen(f, t, ersetzen, false);
        });
        add(2, [=, this] {
            QLineEdit* f = feld();
            const QString t = feindlicherText();
            notiere(QString("paste %1 characters '%2' into %3").arg(t.size()).arg(t.left(40), feldName(f)));
            return tippen(f, t, zufall(2), true);
        });
        add(1, [=, this] {
            QLineEdit* f = feld();
            notiere("clear " + feldName(f));
            probe::mouseClick(f);
            probe::keyClick(f, Qt::Key_A, Qt::ControlModifier);
            probe::keyClick(f, Qt::Key_Backspace);
            Erwartung e;
            e.hilfeErlaubt = false;
            return e;
        });
    }

    // Keys to the focused control: Enter (main and keypad) pressed, released
    // or both, and the keys that move around.
    add(l == Lage::Uebung ? 12 : 6, [this, fokus] {
        static const struct {
            int code;
            Qt::KeyboardModifiers mods;
            const char* text;
            const char* name;
        } tasten[] = {
            {Qt::Key_Return, Qt::NoModifier, "\r", "Enter"}, {Qt::Key_Enter, Qt::KeypadModifier, "\r", "keypad Enter"},
            {Qt::Key_Escape, Qt::NoModifier, "\x1b", "Esc"}, {Qt::Key_Tab, Qt::NoModifier, "\t", "Tab"},
            {Qt::Key_Backtab, Qt::ShiftModifier, "", "Shift+Tab"}, {Qt::Key_Up, Qt::NoModifier, "", "Up"},
            {Qt::Key_Down, Qt::NoModifier, "", "Down"}, {Qt::Key_Left, Qt::NoModifier, "", "Left"},
            {Qt::Key_Right, Qt::NoModifier, "", "Right"}, {Qt::Key_Home, Qt::NoModifier, "", "Home"},
            {Qt::Key_End, Qt::NoModifier, "", "End"}, {Qt::Key_Backspace, Qt::NoModifier, "\b", "Backspace"},
            {Qt::Key_Delete, Qt::NoModifier, "\x7f", "Delete"}, {Qt::Key_Space, Qt::NoModifier, " ", "Space"},
            {Qt::Key_Z, Qt::ControlModifier, "\x1a", "Ctrl+Z"}, {Qt::Key_Y, Qt::ControlModifier, "\x19", "Ctrl+Y"},
        };
        // Six times in ten one of the first two entries is taken, so the two Enter keys must stay
        // at the top of the table. Otherwise the choice covers the whole table.
        const int wahl = zufall(10) < 6 ? zufall(2) : zufall(int(std::size(tasten)));
        const auto& t = tasten[wahl];
        const int wie = zufall(3); // 0 press, 1 release, 2 both
        notiere(QString("%1 %2 on %3").arg(t.name, wie == 0 ? "press" : wie == 1 ? "release" : "click",
                                            fokus->metaObject()->className()));
        Erwartung e;
        auto* knopf = qobject_cast<TButton*>(fokus);
        const bool enter = t.code == Qt::Key_Return || t.code == Qt::Key_Enter;
        // A button reacts to Enter on the press, so a lone release does nothing. Space needs press
        // and release together before a click is expected.
        if (knopf && ((enter && wie != 1) || (t.code == Qt::Key_Space && wie == 2))) e = klickErwartung(knopf);
        const bool feld = fokus == Form5->Edit1->lineEdit() || fokus == Form5->Edit2->lineEdit() ||
                          fokus == Form2->Edit1->lineEdit();
        bool zaehlt = false;
        if (enter && feld) {
            std::set<int>& unten = gedrueckt_[fokus];
            // An answer field acts on the release of Enter, and only if the same key went down
            // there. Enter pressed in one turn and released in a later one counts; a keypad
            // release after a press of the main key does not.
            zaehlt = wie == 2 || (wie == 1 && unten.count(t.code) > 0);
            // Updated before the keys are sent: they can move the focus, and the focus handler
            // then erases this very entry, after which the reference may no longer be used.
            if (wie == 0)
                unten.insert(t.code);
            else
                unten.erase(t.code);
        }
        if (zaehlt) {
            if (fokus == Form5->Edit1->lineEdit() || fokus == Form5->Edit2->lineEdit()) e.art = Erwartung::Start;
            if (fokus == Form2->Edit1->lineEdit()) e.art = Erwartung::Testen;
        }
        // With a button in focus the key may press a help button, so requests are allowed.
        // Anywhere else none of these keys may ask for help.
        e.hilfeErlaubt = knopf != nullptr;
        if (wie != 1) probe::key(fokus, true, t.code, t.mods, t.text);
        // The press may already have ended the program, and then no release is sent.
        if (wie != 0 && !Application.Terminated()) probe::key(fokus, false, t.code, t.mods, t.text);
        return e;
    });

    // F1, with the context number of the focused control or its window.
    add(0.8, [this, fokus, tastatur, l] {
        notiere(QString("F1 on %1").arg(fokus->metaObject()->className()));
        Erwartung e;
        e.art = Erwartung::Kontext;
        if (tastatur == Form6) {
            e.art = Erwartung::KeineHilfe;
        } else if (l == Lage::Menue) {
            const std::pair<QWidget*, int> tabelle[] = {{Form1->Button1, 2}, {Form1->Button2, 3}, {Form1->Button3, 4},
                                                        {Form1->Button4, 6}, {Form1->Button5, 1}, {Form1->Button6, 7}};
            // The number of the window itself, for when none of the buttons in the table has the
            // focus.
            e.kontext = 1;
            for (const auto& [w, k] : tabelle)
                if (fokus == w) e.kontext = k;
            // The spelling of the file name is tied down only while the main menu is the active
            // window; otherwise either one is accepted.
            if (QApplication::activeWindow() == Form1) e.datei = "zelmo.hlp";
        } else {
            e.kontext = l == Lage::Zerlegung ? 3 : l == Lage::Optionen ? 4 : 5;
            e.datei = l == Lage::Zerlegung ? "zelmo.hlp" : "Zelmo.hlp";
        }
        probe::keyClick(fokus, Qt::Key_F1);
        return e;
    });

    // Access keys: mostly the window's own, now and then any letter.
    add(2.5, [this, fokus, fenster] {
        QList<int> eigene;
        for (TButton* b : fenster->findChildren<TButton*>()) {
            // The sequence for "&Weiter" is Alt+W. Only its key is kept, as the modifier is added
            // when it is sent.
            const QKeySequence k = QKeySequence::mnemonic(b->text());
            if (!k.isEmpty()) eigene << (k[0].key());
        }
        const int code =
            !eigene.isEmpty() && zufall(10) < 8 ? eigene.at(zufall(eigene.size())) : Qt::Key_A + zufall(26);
        notiere(QString("Alt+%1").arg(QChar(code)));
        probe::keyClick(fokus, code, Qt::AltModifier, QString(QChar(code)).toLower());
        // Nothing is expected here, because the key may press any button or none; the general
        // checks judge what follows. Help stays allowed, as a help button can have an access key
        // too.
        return Erwartung();
    });

    // The clock.
    add(0.6, [this] {
        notiere("clock tick");
        // Called directly instead of waiting for the timer, so the walk does not depend on real
        // time. It also runs while the exercise window is hidden.
        Form5->Timer1->Tick();
        Erwartung e;
        e.hilfeErlaubt = false;
        return e;
    });

    // The window manager's close command on the window that takes input.
    add(l == Lage::Menue ? 0.08 : 0.25, [this, fenster, l] {
        notiere(QString("close command on %1").arg(fenster->metaObject()->className()));
        Erwartung e;
        e.hilfeErlaubt = false;
        if (l == Lage::Menue) {
            e.art = Erwartung::Ende;
        } else {
            e.art = Erwartung::Modalende;
            e.fenster = fenster;
            e.ergebnis = mrCancel;
        }
        fenster->close();
        return e;
    });

    // The panel: its two clicks, its close box and F1, also while shut off.
    if (Form6->isVisible()) {
        add(1, [this] {
            const bool bild = zufall(2);
            notiere(bild ? "click the banner" : "click 'zur Homepage'");
            Erwartung e;
            e.art = Erwartung::Panelklick;
            // Read before the click, because the expectation depends on whether the panel took
            // input at that moment.
            e.aktiv = Form6->isEnabled();
            e.hilfeErlaubt = false;
            probe::mouseClick(bild ? static_cast<QWidget*>(Form6->Image1) : Form6->Label5);
            return e;
        });
        // Closing a panel that takes input removes it, so that is kept rare; on a shut-off panel
        // the close must have no effect and can be tried more often.
        add(Form6->isEnabled() ? 0.1 : 0.4, [this] {
            notiere("close box of the panel");
            Erwartung e;
            e.art = Erwartung::PanelZu;
            e.aktiv = Form6->isEnabled();
            e.hilfeErlaubt = false;
            Form6->close();
            return e;
        });
    }
    if (l == Lage::Menue) {
        add(1.2, [this] {
            const bool panel = Form6->isVisible() && zufall(2);
            notiere(panel ? "activate the panel" : "activate the main menu");
            (panel ? static_cast<QWidget*>(Form6) : Form1)->activateWindow();
            Erwartung e;
            e.hilfeErlaubt = false;
            return e;
        });
    }

    // Aimed input, so that the walk gets deep: answers with a known verdict,
    // numbers to factor, and the options' own entries.
    if (l == Lage::Uebung) add(10, [this] { return antwortEintippen(); });
    if (l == Lage::Zerlegung) {
        add(7, [this] {
            static const int besondere[] = {0, 1, 2, 3, 4, 512, 768, 997, 998, 999, 1000, 1001, 9999, -1, -5};
            // Two times in three a number from -20 to 1079, which mostly lies in the accepted
            // range; otherwise one from the list, which gathers the values around both limits.
            const int64_t wert = zufall(3) ? zufall(1100) - 20 : besondere[zufall(int(std::size(besondere)))];
            bool gueltig = true;
            const QString t = zahlText(wert, gueltig);
            notiere("number '" + t + "'");
            return tippen(Form2->Edit1->lineEdit(), t, true, false);
        });
    }
    if (l == Lage::Optionen) {
        add(5, [this] {
            TComboBox* c = zufall(2) ? Form3->ComboBox1 : Form3->ComboBox2;
            const int i = zufall(c->count());
            notiere("pick '" + c->itemText(i) + "' from a list");
            // What a pick from the drop-down list does.
            c->setCurrentIndex(i);
            c->setEditText(c->itemText(i));
            Erwartung e;
            e.hilfeErlaubt = false;
            return e;
        });
        add(3, [this] {
            const bool erstes = zufall(2);
            static const char* const werte1[] = {"1", "2", "3", "4", "5", "6", "0", " "};
            // Entries such as "015" and " 20" would be listed values if read as numbers. korrektur
            // compares the texts, so they are replaced by "10".
            static const char* const werte2[] = {"10", "15", "20", "30", "40", "50", "5", "12", "100", "015", " 20"};
            const QString t = erstes ? werte1[zufall(int(std::size(werte1)))] : werte2[zufall(int(std::size(werte2)))];
            notiere(QString("type '%1' into %2").arg(t, erstes ? "the term field" : "the denominator field"));
            return tippen((erstes ? Form3->ComboBox1 : Form3->ComboBox2)->lineEdit(), t, true, false);
        });
    }

    double summe = 0;
    for (const auto& m : moeglich) summe += m.first;
    // Draws a point on the line formed by the weights and walks along it. With weights 6, 5 and 2
    // and a point at 7, the first leaves 1, the second -4, so the second action runs.
    double wahl = zufall() * summe;
    for (auto& m : moeglich) {
        wahl -= m.first;
        if (wahl <= 0) return m.second();
    }
    // Reached only if rounding leaves a tiny remainder after the last weight.
    return moeglich.back().second();
}

} // namespace

// Runs the walk as one test case: initTestCase prepares the recorder, randomWalk reads seed and
// length, lets Affe walk, and turns its recorded failure into a failed test.
class MonkeyTest : public QObject {
    Q_OBJECT

    probe::Recorder rec;

private slots:
    void initTestCase()
    {
        probe::initialise();
        rec.install();
        // The viewer now and then refuses the contents, so both paths of a
        // topic jump are walked.
        static std::mt19937 hilfeZufall(7);
        // Refuses about one contents request in five. The generator has its own fixed seed, so its
        // answers take no numbers from the walk's generator and come in the same order every time
        // the test starts.
        rec.acceptContents = [] { return hilfeZufall() % 5 != 0; };
    }

    void randomWalk()
    {
        const uint64_t seed = envNumber("ZELMO_MONKEY_SEED", 20240611);
        const uint64_t budget = envNumber("ZELMO_MONKEY_ACTIONS", 5000);
        Affe affe(seed, budget, rec);
        affe.laufen();
        const Zahlen& z = affe.zahlen;
        // Printed before the result is judged, so the figures are there for a failed walk as well.
        qInfo("seed %llu: %llu actions in %llu runs of the program; %llu options dialogs, %llu exercise windows, "
              "%llu exercises, %llu answers checked (%llu right, %llu wrong, %llu with a known verdict); "
              "%llu factorisation windows: %llu results, %llu range boxes, %llu error boxes; %llu help requests, "
              "%llu shell requests, %llu panel closes",
              (unsigned long long)seed, (unsigned long long)affe.aktionen, (unsigned long long)z.laeufe,
              (unsigned long long)z.optionen, (unsigned long long)z.uebungen, (unsigned long long)z.aufgaben,
              (unsigned long long)z.pruefungen, (unsigned long long)z.richtig, (unsigned long long)z.falsch,
              (unsigned long long)z.gezielt, (unsigned long long)z.zerlegungen, (unsigned long long)z.ergebnisse,
              (unsigned long long)z.bereich, (unsigned long long)z.fehlerboxen, (unsigned long long)z.hilfe,
              (unsigned long long)z.shell, (unsigned long long)z.panelZu);
        if (!affe.fehler.empty()) QFAIL(affe.fehler.c_str());
        // A walk of some length must have reached every corner it checks.
        if (budget >= 2000) {
            // Without these demands a walk that hardly gets beyond the main menu would pass.
            // Shorter walks are exempt, because they may miss a corner by chance.
            QVERIFY2(z.richtig > 0 && z.falsch > 0 && z.gezielt > 0, "the walk checked too few answers");
            QVERIFY2(z.ergebnisse > 0 && z.bereich > 0 && z.fehlerboxen > 0, "the walk factored too little");
            QVERIFY2(z.hilfe > 0 && z.shell > 0, "the walk asked for no help or opened no site");
        }
    }
};

QTEST_MAIN(MonkeyTest)
#include "test_monkey.moc"
