#pragma once

#include <QString>
#include <QUndoView>

#include "editor/LevelDocument.h"

namespace tessaroll {

// The level's history beside the field: the level as it was opened ("Wie geöffnet", or "Leeres
// Level" for a new one) and below it every step by name, the step now in place selected. A click on
// a step undoes or redoes everything up to it. The step that matches the file on disk says
// "gespeichert".
class HistoryView final : public QUndoView {
    Q_OBJECT

  public:
    HistoryView(LevelDocument* document, QWidget* parent);

    // The line the list shows for ROW (0 the start, N after the N-th step).
    QString StepText(int row) const;

  private:
    void NameTheStart();

    LevelDocument* document_;
};

}  // namespace tessaroll
