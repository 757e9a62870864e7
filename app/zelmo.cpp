// Zelmo: fraction arithmetic practice. Start-up and end of the program.
#include "app/unit1.h"
#include "engine/unit4.h"
#include "platform/application.h"
#include "promo/unit6.h"
#include "tools/unit2.h"
#include "ui/unit3.h"
#include "ui/unit5.h"

int main(int argc, char** argv)
{
    rtl::SetCommandLine(argc, argv);
    rtl::Randomize();
    Application.Initialize(argc, argv);
    Application.Title = "Vadivaduvevud";
    Application.HelpFile = "Zelmo.hlp";
    Unit4::primzahlen_berechnen();
    Unit4::rechenzeichen_setzen();
    Application.CreateForm(Form1);
    Application.CreateForm(Form2);
    Application.CreateForm(Form3);
    Application.CreateForm(Form5);
    Application.CreateForm(Form6);
    Application.Run();
    Application.Finalize();
    Unit4::uebung_titel.clear();
    Unit4::optionen_titel.clear();
    return 0;
}
