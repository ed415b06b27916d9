#pragma once

#include <QListWidget>
#include <QString>

#include <optional>
#include <vector>

#include "authoring/LevelCheck.h"
#include "editor/LevelDocument.h"

namespace tessaroll {

// A level-check warning in the editor's German, naming cells as "Reihe 2, Spalte 1".
QString GermanWarning(const LevelWarning& warning);

// The level check's warnings beside the field, one line each in German. Clicking a warning picks the
// first cell it is about.
class LintPanel final : public QListWidget {
    Q_OBJECT

  public:
    explicit LintPanel(QWidget* parent);

    void SetWarnings(const std::vector<LevelWarning>& warnings);
    const std::vector<LevelWarning>& Warnings() const { return warnings_; }
    // Every cell that some warning is about, in the order the warnings name them.
    const std::vector<Cell>& NamedCells() const { return named_; }

  signals:
    void CellChosen(std::optional<tessaroll::Cell> cell);

  private:
    std::vector<LevelWarning> warnings_;
    std::vector<Cell> named_;
};

}  // namespace tessaroll
