#include "editor/HistoryView.h"

#include <QStyle>
#include <QStyledItemDelegate>

namespace tessaroll {

namespace {

// Marks the row of the saved state in the text itself, not only by the icon: a screen reader and
// a glance both find it.
class SavedMark final : public QStyledItemDelegate {
  public:
    explicit SavedMark(HistoryView* view) : QStyledItemDelegate(view), view_(view) {}

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = view_->StepText(index.row());
    }

  private:
    const HistoryView* view_;
};

}  // namespace

HistoryView::HistoryView(LevelDocument* document, QWidget* parent)
    : QUndoView(document->undoStack(), parent), document_(document) {
    setAccessibleName(QStringLiteral("Verlauf"));
    setCleanIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    setItemDelegate(new SavedMark(this));
    connect(document_, &LevelDocument::PathChanged, this, [this] {
        NameTheStart();
        viewport()->update();
    });
    NameTheStart();
}

QString HistoryView::StepText(int row) const {
    QUndoStack* stack = document_->undoStack();
    QString text;
    if (row == 0) {
        text = emptyLabel();
    } else if (const QUndoCommand* step = stack->command(row - 1)) {
        text = step->text();
    }
    // A level never saved has nothing on disk to match.
    if (!document_->path().isEmpty() && row == stack->cleanIndex()) {
        text += QString::fromUtf8(" – gespeichert");
    }
    return text;
}

void HistoryView::NameTheStart() {
    // Saving under another name keeps the history, and its start stays what it was.
    if (document_->undoStack()->count() == 0) {
        setEmptyLabel(document_->path().isEmpty() ? QStringLiteral("Leeres Level")
                                                  : QString::fromUtf8("Wie geöffnet"));
    }
}

}  // namespace tessaroll
