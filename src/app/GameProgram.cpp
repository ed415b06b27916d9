#include "app/GameProgram.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

#include "app/Unit1.h"
#include "app/Unit2.h"
#include "media/GameSound.h"

namespace tessaroll {

void PrepareGameProcess() {
    if (qEnvironmentVariableIsEmpty("QT_XCB_NO_MITSHM")) {
        qputenv("QT_XCB_NO_MITSHM", "1");
    }
    // With no session bus to find (no address given, none in the runtime folder), D-Bus would try to
    // start one for Qt's accessibility and for SDL's audio driver by forking the game and running
    // dbus-launch. SDL does so on the sound thread while the game's thread builds its windows, and a
    // child forked in that moment can hang for good before it runs anything, on a lock another thread
    // held (seen under the address sanitizer). The game needs no session bus of its own: without one
    // it talks to none.
    const QByteArray runtimeFolder = qgetenv("XDG_RUNTIME_DIR");
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
        (runtimeFolder.isEmpty() ||
         !QFileInfo::exists(QFile::decodeName(runtimeFolder) + QStringLiteral("/bus")))) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    }
    // The game keeps no settings. Qt's file dialog would write its history and view to the user's
    // configuration folder; nothing can be created below /dev/null, so it finds and keeps nothing.
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
    }
}

GameProgram::GameProgram() : qtTexts_(std::make_unique<QTranslator>()) {
    // The dialogs' own buttons and labels in German, where the system has Qt's translations.
    if (qtTexts_->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                       QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(qtTexts_.get());
    }

    // The sounds lie beside the program file. The sound's own thread starts SDL's driver, opens the
    // device and reads both while the windows are built and shown, never before the first frame;
    // a hit before it is ready plays once the device is open.
    sound_ = std::make_unique<GameSound>();
    sound_->Preload("chop.wav");
    sound_->Preload("button.wav");

    mainWindow_ = std::make_unique<TForm1>(sound_.get());
    helpWindow_ = std::make_unique<TForm2>();
    mainWindow_->SetHelpWindow(helpWindow_.get());
    QApplication::setWindowIcon(mainWindow_->windowIcon());
    // The name of the installed desktop entry: desktops (Wayland's application id among them) find
    // the game's name and icon through it.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.tessaroll.Tessaroll3000"));
}

GameProgram::~GameProgram() {
    helpWindow_.reset();
    mainWindow_.reset();
}

void GameProgram::Show() {
    mainWindow_->show();
}

}  // namespace tessaroll
