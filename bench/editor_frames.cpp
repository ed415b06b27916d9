// The level editor's field as it reaches the X server: opens one level in the editor's window, lets
// the level check and the test game finish, and reads the field back from the X server as a PNG;
// then after each of a few fixed strokes of the mouse (the pen with the mirror on, a box, the
// eraser) once more. A log line per grab holds the SHA-256 of its pixels and the editor's summary of
// the level.
//
// Two builds that draw the same show the same grabs; window_frames.sh runs it for every shipped
// level on Xvfb with openbox, and compare_moves.sh compares two builds with it.
//
// Usage: editor_frames --level FILE --out DIR

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QWindow>

#include <cstdio>
#include <optional>
#include <vector>

#include "editor/EditorWindow.h"
#include "editor/LevelCanvas.h"
#include "editor/LevelDocument.h"
#include "playfield/GridMapping.h"
#include "window_support.h"

namespace {

using namespace tessaroll;

// No box ever waits for a person: changes are dropped, nothing is taken back or written, and what
// the editor would tell goes to the log.
class QuietAsker final : public EditorAsker {
  public:
    std::vector<QString> told;

    UnsavedAnswer AskUnsaved(QWidget*, const QString&) override { return UnsavedAnswer::Discard; }
    bool AskRestore(QWidget*, const QString&) override { return false; }
    bool ConfirmLoss(QWidget*, const QString&) override { return false; }
    ChangedAnswer AskChangedOnDisk(QWidget*, const QString&, bool) override { return ChangedAnswer::Cancel; }
    void Tell(QWidget*, const QString& text) override { told.push_back(text); }
    std::optional<QString> ChooseOpenPath(QWidget*, const QString&) override { return std::nullopt; }
    std::optional<QString> ChooseSavePath(QWidget*, const QString&) override { return std::nullopt; }
};

// The field, where it lies in the editor's window, as the X server holds it.
QImage GrabOnce(EditorWindow& window) {
    SyncWithServer();
    const LevelCanvas& canvas = *window.Canvas();
    const QPoint at = canvas.mapTo(&window, QPoint(0, 0));
    QScreen* screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
    return screen->grabWindow(window.winId(), at.x(), at.y(), canvas.width(), canvas.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The level check run and the test game finished, then the field read until two readings in a row
// agree.
std::optional<QImage> GrabSettled(EditorWindow& window) {
    window.CheckNow();
    window.StartTrial();
    QElapsedTimer waited;
    waited.start();
    while (window.Trial()->IsRunning()) {
        if (waited.elapsed() > 60000) {
            return std::nullopt;
        }
        RunFor(std::chrono::milliseconds(5));
    }
    QImage previous;
    for (int attempt = 0; attempt < 50; ++attempt) {
        RunFor(std::chrono::milliseconds(attempt == 0 ? 5 : 20));
        QImage image = GrabOnce(window);
        if (!image.isNull() && image == previous) {
            return image;
        }
        previous = std::move(image);
    }
    return std::nullopt;
}

// A mouse event at the centre of a cell of the field.
void SendMouse(LevelCanvas& canvas, QEvent::Type type, Cell cell, Qt::MouseButton button) {
    const QPointF at(QPoint(GridLeft + CellWidth * (cell.column - 1) + CellWidth / 2,
                            GridTop + CellHeight * (cell.row - 1) + CellHeight / 2));
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, at, canvas.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button,
                      held, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &event);
}

// Presses BUTTON on the first cell, drags over the others and lets go on the last.
void Stroke(LevelCanvas& canvas, Qt::MouseButton button, const std::vector<Cell>& cells) {
    SendMouse(canvas, QEvent::MouseButtonPress, cells.front(), button);
    for (std::size_t i = 1; i < cells.size(); ++i) {
        SendMouse(canvas, QEvent::MouseMove, cells[i], button);
    }
    SendMouse(canvas, QEvent::MouseButtonRelease, cells.back(), button);
}

int Fail(const char* what) {
    std::fprintf(stderr, "editor_frames: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    SetUpEditorApplication();
    QString level;
    QString out;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == QLatin1String("--level")) {
            level = arguments[i + 1];
        } else if (arguments[i] == QLatin1String("--out")) {
            out = arguments[i + 1];
        } else {
            level.clear();
            break;
        }
    }
    if (level.isEmpty() || out.isEmpty() || arguments.size() % 2 == 0) {
        std::fprintf(stderr, "usage: editor_frames --level FILE --out DIR\n");
        return 2;
    }
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return Fail("needs an X display (QT_QPA_PLATFORM=xcb)");
    }
    if (!QDir().mkpath(out)) {
        return Fail("cannot make the output folder");
    }
    QFile log(out + QStringLiteral("/grabs.txt"));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        return Fail("cannot write grabs.txt");
    }
    const auto writeLog = [&log](const QString& line) { log.write((line + QLatin1Char('\n')).toUtf8()); };

    // The editor writes recovery copies beside the level: it works on a copy of its own.
    QTemporaryDir folder;
    const QString copy = folder.path() + QLatin1Char('/') + QFileInfo(level).fileName();
    if (!folder.isValid() || !QFile::copy(level, copy)) {
        return Fail("cannot copy the level to a folder of its own");
    }

    EditorWindow window;
    auto asker = std::make_unique<QuietAsker>();
    QuietAsker& told = *asker;
    window.SetAsker(std::move(asker));
    window.SetLauncher([](const QString&, const QStringList&) { return false; });
    window.show();
    QElapsedTimer waited;
    waited.start();
    while (!(window.windowHandle() != nullptr && window.windowHandle()->isExposed() &&
             window.frameGeometry().size() != window.geometry().size())) {
        if (waited.elapsed() > 10000) {
            return Fail("the editor's window was not shown and framed within 10 s (no window manager?)");
        }
        RunFor(std::chrono::milliseconds(10));
    }
    if (!window.OpenFile(copy)) {
        return Fail("the level did not open");
    }

    LevelCanvas& canvas = *window.Canvas();
    int grabs = 0;
    const auto grab = [&](const QString& what) {
        const std::optional<QImage> image = GrabSettled(window);
        if (!image) {
            return false;
        }
        const QString name = QStringLiteral("field-%1-%2.png").arg(grabs).arg(what);
        if (!image->save(out + QLatin1Char('/') + name, "PNG")) {
            return false;
        }
        writeLog(QStringLiteral("%1 %2 %3x%4 %5 | %6")
                     .arg(name, QString::fromLatin1(PixelHash(*image)))
                     .arg(image->width())
                     .arg(image->height())
                     .arg(window.Summary()->text(), window.TrialResult()->text()));
        ++grabs;
        return true;
    };
    writeLog(QStringLiteral("level %1").arg(QFileInfo(level).fileName()));
    bool ok = grab(QStringLiteral("opened"));

    // The pen with the mirror on: a row near the bottom, from column 2 to 7 and their mirrors.
    canvas.SetTool(CanvasTool::Pen);
    canvas.SetSymmetry(true);
    canvas.SetBrush(3);
    Stroke(canvas, Qt::LeftButton, {{22, 2}, {22, 3}, {22, 4}, {22, 5}, {22, 6}, {22, 7}});
    canvas.SetSymmetry(false);
    ok = ok && grab(QStringLiteral("pen"));

    // A filled box of type 7.
    canvas.SetTool(CanvasTool::Rectangle);
    canvas.SetBrush(7);
    Stroke(canvas, Qt::LeftButton, {{17, 10}, {18, 11}, {19, 13}});
    ok = ok && grab(QStringLiteral("box"));

    // The eraser (right button) along row 5.
    canvas.SetTool(CanvasTool::Pen);
    Stroke(canvas, Qt::RightButton, {{5, 3}, {5, 4}, {5, 5}, {5, 6}, {5, 7}, {5, 8}});
    ok = ok && grab(QStringLiteral("erased"));

    for (const QString& text : told.told) {
        writeLog(QStringLiteral("told: %1").arg(text));
    }
    window.Document()->undoStack()->setClean();
    window.close();
    if (!ok) {
        return Fail("a grab of the field did not settle or could not be written");
    }
    return 0;
}
