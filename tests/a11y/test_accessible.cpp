// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What a screen reader gets from each window, read through Qt's
// accessibility interfaces: names, roles and descriptions of the controls,
// the exercise row and the solution as one text each, and the updates sent
// when a verdict, a solution or a new exercise appears.
#include <QAccessible>
#include <QAccessibleBridge>
#include <QAccessibleBridgePlugin>
#include <QtPlugin>
#include <QtTest>

#include <functional>
#include <set>

#include "app/start.h"
#include "app/unit1.h"
#include "engine/unit4.h"
#include "platform/application.h"
#include "platform/shell.h"
#include "platform/winhelp.h"
#include "promo/unit6.h"
#include "tests/support/drive.h"
#include "tests/support/quiet_log.h"
#include "tools/unit2.h"
#include "ui/unit3.h"
#include "ui/unit5.h"

using namespace vcl;

namespace {

// One update as the platform received it, with the name its object had at
// that moment: what a screen reader would read on hearing it.
struct Update {
    // Tests tell two kinds apart: NameChanged for text that changes in place, and ObjectShow for
    // an announcement or a field name that appears.
    QAccessible::Event type;
    // Only compared with the address of a known control, not dereferenced, so an entry does no
    // harm if its object is gone by the time it is searched.
    QObject* object;
    // Copied when the update arrives, since the object may read differently later: the solution's
    // name is empty again once the next exercise is up. Empty as well when the object had no valid
    // interface.
    QString name;
};

// Off while the program starts up and again before it is torn down, so only updates from the tests
// are recorded and no name is asked of an object about to go.
bool listening = false;
// Kept in order of arrival, which the searches below rely on to show that one update came after
// another. init() empties it before each test function and data row, and tests empty it again just
// before the step they look at.
std::vector<Update> updates;

// Takes the place of the platform's bridge to assistive technology; Qt hands
// every update to the bridges it has loaded.
class Listener : public QAccessibleBridge {
public:
    // Pure virtual in Qt's bridge interface, so it has to be there; the tests reach the tree
    // through queryAccessibleInterface() and need no root from here.
    void setRootObject(QAccessibleInterface*) override {}
    void notifyAccessibilityUpdate(QAccessibleEvent* e) override
    {
        // Comes before the event's interface is asked for, because asking can create one.
        if (!listening) return;
        // May be null or no longer valid. Such an update is still recorded, with an empty name, so
        // that a test can count it by type and object.
        QAccessibleInterface* i = e->accessibleInterface();
        updates.push_back({e->type(), e->object(), i && i->isValid() ? i->text(QAccessible::Name) : QString()});
    }
};

// Qt never deletes the bridges it loads; held here, this one is not lost.
Listener* listener = nullptr;

// Index of the first name change of object after position from, reading
// name; -1 if there is none.
int nameChange(QObject* object, const QString& name, int from = 0)
{
    // Position from itself is included. A caller that passes the index of an earlier hit on
    // another object therefore gets either a strictly later index or -1.
    for (int i = from; i < static_cast<int>(updates.size()); ++i) {
        const Update& u = updates[static_cast<size_t>(i)];
        if (u.type == QAccessible::NameChanged && u.object == object && u.name == name) return i;
    }
    // As -1 is below each valid index, callers test with >= 0, or with > v to demand an order too.
    return -1;
}

// Qt makes the interface on the first request, then keeps and owns it, so callers must not delete
// it. The result is null for an object that has none; tests that dereference it directly count on
// the control having one.
QAccessibleInterface* accessible(QObject* o)
{
    return QAccessible::queryAccessibleInterface(o);
}

// The child of parent that stands for object.
QAccessibleInterface* childFor(QAccessibleInterface* parent, const QObject* object)
{
    // Goes by the object behind each child, not by its name or position, so it still finds a
    // control whose interface was renewed. Null entries are skipped.
    for (int i = 0; i < parent->childCount(); ++i) {
        QAccessibleInterface* c = parent->child(i);
        if (c && c->object() == object) return c;
    }
    // Null means that the object is not in this parent's tree, which is why the tests verify the
    // result before they use it.
    return nullptr;
}

// Denominators become fraction words, as pupils read them ("4 Neuntel").
QString word(uint8_t operation)
{
    // The codes are the engine's own, as held in anzeige_operation. Any other code gives "?",
    // which then stands in the expected row and shows up in the failed comparison.
    switch (operation) {
    case 1: return "plus";
    case 2: return "minus";
    case 3: return "mal";
    case 4: return "geteilt durch";
    default: return "?";
    }
}

// The shown exercise as it should be read, put together from the engine.
QString rowFromEngine(int terme)
{
    // A reference to the engine's current exercise, so the row must be built before the exercise
    // moves on if it is to match what was shown.
    const auto& a = Unit4::aufgabe;
    QString row;
    for (int k = 1; k <= terme; ++k) {
        // Terms count from 1, and the operation at k - 1 stands before term k. With three terms
        // the row is fraction 1, operation 1, fraction 2, operation 2, fraction 3, and nothing is
        // put before the first.
        if (k > 1) row += " " + word(a.anzeige_operation[k - 1]) + " ";
        row += QString::fromStdString(Unit5::bruch_gesprochen(a.anzeige_zaehler[k], a.anzeige_nenner[k]));
    }
    return row;
}

// The mixed-number solution as it should be read.
QString solutionFromEngine()
{
    // The sign, whole part, numerator and denominator are passed on as the engine keeps them; the
    // wording for a zero or missing part is left to Unit5, the same class the exercise window
    // belongs to.
    const auto& a = Unit4::aufgabe;
    return QString::fromStdString(
        Unit5::gemischt_gesprochen(a.gemischt_negativ, a.gemischt_ganz, a.gemischt_zaehler, a.gemischt_nenner));
}

// The shown exercise in digits, as a braille display shows it: "5/2 - 1/3",
// "6/1 + 1/2" as drawn.
QString compactRowFromEngine(int terme)
{
    const auto& a = Unit4::aufgabe;
    QString row;
    for (int k = 1; k <= terme; ++k) {
        // Indexed by the same operation code that word() translates, so spoken row and braille row
        // stay in step. As there, the sign at k - 1 goes before term k.
        if (k > 1) row += " " + QString::fromStdString(Unit4::rechenzeichen[a.anzeige_operation[k - 1]]) + " ";
        // The denominator is written even when it is 1, so a whole number 6 comes out as 6/1.
        row += QString::number(a.anzeige_zaehler[k]) + "/" + QString::number(a.anzeige_nenner[k]);
    }
    return row;
}

// What a braille display shows of an announcement: the characters of the
// one text the notification holds, which has no name of its own, so that a
// screen reader speaks the notification's name alone. It must not be a part
// of the name, or a screen reader takes it for a repetition and drops it.
QString brailleOf(TAnnouncer* announcer)
{
    // Every check that fails returns a text in brackets instead of stopping the test: QVERIFY
    // cannot be used in a function that returns a value, and the caller's QCOMPARE then prints
    // which condition was not met.
    QAccessibleInterface* note = QAccessible::queryAccessibleInterface(announcer);
    if (!note || note->childCount() != 1) return "(no braille line)";
    QAccessibleInterface* line = note->child(0);
    // Child and parent must agree in both directions, as assistive technology walks the tree down
    // and up.
    if (!line || line->parent() != note || note->indexOfChild(line) != 0) return "(not its child)";
    if (line->role() != QAccessible::StaticText || !line->text(QAccessible::Name).isEmpty() || line->state().invisible)
        return "(not a text to show)";
    QAccessibleTextInterface* text = line->textInterface();
    if (!text) return "(no characters)";
    const QString shown = text->text(0, text->characterCount());
    // An empty line ends here too, since an empty string is contained in every string; so a plain
    // result is known to hold characters.
    if (note->text(QAccessible::Name).contains(shown)) return "(part of the spoken text)";
    return shown;
}

// Index of the first appearance of an announcement reading text after
// position from; -1 if there is none.
int announced(QObject* announcer, const QString& text, int from = 0)
{
    // Works like nameChange(), but looks for ObjectShow: an announcement is told as something
    // appearing, and its name at that moment is what gets spoken.
    for (int i = from; i < static_cast<int>(updates.size()); ++i) {
        const Update& u = updates[static_cast<size_t>(i)];
        if (u.type == QAccessible::ObjectShow && u.object == announcer && u.name == text) return i;
    }
    return -1;
}

} // namespace

// The factory through which Qt obtains the bridge. It stands outside the unnamed namespace because
// the import macro below refers to it by its plain global name.
class ListenerPlugin : public QAccessibleBridgePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QAccessibleBridgeFactoryInterface_iid FILE "mitschnitt.json")
public:
    // The key Qt passes is ignored, since this plugin has one kind of bridge to offer.
    QAccessibleBridge* create(const QString&) override
    {
        listener = new Listener;
        return listener;
    }
};

// Registers the plugin statically, before main() runs, so that Qt finds it among its static
// plugins when accessibility starts and no plugin file has to be installed.
Q_IMPORT_PLUGIN(ListenerPlugin)

// How many connections listen for an object's end: QObject tells only its
// own kind, through a member that this class may name.
struct ListenerCount : QObject {
    // receivers() is protected in QObject, so its address can be taken only through a derived
    // class. The pointer's type still belongs to QObject, which lets it be applied to any object.
    // The signal has to be written with exactly this signature, because it is looked up as text.
    static int onEnd(const QObject* o) { return (o->*(&ListenerCount::receivers))(SIGNAL(destroyed(QObject*))); }
};

// All tests share one running program and its windows. Those that need a modal window hand a
// lambda to a drive helper, which runs it while that window is up. A failed QVERIFY or QCOMPARE in
// such a lambda returns from the lambda only, so the statements after the helper still run.
class AccessibleTest : public QObject {
    Q_OBJECT

    std::vector<std::string> opened;

    // Fills both fields and presses Return in the denominator field, which has the answer checked.
    // Another Return, sent by the caller, moves on to the next exercise.
    static void answer(const QString& z, const QString& n)
    {
        Form5->Edit1->setText(z);
        Form5->Edit2->setText(n);
        QTest::keyClick(Form5->Edit2->lineEdit(), Qt::Key_Return);
    }

    // Takes the number in the button's name, as the data rows give it. 3 and 4 have a branch of
    // their own; any other value, such as the 6 in the table, gives Button6.
    static TButton* drill(int button)
    {
        return button == 3 ? Form1->Button3 : button == 4 ? Form1->Button4 : Form1->Button6;
    }

private slots:
    void initTestCase()
    {
        quietOffscreenLog();
        // Has to be set before the program is prepared. With "adfree" the panel does not come up
        // by itself, so the test of its links shows it explicitly.
        rtl::SetCommandLine({"zelmo", "adfree"});
        // With a fixed seed the random numbers drawn from rtl repeat from run to run, so a failure
        // can be reproduced.
        rtl::RandSeed(20261216);
        // QTEST_MAIN has already created the QApplication from the real command line, so no
        // arguments are passed on here.
        int argc = 0;
        Application.Initialize(argc, nullptr);
        zelmo_vorbereiten();
        // Each message box is answered with OK at once; one that waited for a user would block the
        // run.
        Application.setMessageBoxHandler([](const std::string&, const std::string&, int) { return IDOK; });
        // Help requests end in this handler, which ignores its arguments and answers true.
        rtl::setWinHelpHandler([](QWidget*, const std::string&, unsigned, quintptr) { return true; });
        rtl::setShellExecuteHandler(
            [this](QWidget*, const char*, const std::string& file, const char*, const char*, int) {
                // Keeps the address in place of starting a browser; the test of the panel's links
                // compares this list.
                opened.push_back(file);
                return true;
            });
        // Shown before listening begins, so the updates from the window's first appearance are not
        // recorded.
        Form1->Show();
        listening = true;
    }

    void cleanupTestCase()
    {
        // Comes first, so that the updates sent while the windows go down are not followed up with
        // questions about their names.
        listening = false;
        Application.Reset();
        // The handler holds a pointer to this test object and must not outlive it, so an empty one
        // takes its place.
        rtl::setShellExecuteHandler({});
        rtl::setWinHelpHandler({});
    }

    // Qt Test calls this before every test function and every data row, so no row can pass on an
    // update left over from the one before. It does not touch the list of opened addresses.
    void init() { updates.clear(); }

    void windowsAndControls_data()
    {
        // Qt Test runs initTestCase() before it asks for data, so the rows can hold pointers to
        // the forms and their controls.
        QTest::addColumn<QObject*>("object");
        QTest::addColumn<QObject*>("window"); // null: the object is a window
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        // Roles travel as int, so the column needs no metatype of its own; the test converts the
        // actual role the same way before it compares.
        const int button = QAccessible::PushButton, edit = QAccessible::EditableText,
                  text = QAccessible::StaticText, link = QAccessible::Link;

        QTest::newRow("main menu") << (QObject*)Form1 << (QObject*)nullptr << int(QAccessible::Window)
                                   << "Zelmo 1.1" << "";
        // Name and description are separate on purpose: a screen reader speaks the name as the
        // button's label and offers the description in addition, so a mix-up between the two has
        // to fail.
        const struct {
            TButton* b;
            const char *name, *description;
        } menu[] = {
            {Form1->Button3, "Addition und Subtraktion", "Übungen zu Addition und Subtraktion"},
            {Form1->Button4, "Multiplikation und Division", "Übungen zu Multiplikation und Division"},
            {Form1->Button6, "Vermischtes", "Übungen mit allen 4 Grundrechenarten"},
            {Form1->Button2, "Zerlegung in Primfaktoren", "Zerlegung einer Zahl x in die Primfaktoren"},
            {Form1->Button5, "Hilfe", "Na was wohl?!"},
            {Form1->Button1, "Ende", "Beendet das Programm"},
        };
        for (const auto& m : menu)
            QTest::addRow("main menu: %s", m.name) << (QObject*)m.b << (QObject*)Form1 << button << m.name
                                                   << m.description;

        QTest::newRow("factorisation") << (QObject*)Form2 << (QObject*)nullptr << int(QAccessible::Dialog)
                                       << "Zerlegung in Primfaktoren" << "";
        QTest::newRow("factorisation: number") << (QObject*)Form2->Edit1 << (QObject*)Form2 << edit << "Zahl"
                                               << "Hier die zu zerlegende Zahl eingeben";
        QTest::newRow("factorisation: label") << (QObject*)Form2->Label1 << (QObject*)Form2 << text << "Zahl:"
                                              << "";
        QTest::newRow("factorisation: Zerlegen") << (QObject*)Form2->Button2 << (QObject*)Form2 << button
                                                 << "Zerlegen" << "Starte die Zerlegung";
        QTest::newRow("factorisation: Zurück") << (QObject*)Form2->Button1 << (QObject*)Form2 << button
                                               << "Zurück" << "Zurück zum Hauptmenü";
        QTest::newRow("factorisation: Hilfe") << (QObject*)Form2->Button3 << (QObject*)Form2 << button << "Hilfe"
                                              << "Tu es einfach!";

        // No drill has been started for this row, so the window is expected to have no name yet,
        // whereas its buttons are already labelled.
        QTest::newRow("options") << (QObject*)Form3 << (QObject*)nullptr << int(QAccessible::Dialog) << ""
                                 << "";
        QTest::newRow("options: Starten") << (QObject*)Form3->Button1 << (QObject*)Form3 << button << "Starten"
                                          << "Übung starten";
        QTest::newRow("options: Abbrechen") << (QObject*)Form3->Button2 << (QObject*)Form3 << button
                                            << "Abbrechen" << "Zurück zum Hauptmenü";
        QTest::newRow("options: Hilfe") << (QObject*)Form3->Button3 << (QObject*)Form3 << button << "Hilfe"
                                        << "Hilfe!!!";

        // The title expected before this test starts any drill. That it follows the chosen drill
        // is checked where the exercise row is read, against Unit4::uebung_titel.
        QTest::newRow("exercise") << (QObject*)Form5 << (QObject*)nullptr << int(QAccessible::Window)
                                  << "Übung zur Addition und Subtraktion" << "";
        QTest::newRow("exercise: Ergebnis") << (QObject*)Form5->Button1 << (QObject*)Form5 << button
                                            << "Ergebnis" << "Weiter mit der nächsten Aktion";
        QTest::newRow("exercise: Abbruch") << (QObject*)Form5->Button2 << (QObject*)Form5 << button << "Abbruch"
                                           << "Beendet die Übung.";
        QTest::newRow("exercise: Hilfe") << (QObject*)Form5->Button3 << (QObject*)Form5 << button << "Hilfe"
                                         << "Hilf dir selbst, dann hilft dir Gott!";
        QTest::newRow("exercise: numerator") << (QObject*)Form5->Edit1 << (QObject*)Form5 << edit << "Zähler"
                                             << "Zähler des Ergebnis";
        QTest::newRow("exercise: denominator") << (QObject*)Form5->Edit2 << (QObject*)Form5 << edit << "Nenner"
                                               << "Nenner des Ergebnis";
        QTest::newRow("exercise: status bar")
            << (QObject*)Form5->StatusBar1 << (QObject*)Form5 << int(QAccessible::StatusBar) << "Statusleiste"
            << "Informationen für den Benutzer";

        // The panel's name is its caption, which its constructor takes from the host part of
        // homepage_adresse, without scheme or closing slash. A change of that address has to be
        // followed here.
        QTest::newRow("panel") << (QObject*)Form6 << (QObject*)nullptr << int(QAccessible::Window)
                               << "www.zelmo-bruchrechnen.de" << "";
        QTest::newRow("panel: heading") << (QObject*)Form6->Label1 << (QObject*)Form6 << text
                                        << "Noch mehr Bruchrechnen auf der Zelmo-Homepage!" << "";
        // This label and the banner react to a click, and so are expected as links, while the
        // heading above is plain text.
        QTest::newRow("panel: zur Homepage") << (QObject*)Form6->Label5 << (QObject*)Form6 << link
                                             << "zur Homepage" << "Öffnet die Zelmo-Homepage im Browser";
        QTest::newRow("panel: banner")
            << (QObject*)Form6->Image1 << (QObject*)Form6 << link
            << "Zelmo: Bruchrechnen üben – Schritt für Schritt, www.zelmo-bruchrechnen.de"
            << "Öffnet die Zelmo-Homepage im Browser";
    }

    void windowsAndControls()
    {
        QFETCH(QObject*, object);
        QFETCH(QObject*, window);
        QFETCH(int, role);
        QFETCH(QString, name);
        QFETCH(QString, description);

        QAccessibleInterface* i = accessible(object);
        // Checked before anything else, since the comparisons that follow dereference the
        // interface.
        QVERIFY(i && i->isValid());
        QCOMPARE(int(i->role()), role);
        QCOMPARE(i->text(QAccessible::Name), name);
        QCOMPARE(i->text(QAccessible::Description), description);
        // A top-level window hangs directly below the application object and has no window of its
        // own to be found in, so the row ends here.
        if (!window) {
            QVERIFY(i->parent());
            QCOMPARE(i->parent()->role(), QAccessible::Application);
            return;
        }
        // Reached from its window, and back.
        QAccessibleInterface* w = accessible(window);
        // Compares the interfaces themselves, not just their objects: walking down from the window
        // must lead to the very one that a direct query returns.
        QCOMPARE(childFor(w, object), i);
        QCOMPARE(i->parent(), w);
    }

    void treeOfEachWindow_data()
    {
        QTest::addColumn<QObject*>("window");
        QTest::newRow("main menu") << (QObject*)Form1;
        QTest::newRow("factorisation") << (QObject*)Form2;
        QTest::newRow("options") << (QObject*)Form3;
        QTest::newRow("exercise") << (QObject*)Form5;
        QTest::newRow("panel") << (QObject*)Form6;
    }

    void treeOfEachWindow()
    {
        QFETCH(QObject*, window);
        auto* form = static_cast<TForm*>(window);
        QAccessibleInterface* w = accessible(form);
        // Objects met among the window's children. It serves twice: to catch an object listed more
        // than once, and to look up afterwards which controls the tree contains.
        std::set<QObject*> reached;
        for (int k = 0; k < w->childCount(); ++k) {
            QAccessibleInterface* c = w->child(k);
            QVERIFY(c && c->isValid());
            // Position and parent must lead back to where the child was found; otherwise a screen
            // reader that steps through siblings would lose its place.
            QCOMPARE(c->parent(), w);
            QCOMPARE(w->indexOfChild(c), k);
            // insert() reports false in second if the object was already in the set.
            QVERIFY2(reached.insert(c->object()).second, "a child twice");
            QVERIFY2(!qobject_cast<TBevel*>(c->object()), "a bevel line in the tree");
        }
        const auto texts = form->findChildren<TAccessibleText*>(Qt::FindDirectChildrenOnly);
        for (QWidget* control : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const bool covered =
                std::any_of(texts.begin(), texts.end(), [control](auto* t) { return t->covers(control); });
            // The pieces of a stand-in text are not read a second time.
            if (covered) QVERIFY2(!reached.count(control), qPrintable(control->metaObject()->className()));
            // Whatever takes the keyboard is there, and has a name; a text
            // field once made stands in the place of its control.
            QWidget* taker = control;
            // The text field is asked for only once the control has a handle. Until then the TEdit
            // itself is examined as the one that takes the keyboard.
            if (auto* edit = qobject_cast<TEdit*>(control); edit && edit->HandleAllocated()) {
                QVERIFY(!reached.count(edit));
                taker = edit->lineEdit();
            }
            if (taker->focusPolicy() != Qt::NoFocus) {
                QVERIFY2(reached.count(taker), qPrintable(taker->metaObject()->className()));
                QVERIFY(!accessible(taker)->text(QAccessible::Name).isEmpty());
            }
        }
        for (TAccessibleText* t : texts) QVERIFY(reached.count(t));
    }

    void optionFieldsAreLabelledByTheirQuestions_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("value");
        // The values 2 and 10 are what the fields are expected to hold when the options window
        // opens, before anything is chosen.
        QTest::newRow("terms") << 1 << "Aus wieviel Termen sollen die Aufgaben bestehen?" << "Anzahl der Terme"
                               << "Wählen Sie zwischen 2 - 5 Termen." << "2";
        QTest::newRow("limit") << 2 << "Wie groß darf der Nenner maximal werden?" << "Größter Nenner"
                               << "Hiermit können Sie die maximale Größe des Nenners einstellen." << "10";
    }

    void optionFieldsAreLabelledByTheirQuestions()
    {
        QFETCH(int, field);
        QFETCH(QString, question);
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(QString, value);
        drive::inDrill(Form1->Button6, [&] {
            TComboBox* combo = field == 1 ? Form3->ComboBox1 : Form3->ComboBox2;
            // The text field inside takes the keys, and names itself.
            QAccessibleInterface* typed = accessible(combo->lineEdit());
            // Name and description are expected at the inner field because it holds the focus; the
            // combo box around it is checked for its role, description and value.
            QCOMPARE(typed->text(QAccessible::Name), name);
            QCOMPARE(typed->text(QAccessible::Description), description);
            QAccessibleInterface* c = accessible(combo);
            QCOMPARE(c->role(), QAccessible::ComboBox);
            QCOMPARE(c->text(QAccessible::Description), description);
            QCOMPARE(c->text(QAccessible::Value), value);
            // Collects the name of each object that is related as a label. Comparing with a list
            // of one demands that the question is the field's only label, not just one of several.
            QStringList labels;
            for (const auto& [label, relation] : c->relations(QAccessible::Label))
                labels << label->text(QAccessible::Name);
            QCOMPARE(labels, QStringList{question});
        });
    }

    void exerciseRowReadsAsOneText_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("terme");
        QTest::addColumn<QString>("nenner");
        QTest::addColumn<QStringList>("words");
        // The last column lists the operations that must have come up at least once by the end of
        // the row, so each drill is checked with all of its own signs.
        QTest::newRow("add 2/10") << 3 << "2" << "10" << QStringList{"plus", "minus"};
        QTest::newRow("add 5/50") << 3 << "5" << "50" << QStringList{"plus", "minus"};
        QTest::newRow("mul 3/20") << 4 << "3" << "20" << QStringList{"mal", "geteilt durch"};
        QTest::newRow("mixed 5/50") << 6 << "5" << "50" << QStringList{"plus", "minus", "mal", "geteilt durch"};
    }

    void exerciseRowReadsAsOneText()
    {
        QFETCH(int, button);
        QFETCH(QString, terme);
        QFETCH(QString, nenner);
        QFETCH(QStringList, words);
        const int n = terme.toInt();
        // Outside the lambdas, because it gathers words over all rounds and is judged after both
        // windows have closed.
        QSet<QString> heard;
        drive::inDrill(drill(button), [&] {
            drive::inExercise(terme.toStdString(), nenner.toStdString(), [&] {
                QAccessibleInterface* form = accessible(Form5);
                QCOMPARE(form->text(QAccessible::Name), QString::fromStdString(Unit4::uebung_titel));
                // With two terms there is one operation per round, so 25 rounds give 25 chances to
                // hear each word; with five terms there are four per round, 100 in all.
                for (int round = 0; round < 25; ++round) {
                    QAccessibleInterface* row = childFor(form, Form5->aufgabe_text);
                    QVERIFY(row);
                    QCOMPARE(row->role(), QAccessible::StaticText);
                    QCOMPARE(row->text(QAccessible::Description), QString("Aufgabe"));
                    // Taken while the engine still holds the exercise on the screen; after the
                    // answer below, the engine may have moved on.
                    const QString expected = rowFromEngine(n);
                    // Ending in the equals sign drawn after it.
                    QCOMPARE(row->text(QAccessible::Name), expected + " =");
                    // Unlike the solution, the exercise is there to be read from the start.
                    QVERIFY(!row->state().invisible);
                    // It lies where the fractions are drawn.
                    for (QWidget* w : {static_cast<QWidget*>(Form5->zaehler1), static_cast<QWidget*>(Form5->gleich)})
                        QVERIFY(row->rect().contains(QRect(w->mapToGlobal(QPoint()), w->size())));
                    // In braille in digits, waiting for the result.
                    QCOMPARE(brailleOf(Form5->ansage), compactRowFromEngine(n) + " =");
                    // The spaces on both sides make sure that a whole operation word is found and
                    // not a part of some fraction word.
                    for (const QString& w : words)
                        if (expected.contains(" " + w + " ")) heard << w;
                    // An empty answer is enough to get on, since this test looks only at the
                    // exercise. The second Return leads to the next round.
                    answer("", "");
                    QTest::keyClick(Form5->Edit2->lineEdit(), Qt::Key_Return);
                }
            });
        });
        // Runs even if a check in the lambdas has failed. It guards against a row that passed only
        // because some operation never came up.
        for (const QString& w : words) QVERIFY2(heard.contains(w), qPrintable(w));
    }

    void verdictAndSolutionAreAnnounced()
    {
        // The four forms a mixed number can take, each with wording of its own. The loop goes on
        // until it has met all of them.
        bool sawZero = false, sawWhole = false, sawProper = false, sawMixed = false;
        int right = 0, wrong = 0;
        drive::inDrill(Form1->Button6, [&] {
            drive::inExercise("3", "20", [&] {
                QAccessibleInterface* form = accessible(Form5);
                // Exercises come at random, so the loop runs until all four forms were seen and at
                // least two answers of each kind were given. The bound of 2000 keeps it from
                // running forever if a form never appears.
                for (int i = 0; i < 2000 && !(sawZero && sawWhole && sawProper && sawMixed && right > 1 && wrong > 1);
                     ++i) {
                    const auto& a = Unit4::aufgabe;
                    QAccessibleInterface* solution = childFor(form, Form5->loesung_text);
                    QVERIFY(solution);
                    // Hidden until the check, and nothing given away.
                    QVERIFY(solution->state().invisible);
                    // The name must be empty as well, because some screen readers can reach an
                    // object in spite of its invisible state, and would read out the result before
                    // the pupil has answered.
                    QCOMPARE(solution->text(QAccessible::Name), QString());

                    // Even rounds are answered right and odd ones wrong, so both verdicts are
                    // certain to come up from the second round on.
                    const bool richtig = i % 2 == 0;
                    // Remembered to show later that the check leaves the focus alone; a focus that
                    // moved would make a screen reader break off the announcement.
                    QWidget* focus = Form5->focusWidget();
                    QVERIFY(focus == Form5->Edit1->lineEdit() || focus == Form5->Edit2->lineEdit());
                    // The entries searched below must come from this answer, not from the
                    // exercise's appearance.
                    updates.clear();
                    // The wrong answer raises the numerator by one and keeps the denominator: for
                    // a result of 3/4 it is 4/4, which can never have the same value.
                    if (richtig)
                        answer(QString::number(a.ergebnis_zaehler), QString::number(a.ergebnis_nenner));
                    else
                        answer(QString::number(a.ergebnis_zaehler + 1), QString::number(a.ergebnis_nenner));
                    ++(richtig ? right : wrong);

                    const QString verdict = richtig ? "RICHTIG" : "FALSCH";
                    // Built after the answer and before the next Return, while the engine still
                    // holds the exercise just checked.
                    const QString spoken = solutionFromEngine();
                    // Appearing, the solution has a new identity, so that a
                    // screen reader reads its states afresh.
                    solution = childFor(form, Form5->loesung_text);
                    QVERIFY(solution);
                    QCOMPARE(accessible(Form5->Label1)->text(QAccessible::Name), verdict);
                    QCOMPARE(solution->text(QAccessible::Name), spoken);
                    QCOMPARE(solution->text(QAccessible::Description), QString("Lösung"));
                    QVERIFY(!solution->state().invisible);
                    // The index v is the starting point for the next search. As entry v belongs to
                    // Label1, the solution can only be found after it, which proves that the
                    // verdict was told first; -1 fails the comparison too.
                    const int v = nameChange(Form5->Label1, verdict);
                    QVERIFY2(v >= 0, "the verdict was not announced");
                    QVERIFY2(nameChange(Form5->loesung_text, spoken, v) > v, "the solution was not announced");
                    // Verdict, solution and score are spoken at once, the
                    // focus staying in the answer field.
                    const QString score = QString::fromStdString(
                        Unit5::statistik_gesprochen(Unit5::anzahl_richtig, Unit5::anzahl_aufgaben));
                    // The announcement appears only after the event loop has run, so this waits
                    // for it, unlike the name changes above, which are there as soon as the key
                    // has been handled.
                    QTRY_VERIFY2(announced(Form5->ansage, (richtig ? "Richtig" : "Falsch") + QString(". Lösung: ") +
                                                              spoken + ". " + score + ".") >= 0,
                                 "verdict, solution and score were not spoken");
                    QCOMPARE(Form5->focusWidget(), focus);
                    // In braille the same in digits.
                    const QString compact = QString::fromStdString(
                        Unit5::gemischt_kompakt(a.gemischt_negativ, a.gemischt_ganz, a.gemischt_zaehler, a.gemischt_nenner));
                    // Verdict and structure are the same as in the spoken text, but solution and
                    // score come in their compact form, and there is no full stop at the end.
                    QCOMPARE(brailleOf(Form5->ansage),
                             (richtig ? "Richtig" : "Falsch") + QString(". Lösung: ") + compact + ". " +
                                 QString::fromStdString(
                                     Unit5::statistik_kompakt(Unit5::anzahl_richtig, Unit5::anzahl_aufgaben)));
                    // Reviewed line by line, exercise and solution make one
                    // line: they span the same height.
                    QAccessibleInterface* row = childFor(form, Form5->aufgabe_text);
                    QCOMPARE(row->rect().top(), solution->rect().top());
                    QCOMPARE(row->rect().bottom(), solution->rect().bottom());
                    QVERIFY(row->rect().right() < solution->rect().left());

                    // The status bar reads its panels.
                    QAccessibleInterface* bar = accessible(Form5->StatusBar1);
                    // The bar has four children whatever they show, so the index of a child equals
                    // the index of its panel.
                    QCOMPARE(bar->childCount(), 4);
                    for (int p = 0; p < 4; ++p) {
                        // An empty panel has nothing to be read, so its name is not compared.
                        if (Form5->StatusBar1->panelText(p).empty()) continue;
                        QCOMPARE(bar->child(p)->text(QAccessible::Name),
                                 QString::fromStdString(Form5->StatusBar1->panelText(p)));
                    }
                    QVERIFY(nameChange(Form5->StatusBar1->findChildren<TAccessibleText*>().at(0),
                                       QString::fromStdString(Form5->StatusBar1->panelText(0))) >= 0);

                    // Whole part and fraction decide the form: 0 and 0 is zero, 2 and 0 a whole
                    // number, 0 and 1/2 a proper fraction, 2 and 1/2 a mixed number. The sign
                    // plays no part.
                    const bool whole = a.gemischt_ganz != 0, part = a.gemischt_zaehler != 0;
                    sawZero |= !whole && !part;
                    sawWhole |= whole && !part;
                    sawProper |= !whole && part;
                    sawMixed |= whole && part;

                    // The next exercise is announced as well.
                    updates.clear();
                    QTest::keyClick(Form5->Edit2->lineEdit(), Qt::Key_Return);
                    // The text in the window ends in the equals sign, while the announcement
                    // awaited next does not and has "Aufgabe: " in front instead.
                    QVERIFY(nameChange(Form5->aufgabe_text, rowFromEngine(3) + " =") >= 0);
                    QTRY_VERIFY(announced(Form5->ansage, "Aufgabe: " + rowFromEngine(3)) >= 0);
                    // As the solution goes, updates for it may still be sent, but none may carry a
                    // name, or the old result would be read out along with the new exercise.
                    for (const Update& u : updates)
                        if (u.object == Form5->loesung_text) QCOMPARE(u.name, QString());
                }
            });
        });
        // Fails if the 2000 rounds ended before every form had come up, so a form that was not
        // tested cannot go unnoticed.
        QVERIFY(sawZero && sawWhole && sawProper && sawMixed);
        QVERIFY(right > 1 && wrong > 1);
    }

    void factorsReadAsAProduct_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("spoken");
        // Repeated factors are spoken one by one: 360 is 2 · 2 · 2 · 3 · 3 · 5, with "mal" between
        // them. A prime such as 997 is just itself, with no "mal" at all.
        QTest::newRow("12") << "12" << "2 mal 2 mal 3";
        QTest::newRow("360") << "360" << "2 mal 2 mal 2 mal 3 mal 3 mal 5";
        QTest::newRow("prime") << "997" << "997";
    }

    void factorsReadAsAProduct()
    {
        QFETCH(QString, number);
        QFETCH(QString, spoken);
        drive::inFactorisation([&] {
            Form2->Edit1->setText(number);
            // After the number has been typed and before Return, so that only updates caused by
            // the factorisation are searched.
            updates.clear();
            QTest::keyClick(Form2->Edit1->lineEdit(), Qt::Key_Return);
            QAccessibleInterface* result = accessible(Form2->Label3);
            QCOMPARE(result->text(QAccessible::Name), spoken);
            QCOMPARE(result->text(QAccessible::Description), QString("Primfaktoren"));
            QVERIFY2(nameChange(Form2->Label3, spoken) >= 0, "the result was not announced");
            QTRY_VERIFY2(announced(Form2->ansage, "Primfaktoren: " + spoken) >= 0, "the result was not spoken");
            // The braille line has the number and the label's caption as drawn, where the spoken
            // text has words; so it is not a part of the spoken text.
            QCOMPARE(brailleOf(Form2->ansage), number + " = " + QString::fromStdString(Form2->Label3->Caption()));
        });
    }

    // Reviewed line by line, a field gives only what is typed in it: its
    // name stands just left of it while it holds something to read. It
    // appears as the first digit is typed, and is told as appearing, with a
    // new identity, since a screen reader keeps the states it first read.
    // Every exercise makes the solution and the fields' names appear and go,
    // and each appearance gives them a new identity. Qt's cache of
    // interfaces listens for an object's end anew for each interface it
    // makes; a renewal must not leave the old listener behind, or the
    // program grows with every exercise while a screen reader runs.
    void renewalsLeaveNoListenersBehind()
    {
        drive::inDrill(Form1->Button6, [&] {
            drive::inExercise("5", "50", [&] {
                const auto texts = Form5->findChildren<TAccessibleText*>();
                QVERIFY(!texts.isEmpty());
                for (int i = 0; i < 30; ++i) {
                    const auto& a = Unit4::aufgabe;
                    // Two right answers, then a wrong one, in turn, so that the renewals happen
                    // with either verdict.
                    const bool richtig = i % 3 != 2;
                    answer(QString::number(richtig ? a.ergebnis_zaehler : a.ergebnis_zaehler + 1),
                           QString::number(a.ergebnis_nenner));
                    // Read as a screen reader would, which makes the interfaces.
                    for (TAccessibleText* t : texts) QVERIFY(QAccessible::queryAccessibleInterface(t));
                    // Brings up the next exercise, which takes the solution and the field names
                    // away again and so completes one cycle of appearing and going.
                    QTest::keyClick(Form5->Edit2->lineEdit(), Qt::Key_Return);
                }
                for (TAccessibleText* t : texts)
                    QVERIFY2(ListenerCount::onEnd(t) <= 1,
                             qPrintable(QString("%1 listeners for the end of \"%2\"")
                                            .arg(ListenerCount::onEnd(t))
                                            .arg(QString::fromStdString(t->Description()))));
            });
        });
    }

    void answerFieldsAreNamedInReview_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("named");
        // A name is shown only with a digit in the field: -13 has digits, while an empty field or
        // a minus sign alone gives nothing worth naming.
        QTest::newRow("numerator empty") << 1 << "" << false;
        QTest::newRow("numerator -13") << 1 << "-13" << true;
        QTest::newRow("numerator sign alone") << 1 << "-" << false;
        QTest::newRow("denominator 6") << 2 << "6" << true;
    }

    void answerFieldsAreNamedInReview()
    {
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(bool, named);
        drive::inDrill(Form1->Button3, [&] {
            drive::inExercise([&] {
                TEdit* edit = field == 1 ? Form5->Edit1 : Form5->Edit2;
                TAccessibleText* name = field == 1 ? Form5->zaehler_name : Form5->nenner_name;
                QAccessibleInterface* before = childFor(accessible(Form5), name);
                QVERIFY(before && before->state().invisible);
                // Kept as a number because the renewal may replace the interface; before must not
                // be used once the text has been set.
                const QAccessible::Id id = QAccessible::uniqueId(before);
                updates.clear();
                edit->setText(typed);
                // Looked up afresh through the window, since the name may have a new interface by
                // now.
                QAccessibleInterface* n = childFor(accessible(Form5), name);
                QVERIFY(n);
                QCOMPARE(n->role(), QAccessible::StaticText);
                // The edit field carries its own name already; a label relation from this text
                // would name it a second time.
                QCOMPARE(n->relations().size(), 0);
                const bool told = std::any_of(updates.begin(), updates.end(), [name](const Update& u) {
                    return u.object == name && u.type == QAccessible::ObjectShow;
                });
                // Checks both directions: the name is told when it appears, and nothing is told
                // when it stays hidden.
                QCOMPARE(told, named);
                if (!named) {
                    QVERIFY(n->state().invisible);
                    return;
                }
                QVERIFY(!n->state().invisible);
                // The counterpart to the id taken before typing: with the old one, a screen reader
                // would go on using the invisible state it had stored.
                QVERIFY(QAccessible::uniqueId(n) != id);
                QCOMPARE(n->text(QAccessible::Name), field == 1 ? QString("Zähler") : QString("Nenner"));
                // On the field's line, before it.
                const QRect f = accessible(edit->lineEdit())->rect();
                QCOMPARE(n->rect().top(), f.top());
                QCOMPARE(n->rect().height(), f.height());
                // Strictly left of the field, with no overlap, so that sorting by position puts
                // the name first.
                QVERIFY(n->rect().right() < f.left());
            });
        });
    }

    // Each text field is one object of its window's tree, read through the
    // text interfaces, as a screen reader needs it to name the field on
    // focus, echo and review what is typed.
    void textFieldsAreOneObjectEach_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::newRow("numerator") << 1 << "Zähler" << "Zähler des Ergebnis";
        QTest::newRow("denominator") << 2 << "Nenner" << "Nenner des Ergebnis";
        QTest::newRow("number") << 3 << "Zahl" << "Hier die zu zerlegende Zahl eingeben";
        QTest::newRow("terms") << 4 << "Anzahl der Terme" << "Wählen Sie zwischen 2 - 5 Termen.";
        QTest::newRow("limit") << 5 << "Größter Nenner"
                               << "Hiermit können Sie die maximale Größe des Nenners einstellen.";
    }

    void textFieldsAreOneObjectEach()
    {
        QFETCH(int, field);
        QFETCH(QString, name);
        QFETCH(QString, description);
        // Shared by all five fields. It has to be called while the field's window is open, as it
        // needs the real keyboard focus.
        const auto check = [&](QLineEdit* edit) {
            edit->setFocus(Qt::TabFocusReason);
            // The focus arrives only once the window is active, which can take a few turns of the
            // event loop.
            QTRY_VERIFY(edit->hasFocus());
            QAccessibleInterface* f = accessible(edit);
            QVERIFY(f && f->isValid());
            QCOMPARE(f->role(), QAccessible::EditableText);
            QCOMPARE(f->text(QAccessible::Name), name);
            QCOMPARE(f->text(QAccessible::Description), description);
            QAccessibleInterface* parent = f->parent();
            QVERIFY(parent);
            const int index = parent->indexOfChild(f);
            QVERIFY(index >= 0);
            // Going down by the index just found must give the same interface, so the field has
            // exactly this one place in its parent.
            QCOMPARE(parent->child(index), f);
            const QAccessible::State state = f->state();
            QVERIFY(state.focused && state.focusable && state.editable && !state.invisible);
            QVERIFY(f->editableTextInterface());
            QAccessibleTextInterface* text = f->textInterface();
            QVERIFY(text);
            // Cut to what the field accepts: with a limit of one character only "6" is typed and
            // compared, with two or more it is "63".
            const QString typed = QString("63").left(edit->maxLength());
            edit->setText(typed);
            QCOMPARE(text->characterCount(), typed.size());
            QCOMPARE(text->text(0, typed.size()), typed);
            // Leaves the field empty, so the text typed here is not in it when the window closes.
            edit->setText(QString());
        };
        // Each field exists in a different window: 3 in the factorisation, 4 and 5 in the options
        // that open with a drill, 1 and 2 in the exercise that is started from there.
        if (field == 3) {
            drive::inFactorisation([&] { check(Form2->Edit1->lineEdit()); });
            return;
        }
        drive::inDrill(Form1->Button3, [&] {
            if (field >= 4) {
                check((field == 4 ? Form3->ComboBox1 : Form3->ComboBox2)->lineEdit());
                return;
            }
            drive::inExercise([&] { check((field == 1 ? Form5->Edit1 : Form5->Edit2)->lineEdit()); });
        });
    }

    void numberLabelNamesItsField()
    {
        drive::inFactorisation([&] {
            QAccessibleInterface* field = accessible(Form2->Edit1->lineEdit());
            QAccessibleInterface* label = accessible(Form2->Label1);
            QList<QAccessibleInterface*> labelled, labels;
            // The relation is read from both ends, as a screen reader may start at either. Each
            // list must hold exactly one entry, so a second label or a second target fails too.
            for (const auto& [target, relation] : label->relations(QAccessible::Labelled)) labelled << target;
            for (const auto& [source, relation] : field->relations(QAccessible::Label)) labels << source;
            QCOMPARE(labelled, QList<QAccessibleInterface*>{field});
            QCOMPARE(labels, QList<QAccessibleInterface*>{label});
        });
    }

    void panelLinksPressLikeAClick_data()
    {
        QTest::addColumn<QObject*>("control");
        QTest::newRow("zur Homepage") << (QObject*)Form6->Label5;
        QTest::newRow("banner") << (QObject*)Form6->Image1;
    }

    void panelLinksPressLikeAClick()
    {
        QFETCH(QObject*, control);
        // init() clears only the updates, so an address opened in the previous row would still be
        // in the list.
        opened.clear();
        Form6->Show();
        QAccessibleActionInterface* actions = accessible(control)->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        actions->doAction(QAccessibleActionInterface::pressAction());
        // Exactly one entry: the press runs the control's click handler once, which asks the shell
        // to open the address, and the handler set in initTestCase() records it.
        QCOMPARE(opened, std::vector<std::string>{homepage_adresse});
        // Not while a modal window has the panel disabled.
        Form6->setEnabled(false);
        actions->doAction(QAccessibleActionInterface::pressAction());
        Form6->setEnabled(true);
        // The panel was shown only for this test and must not stay on top of the windows that
        // later tests open.
        Form6->Hide();
        // Still the one entry from the first press; the press on the disabled panel has added
        // none.
        QCOMPARE(opened.size(), size_t(1));
    }
};

// Creates the QApplication and runs the private slots in the order they are declared, with
// initTestCase() first and cleanupTestCase() last.
QTEST_MAIN(AccessibleTest)
#include "test_accessible.moc"
