#pragma once

#include <QByteArray>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/BrickClipboard.h"
#include "editor/AutopilotJob.h"
#include "editor/EditorAsker.h"
#include "editor/FolderView.h"
#include "editor/HistoryView.h"
#include "editor/LevelCanvas.h"
#include "editor/LevelDocument.h"
#include "editor/LintPanel.h"
#include "editor/NoticeBar.h"

class QAbstractButton;

namespace tessaroll {
class BrickPanel;
}
class QButtonGroup;
class QCheckBox;
class QDockWidget;
class QLabel;
class QLockFile;
class QMenu;
class QScrollArea;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTemporaryDir;
class QToolButton;

namespace tessaroll {

// The editor program's names: the organisation and program names that place its settings
// (~/.config/Tessaroll/tessaroll3000-editor.conf) and the recovery copy of a level never saved
// (~/.local/share/Tessaroll/tessaroll3000-editor/), and the id of its desktop entry. Called once the
// QApplication exists, before the window is made.
void SetUpEditorApplication();

// The last line of every recovery copy the editor writes: a comment, which the game's reader skips.
// Only a file that ends in it is offered, written over or removed as a recovery copy; a "NAME~" of
// another program's (its backup of the level) is left alone.
inline constexpr std::string_view RecoveryCopyMark =
    "; Wiederherstellungskopie des Tessaroll-3000-Editors\r\n";

// The clipboard's own type for copied bricks, beside the plain text: the same bytes.
inline constexpr const char* BricksMimeType = "application/x-tessaroll-bricks";

// The status bar's summary of a level: bricks by type, the points on offer (every destructible
// brick's points, each hit once) and the number of indestructible granite bricks.
QString LevelSummary(const Level& level);

// The game program that "Im Spiel testen" starts: beside the editor, then in
// ../lib/tessaroll3000/ from the editor's folder, then, for the editor in its build folder, the game
// of the same build, then on the search path. Empty when there is none.
QString FindGameProgram(const QString& editorFolder);

// The level editor's main window: the field with its palette and tools, the level check beside it,
// the test game, and the files.
class EditorWindow final : public QMainWindow {
    Q_OBJECT

  public:
    explicit EditorWindow(QWidget* parent = nullptr);
    ~EditorWindow() override;

    // Replaces the boxes and dialogs (tests).
    void SetAsker(std::unique_ptr<EditorAsker> asker) { asker_ = std::move(asker); }
    // Replaces the starting of the game program (tests); returns whether it started.
    using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;
    void SetLauncher(Launcher launcher) { launcher_ = std::move(launcher); }
    // The folder the game program is looked for from (the editor's own folder unless a test says
    // otherwise).
    void SetProgramFolder(const QString& folder) { programFolder_ = folder; }

    LevelDocument* Document() { return document_; }
    LevelCanvas* Canvas() { return canvas_; }
    QScrollArea* FieldScrollArea() { return scroller_; }
    // "Vergrößern", "Verkleinern", "Originalgröße (100 %)" and "Gitter" in "Ansicht".
    const std::array<QAction*, 3>& ZoomActions() const { return zoomActions_; }
    QAction* GridAction() { return gridAction_; }
    QLabel* ZoomLabel() { return zoomLabel_; }
    // Zooms the field to PERCENT (LevelCanvas::ZoomSteps); the canvas point KEEP, else the middle of
    // the view, stays where it is in the view.
    void SetZoom(int percent, std::optional<QPoint> keep = std::nullopt);
    LintPanel* Lint() { return lint_; }
    AutopilotJob* Trial() { return &trial_; }
    QPlainTextEdit* DescriptionEdit() { return description_; }
    QCheckBox* MultiplayerBox() { return multiplayer_; }
    QLabel* TrialResult() { return trialResult_; }
    QLabel* Summary() { return summary_; }
    QLabel* BrushName() { return brushName_; }
    NoticeBar* Notices() { return notices_; }
    HistoryView* History() { return history_; }

    // "Levelübersicht": the levels of FOLDER, or of the open level's folder (the working folder for a
    // level never saved), in the overview window, which it opens or brings up. A level chosen there
    // opens as "Öffnen" opens it. The window is gone once closed; null when none is open.
    FolderView* ShowOverview(const QString& folder = {});
    FolderView* Overview() { return overview_; }
    BrickPanel* Bricks() { return bricks_; }

    // The file commands. Each asks about unsaved changes first where it would drop them, and
    // returns whether it did what it was asked.
    bool NewLevel();
    bool OpenLevel();
    bool OpenFile(const QString& path);
    // The same for a path in the system's bytes. A name that is not UTF-8 has no QString that names
    // the file again: its level opens as a level not yet saved, so that saving asks for a new name,
    // and a message says why.
    bool OpenFile(const std::string& systemPath);
    // The program's arguments once Qt has taken its own options, in the system's bytes, by the game's
    // rule (ReadCommandLine): one level file opens; a command line that is refused is told. Without a
    // file, or after the refusal, the recovery copy of a new level is offered.
    void OpenCommandLine(const std::vector<std::string>& arguments);
    bool Save();
    bool SaveAs();

    // The recovery copy of the level being edited: "NAME~" beside its file, or "Unbenannt.tsl~" in the
    // program's data folder for a level never saved. Each window has a name of its own, held by a lock
    // file beside it ("NAME~.lock"): a second window on the same level writes "NAME~2", and so on, and
    // a name that another program's file has taken is passed over. Empty until the window writes its
    // first copy or takes one back, and when no name is free.
    QString RecoveryPath() const;
    // Writes the recovery copy now (the window does so every 30 s while the level is modified).
    void WriteRecoveryCopy();
    // Offers the recovery copies of a level never saved that an editor left behind (at start-up).
    void OfferNewLevelRecovery();

    // "Kopieren", "Ausschneiden" and "Einfügen": the selected bricks through the system clipboard, as
    // plain text holding their sections as a level file holds them (and the same bytes under
    // BricksMimeType), so that bricks go from one editor window to another and into a text editor.
    // A paste reads the clipboard as a level file is read; the bricks go under the pointer when it is
    // over the field, snapped as a move snaps unless SNAP is off ("Einfügen ohne Einrasten",
    // Ctrl+Alt+V, as Alt stops a drag's snapping), else where they were copied (PasteBricksAt takes
    // the place from the caller), each into a free cell; they become the selection. Each is one undo step;
    // what cannot be done is told and changes nothing.
    void CopySelection();
    void CutSelection();
    void PasteBricks(bool snap = true);
    void PasteBricksAt(std::optional<FieldPoint> at, bool snap);
    // The four "Spiegeln" commands on the selected bricks (authoring/BrickClipboard.h has the rules):
    // one undo step each; the bricks keep their cells.
    void MirrorSelection(MirrorAxis axis, MirrorCentre centre);

    // "Probe spielen" and "Im Spiel testen".
    void StartTrial();
    void StartTestGame();
    // Runs the level check at once instead of after the pause in editing.
    void CheckNow();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildMenu();
    // The history dock, beside the side panel.
    void BuildHistory();
    QWidget* BuildPalette();
    QWidget* BuildSidePanel();
    void ChooseBrush(Brush brush);
    void DocumentChanged();
    // Takes what was typed or pasted into the description box; a character a level file cannot hold
    // is turned into '?' in the box at once, and the status bar names it.
    void DescriptionEdited();
    void UpdateCaption();
    // Asks about unsaved changes; false when the user cancels (or saving fails).
    bool MayDropChanges();
    // Opens SYSTEM_PATH without asking about the level being edited.
    bool LoadFile(const std::string& systemPath);
    bool SaveTo(const QString& path);
    // Before PATH, the open level's own file, is written over: when another program changed it since
    // it was opened or saved, or removed it, asks what to do. False when the save is not to go ahead
    // (cancelled, or the file was loaded again instead).
    bool MayWriteOver(const QString& path);
    // Whether a recovery copy of the editor's stands at RECOVERYPATH: a file, not a link, that ends in
    // RecoveryCopyMark.
    static bool IsRecoveryCopy(const QString& recoveryPath);
    void RemoveRecoveryCopy(const QString& recoveryPath);
    // The first recovery name of the level ("NAME~"); the others add 2, 3, … to it.
    QString RecoveryBase() const;
    // Takes the first recovery name whose lock this window gets and where no file stands (a link is
    // replaced by the copy).
    void ClaimRecoveryName();
    void ReleaseRecoveryName();
    // Offers the copies of the level that no running editor holds, newest first, until one is taken
    // back (its name becomes this window's); SAVED is what the file holds. A copy declined, or one
    // that holds nothing else, is removed.
    void OfferRecoveryCopies(const DocumentState& saved);
    // A recovery copy found at open that the editor cannot read: kept and told, never removed.
    void KeepUnreadableCopy(const QString& recoveryPath, const QString& error);
    void AddRecent(const QString& path);
    void FillRecentMenu();
    void ShowTrialResult(const PlayOutcome& outcome);

    LevelDocument* document_ = nullptr;
    LevelCanvas* canvas_ = nullptr;
    QScrollArea* scroller_ = nullptr;  // holds the field, which scrolls when zoomed beyond the window
    std::array<QAction*, 3> zoomActions_{};
    QAction* gridAction_ = nullptr;
    QLabel* zoomLabel_ = nullptr;
    LintPanel* lint_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    QCheckBox* multiplayer_ = nullptr;
    QButtonGroup* tools_ = nullptr;
    QCheckBox* symmetry_ = nullptr;
    QButtonGroup* palette_ = nullptr;
    QLabel* brushName_ = nullptr;  // names the chosen swatch beside the palette
    QPushButton* trialButton_ = nullptr;
    QProgressBar* trialProgress_ = nullptr;
    QLabel* trialResult_ = nullptr;
    QLabel* summary_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    NoticeBar* notices_ = nullptr;  // the warnings that stay until they are over
    HistoryView* history_ = nullptr;
    QDockWidget* historyDock_ = nullptr;
    QPointer<FolderView> overview_;  // deletes itself when closed
    BrickPanel* bricks_ = nullptr;   // the selected brick's numbers

    std::unique_ptr<EditorAsker> asker_;
    Launcher launcher_;
    QString programFolder_;
    AutopilotJob trial_;
    QTimer lintTimer_;      // the level check once editing pauses
    QTimer trialTimer_;     // the test game once editing settles
    QTimer recoveryTimer_;  // the recovery copy while modified
    std::unique_ptr<QTemporaryDir> testFolder_;
    int testGames_ = 0;
    // What the open file holds that saving drops, and whether the user has agreed to lose it.
    DroppedLines dropped_;
    bool lossAgreed_ = false;
    // The SHA-256 of the open file's bytes as the editor read or wrote them last.
    QByteArray diskHash_;
    // This window's recovery name and the lock that holds it (none before it is needed).
    QString recoveryPath_;
    std::unique_ptr<QLockFile> recoveryLock_;
};

}  // namespace tessaroll
