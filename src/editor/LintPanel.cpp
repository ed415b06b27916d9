/*
 * Turns level-check warnings into German list lines and reports which cell the current line is
 * about. SetWarnings rebuilds the list and stores each warning's first cell in its item; the
 * handler connected in the constructor reads that cell back and emits CellChosen. A warning
 * without cells, or no current line, gives nullopt.
 */
#include "editor/LintPanel.h"

#include <QListWidgetItem>

#include <algorithm>

namespace tessaroll {

namespace {

// Left unset on items whose warning names no cell, so the handler sees an invalid value there.
constexpr int CellRole = Qt::UserRole;

QString CellName(const Cell& cell) {
    return QStringLiteral("Reihe %1, Spalte %2").arg(cell.row).arg(cell.column);
}

}  // namespace

QString GermanWarning(const LevelWarning& warning) {
    // An empty cell list is allowed: the two texts about the whole level insert no cell name.
    const QString cell = warning.cells.empty() ? QString() : CellName(warning.cells.front());
    switch (warning.kind) {
        case CheckKind::NoPicture:
            return QString::fromUtf8(
                       "%1: Typ %2 hat kein Bild (die Typen gehen von %3 bis %4), das Spiel "
                       "kann den Stein nicht zeichnen")
                .arg(cell)
                .arg(warning.typ)
                .arg(warning.firstTyp)
                .arg(warning.lastTyp);
        case CheckKind::DrawsNothing:
            return QString::fromUtf8("%1: Der Stein hat keine Breite oder keine Höhe und zeichnet nichts")
                .arg(cell);
        case CheckKind::Mirrored:
            return QString::fromUtf8("%1: Der Stein ist gespiegelt (rechts < links oder unten < oben)")
                .arg(cell);
        case CheckKind::OutsidePlayfield:
            return QString::fromUtf8("%1: Der Stein ragt aus dem Spielfeld (%2 × %3)")
                .arg(cell)
                .arg(warning.fieldWidth)
                .arg(warning.fieldHeight);
        case CheckKind::NeverHit:
            return QString::fromUtf8(
                       "%1: Der Ball kann diesen zerstörbaren Stein nie treffen, das Level ist "
                       "so nicht zu gewinnen")
                .arg(cell);
        case CheckKind::Overlap:
            // The two-argument arg fills both places at once. With fewer than two cells the second
            // name stays empty.
            return QString::fromUtf8("%1: Der Stein überlappt den Stein in %2")
                .arg(cell, warning.cells.size() > 1 ? CellName(warning.cells[1]) : QString());
        case CheckKind::EmptyLevel:
            return QString::fromUtf8(
                "Das Level ist leer: Es hat keine Steine und ist im ersten Frame "
                "gewonnen");
        case CheckKind::OnlyIndestructible:
            return QString::fromUtf8(
                       "Das Level hat nur unzerstörbare Steine (Typ %1) und ist im ersten Frame "
                       "gewonnen")
                .arg(warning.typ);
    }
    return {};  // no other kinds
}

LintPanel::LintPanel(QWidget* parent) : QListWidget(parent) {
    setWordWrap(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Follows the current item, so arrow keys pick a cell too, while clicking the line that is
    // already current emits nothing.
    connect(this, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (item == nullptr || !item->data(CellRole).isValid()) {
            emit CellChosen(std::nullopt);
            return;
        }
        const QPoint cell = item->data(CellRole).toPoint();
        // The point holds the column as x and the row as y: row 2, column 1 is stored as (1, 2)
        // and becomes Cell{2, 1} again.
        emit CellChosen(Cell{cell.y(), cell.x()});
    });
}

void LintPanel::SetWarnings(const std::vector<LevelWarning>& warnings) {
    // The same list again keeps the user's pick.
    if (warnings == warnings_) {
        return;
    }
    // Removing a current item emits CellChosen(nullopt) from in here, while Warnings() and
    // NamedCells() still return the old lists.
    clear();
    warnings_ = warnings;
    named_.clear();
    for (const LevelWarning& warning : warnings) {
        // Passing the list as parent appends the item and hands over its ownership.
        auto* line = new QListWidgetItem(GermanWarning(warning), this);
        if (!warning.cells.empty()) {
            line->setData(CellRole, QPoint(warning.cells.front().column, warning.cells.front().row));
        }
        // Keeps a cell's first mention only: warnings about A, B and then B, C leave A, B, C.
        for (const Cell& cell : warning.cells) {
            if (std::find(named_.begin(), named_.end(), cell) == named_.end()) {
                named_.push_back(cell);
            }
        }
    }
}

}  // namespace tessaroll
