#pragma once

#include <QListWidget>

#include <optional>
#include <string>
#include <vector>

#include "LevelDocument.h"

namespace tessaroll {

// The cells a level-check warning names ("3_4: overlaps brick 3_5" names two), in the order named.
std::vector<CellRef> CellsNamedIn(const std::string& warning);

// The level check's warnings beside the field, one line each, as the command-line tool prints them.
// Clicking a warning picks the first cell it names.
class LintPanel final : public QListWidget {
    Q_OBJECT

  public:
    explicit LintPanel(QWidget* parent);

    void SetWarnings(const std::vector<std::string>& warnings);
    // Every cell that some warning names.
    const std::vector<CellRef>& NamedCells() const { return named_; }

  signals:
    void CellChosen(std::optional<tessaroll::CellRef> cell);

  private:
    std::vector<CellRef> named_;
};

}  // namespace tessaroll
