// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The windows as a Windows screen reader reads them through UI Automation,
// on Windows' own platform: each window answers WM_GETOBJECT, and its
// provider is walked as a client walks it (Navigate to the first child and
// on to the next sibling, GetPropertyValue for name and control type). Wine
// 8 has no client that walks another process's tree (see README), so the
// walk runs in the program's own process, on the providers Qt hands out.
// The announcements reach UI Automation as notifications with the texts the
// windows announce on every system.
#include <QtTest>

#include <functional>
#include <set>
#include <vector>

#include "app/start.h"
#include "app/unit1.h"
#include "engine/unit4.h"
#include "platform/application.h"
#include "platform/winhelp.h"
#include "promo/unit6.h"
#include "tests/support/drive.h"
#include "tools/unit2.h"
#include "ui/unit3.h"
#include "ui/unit5.h"

// Last: Windows' macros carry the same names as the toolkit's own constants.
#include "platform/win/uia.h"

using namespace vcl;

namespace {

// UI Automation's control types (UIAutomationClient.h, which MinGW lacks).
enum ControlType : long {
    Button = 50000,
    ComboBox = 50003,
    Edit = 50004,
    Hyperlink = 50005,
    StatusBar = 50017,
    Text = 50020,
    Window = 50032,
};
// How long an event may take on a loaded machine, under Wine.
constexpr int kPatience = 30000;
// UiaRootObjectId, from a header that does not compile as C++.
constexpr LPARAM kUiaRoot = -25;
constexpr PROPERTYID kName = 30005;
constexpr PROPERTYID kControlType = 30003;
constexpr PROPERTYID kDescription = 30159; // FullDescription

struct Element {
    QString name;
    long type = 0;
    QString description;
    int depth = 0;
};

QString stringProperty(IRawElementProviderSimple* p, PROPERTYID id)
{
    VARIANT v;
    ::VariantInit(&v);
    QString out;
    if (SUCCEEDED(p->GetPropertyValue(id, &v)) && v.vt == VT_BSTR)
        out = QString::fromWCharArray(v.bstrVal, int(::SysStringLen(v.bstrVal)));
    ::VariantClear(&v);
    return out;
}

long longProperty(IRawElementProviderSimple* p, PROPERTYID id)
{
    VARIANT v;
    ::VariantInit(&v);
    long out = 0;
    if (SUCCEEDED(p->GetPropertyValue(id, &v)) && v.vt == VT_I4) out = v.lVal;
    ::VariantClear(&v);
    return out;
}

Element elementOf(IRawElementProviderSimple* p, int depth)
{
    return {stringProperty(p, kName), longProperty(p, kControlType), stringProperty(p, kDescription), depth};
}

// A client's walk below an element, depth first. Fails on an element met
// twice (a walk that would go round for ever) or a child whose parent is
// another. Every element met is held until the walk ends, so that no
// provider's address is used again for another within one walk.
struct Walk {
    std::vector<Element> elements;
    std::set<IRawElementProviderFragment*> seen;
    ~Walk()
    {
        for (IRawElementProviderFragment* f : seen) f->Release();
    }
};

bool walk(IRawElementProviderFragment* parent, int depth, Walk& w)
{
    IRawElementProviderFragment* child = nullptr;
    if (FAILED(parent->Navigate(NavigateDirection_FirstChild, &child))) return false;
    while (child) {
        if (!w.seen.insert(child).second) {
            child->Release();
            QTest::qFail("an element met twice", __FILE__, __LINE__);
            return false;
        }
        IRawElementProviderFragment* up = nullptr;
        const bool parentOk = SUCCEEDED(child->Navigate(NavigateDirection_Parent, &up)) && up == parent;
        if (up) up->Release();
        if (!parentOk) {
            QTest::qFail("a child whose parent is another element", __FILE__, __LINE__);
            return false;
        }
        IRawElementProviderSimple* simple = nullptr;
        if (SUCCEEDED(child->QueryInterface(IID_IRawElementProviderSimple, reinterpret_cast<void**>(&simple)))) {
            w.elements.push_back(elementOf(simple, depth));
            simple->Release();
        }
        if (!walk(child, depth + 1, w)) return false;
        IRawElementProviderFragment* next = nullptr;
        if (FAILED(child->Navigate(NavigateDirection_NextSibling, &next))) return false;
        child = next;
    }
    return true;
}

// The window and everything in it, as a screen reader gets it after asking
// the window with WM_GETOBJECT.
std::vector<Element> treeOf(QWidget* window)
{
    std::vector<Element> out;
    const HWND hwnd = reinterpret_cast<HWND>(window->winId());
    // The window answers once it is up; a first question right after it
    // appeared may go unanswered.
    if (!QTest::qWaitFor([hwnd] { return ::SendMessageW(hwnd, WM_GETOBJECT, 0, kUiaRoot) != 0; }, kPatience)) {
        QTest::qFail("the window does not answer WM_GETOBJECT", __FILE__, __LINE__);
        return out;
    }
    IRawElementProviderSimple* root = uia::windowProvider(window->windowHandle());
    if (!root) {
        QTest::qFail("no provider for the window", __FILE__, __LINE__);
        return out;
    }
    out.push_back(elementOf(root, 0));
    IRawElementProviderFragment* fragment = nullptr;
    if (SUCCEEDED(root->QueryInterface(IID_IRawElementProviderFragment, reinterpret_cast<void**>(&fragment)))) {
        Walk w;
        w.seen.insert(fragment);
        if (!walk(fragment, 1, w) && !QTest::currentTestFailed())
            QTest::qFail("Navigate failed", __FILE__, __LINE__);
        out.insert(out.end(), w.elements.begin(), w.elements.end());
    }
    root->Release();
    return out;
}

QString listing(const std::vector<Element>& tree)
{
    QString s;
    for (const Element& e : tree)
        s += QString(e.depth * 2, ' ') + QString::number(e.type) + " \"" + e.name + "\" (" + e.description + ")\n";
    return s;
}

// What a table row expects: somewhere in the window, an element of the type
// with the name, and with the description when one is given.
struct Expected {
    long type;
    QString name;
    QString description;
};

// Where the element is in the walk; -1 when it is not there.
int indexOf(const std::vector<Element>& tree, const Expected& e)
{
    const auto it = std::find_if(tree.begin(), tree.end(), [&e](const Element& x) {
        return x.type == e.type && x.name == e.name && (e.description.isEmpty() || x.description == e.description);
    });
    return it == tree.end() ? -1 : int(it - tree.begin());
}

// The notifications raised, in their order, with the element they were
// raised on.
struct Notification {
    Element on;
    QString text;
    int kind;
};
std::vector<Notification> raised;

HRESULT WINAPI recordNotification(IRawElementProviderSimple* provider, int kind, int, BSTR text, BSTR)
{
    raised.push_back({elementOf(provider, 0), QString::fromWCharArray(text, int(::SysStringLen(text))), kind});
    return S_OK;
}

} // namespace

Q_DECLARE_METATYPE(QList<Expected>)
using Pair = std::pair<Expected, Expected>;
Q_DECLARE_METATYPE(QList<Pair>)

class UiaTest : public QObject {
    Q_OBJECT

    uia::RaiseNotificationFn systems = nullptr;

    // Runs check on each tree: the window's own, read inside whichever
    // modal window open shows.
    static void inWindow(const QString& which, const std::function<void(QWidget*)>& check)
    {
        if (which == "main menu") check(Form1);
        else if (which == "factorisation") drive::inFactorisation([&] { check(Form2); });
        else if (which == "options") drive::inDrill(Form1->Button3, [&] { check(Form3); });
        else if (which == "exercise")
            drive::inDrill(Form1->Button3, [&] { drive::inExercise("2", "10", [&] { check(Form5); }); });
        else if (which == "panel") {
            // Shown beside the main menu as when started without "adfree".
            Form6->Show();
            if (QTest::qWaitForWindowExposed(Form6)) check(Form6);
            else QTest::qFail("the panel did not show", __FILE__, __LINE__);
            Form6->Hide();
        }
        else QFAIL("no such window");
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("windows"), "runs on Windows' own platform");
        rtl::SetCommandLine({"zelmo", "adfree"});
        rtl::RandSeed(20261218);
        int argc = 0;
        Application.Initialize(argc, nullptr);
        zelmo_vorbereiten();
        Application.setMessageBoxHandler([](const std::string&, const std::string&, int) { return IDOK; });
        rtl::setWinHelpHandler([](QWidget*, const std::string&, unsigned, quintptr) { return true; });
        // Wine 8 lacks the system's function; Windows 10 1709 and later have it.
        systems = uia::raiseNotification();
        qInfo("UiaRaiseNotificationEvent %s", systems ? "present" : "absent (recorded only)");
        uia::raiseNotification() = recordNotification;
        Form1->Show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
    }

    void cleanupTestCase()
    {
        uia::raiseNotification() = systems;
        Application.Reset();
        rtl::setWinHelpHandler({});
    }

    void windowsAndControls_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QList<Expected>>("expected");
        // A label and the field it names, read one after the other.
        QTest::addColumn<QList<Pair>>("labelled");
        QTest::newRow("main menu")
            << "main menu"
            << QList<Expected>{
                   {Window, "Zelmo 1.1", {}},
                   {Button, "Addition und Subtraktion", "Übungen zu Addition und Subtraktion"},
                   {Button, "Multiplikation und Division", "Übungen zu Multiplikation und Division"},
                   {Button, "Vermischtes", "Übungen mit allen 4 Grundrechenarten"},
                   {Button, "Zerlegung in Primfaktoren", "Zerlegung einer Zahl x in die Primfaktoren"},
                   {Button, "Hilfe", "Na was wohl?!"},
                   {Button, "Ende", "Beendet das Programm"},
               }
            << QList<Pair>{};
        QTest::newRow("factorisation")
            << "factorisation"
            << QList<Expected>{
                   {Window, "Zerlegung in Primfaktoren", {}},
                   {Button, "Zerlegen", "Starte die Zerlegung"},
                   {Button, "Zurück", "Zurück zum Hauptmenü"},
                   {Button, "Hilfe", "Tu es einfach!"},
               }
            << QList<Pair>{{{Text, "Zahl:", {}}, {Edit, "Zahl", "Hier die zu zerlegende Zahl eingeben"}}};
        QTest::newRow("options")
            << "options"
            << QList<Expected>{
                   {Window, "Optionen zur Übung von Addition und Subtraktion", {}},
                   {Button, "Starten", "Übung starten"},
                   {Button, "Abbrechen", "Zurück zum Hauptmenü"},
                   {Button, "Hilfe", "Hilfe!!!"},
                   // The field inside each list, which takes the keys.
                   {Edit, "Anzahl der Terme", "Wählen Sie zwischen 2 - 5 Termen."},
                   {Edit, "Größter Nenner", "Hiermit können Sie die maximale Größe des Nenners einstellen."},
               }
            << QList<Pair>{
                   {{Text, "Aus wieviel Termen sollen die Aufgaben bestehen?", {}},
                    {ComboBox, "Anzahl der Terme", "Wählen Sie zwischen 2 - 5 Termen."}},
                   {{Text, "Wie groß darf der Nenner maximal werden?", {}},
                    {ComboBox, "Größter Nenner", "Hiermit können Sie die maximale Größe des Nenners einstellen."}},
               };
        QTest::newRow("exercise")
            << "exercise"
            << QList<Expected>{
                   {Window, "Übung von Addition und Subtraktion", {}},
                   {Edit, "Zähler", "Zähler des Ergebnis"},
                   {Edit, "Nenner", "Nenner des Ergebnis"},
                   {Button, "Ergebnis", "Weiter mit der nächsten Aktion"},
                   {Button, "Abbruch", "Beendet die Übung."},
                   {Button, "Hilfe", "Hilf dir selbst, dann hilft dir Gott!"},
                   {StatusBar, "Statusleiste", "Informationen für den Benutzer"},
               }
            << QList<Pair>{};
        QTest::newRow("panel")
            << "panel"
            << QList<Expected>{
                   {Window, "www.zelmo-bruchrechnen.de", {}},
                   {Text, "Noch mehr Bruchrechnen auf der Zelmo-Homepage!", {}},
                   {Hyperlink, "zur Homepage", "Öffnet die Zelmo-Homepage im Browser"},
                   {Hyperlink, "Zelmo: Bruchrechnen üben – Schritt für Schritt, www.zelmo-bruchrechnen.de",
                    "Öffnet die Zelmo-Homepage im Browser"},
               }
            << QList<Pair>{};
    }

    void windowsAndControls()
    {
        QFETCH(QString, window);
        QFETCH(QList<Expected>, expected);
        QFETCH(QList<Pair>, labelled);
        inWindow(window, [&](QWidget* w) {
            const std::vector<Element> tree = treeOf(w);
            const auto missing = [&tree](const Expected& e) {
                return (QString::number(e.type) + " \"" + e.name + "\" not in\n" + listing(tree)).toUtf8();
            };
            for (const Expected& e : expected) QVERIFY2(indexOf(tree, e) >= 0, missing(e).constData());
            for (const auto& [label, field] : labelled) {
                const int l = indexOf(tree, label);
                QVERIFY2(l >= 0, missing(label).constData());
                QVERIFY2(indexOf(tree, field) == l + 1, missing(field).constData());
            }
        });
    }

    // The exercise row as one text, as pupils read it, never with a slash.
    void exerciseRowReadsAsPupilsReadIt()
    {
        drive::inDrill(Form1->Button3, [&] {
            drive::inExercise("3", "10", [&] {
                const std::vector<Element> tree = treeOf(Form5);
                const auto row = std::find_if(tree.begin(), tree.end(),
                                              [](const Element& e) { return e.description == "Aufgabe"; });
                QVERIFY2(row != tree.end(), listing(tree).toUtf8().constData());
                QCOMPARE(row->type, long(Text));
                const auto& a = Unit4::aufgabe;
                QString expected;
                for (int k = 1; k <= 3; ++k) {
                    if (k > 1) expected += a.anzeige_operation[k - 1] == 1 ? " plus " : " minus ";
                    expected += QString::fromStdString(Unit5::bruch_gesprochen(a.anzeige_zaehler[k], a.anzeige_nenner[k]));
                }
                QCOMPARE(row->name, expected + " =");
            });
        });
    }

    // A new exercise, a check and a factorisation each raise one
    // notification on their window, reading what the window announces.
    void announcementsAreNotifications()
    {
        drive::inDrill(Form1->Button3, [&] {
            drive::inExercise("2", "10", [&] {
                QTRY_VERIFY_WITH_TIMEOUT(!raised.empty(), kPatience);
                const Notification first = raised.back();
                QCOMPARE(first.on.type, long(Window));
                QCOMPARE(first.on.name, QString("Übung von Addition und Subtraktion"));
                QCOMPARE(first.kind, int(uia::KindOther));
                QVERIFY2(first.text.startsWith("Aufgabe: "), qPrintable(first.text));
                QCOMPARE(first.text, QString::fromStdString(Form5->ansage->Text()));
                QVERIFY2(!first.text.contains('/'), qPrintable(first.text));

                raised.clear();
                const auto& a = Unit4::aufgabe;
                Form5->Edit1->setText(QString::number(a.ergebnis_zaehler + 1));
                Form5->Edit2->setText(QString::number(a.ergebnis_nenner));
                QTest::keyClick(Form5->Edit2->lineEdit(), Qt::Key_Return);
                QTRY_VERIFY_WITH_TIMEOUT(!raised.empty(), kPatience);
                QVERIFY2(raised.back().text.startsWith("Falsch. Lösung: "), qPrintable(raised.back().text));
                QVERIFY2(raised.back().text.endsWith("0 von 1 gleich 0 Prozent."), qPrintable(raised.back().text));
                QCOMPARE(raised.back().text, QString::fromStdString(Form5->ansage->Text()));
            });
        });
        raised.clear();
        drive::inFactorisation([&] {
            Form2->Edit1->setText("60");
            Form2->Button2->click();
            QTRY_VERIFY_WITH_TIMEOUT(!raised.empty(), kPatience);
            QCOMPARE(raised.back().on.name, QString("Zerlegung in Primfaktoren"));
            QCOMPARE(raised.back().text, QString("Primfaktoren: 2 mal 2 mal 3 mal 5"));
        });
    }
};

QTEST_MAIN(UiaTest)
#include "test_uia.moc"
