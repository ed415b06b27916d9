// tessaroll3000: the game program.

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "GameSound.h"
#include "Unit1.h"
#include "Unit2.h"

int main(int argc, char** argv) {
    using namespace tessaroll;

    QApplication application(argc, argv);
    // The dialogs' own buttons and labels in German, where the system has Qt's translations.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                     QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&qtTexts);
    }

    // The sounds lie beside the program file; both are read once now, not during the first hit.
    GameSound sound;
    sound.Preload("chop.wav");
    sound.Preload("button.wav");
    SetGameSound(&sound);

    int status = 0;
    {
        TForm1 mainWindow;
        Form1 = &mainWindow;
        TForm2 helpWindow;
        Form2 = &helpWindow;
        QApplication::setWindowIcon(mainWindow.windowIcon());
        mainWindow.show();
        status = QApplication::exec();
        Form2 = nullptr;
    }
    SetGameSound(nullptr);
    return status;
}
