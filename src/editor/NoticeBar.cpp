/*
 * Keeps one row per topic, built once and hidden, and shows the bar while at least one row is up.
 * Show and Clear change a row and then call UpdateVisibility; the close buttons go through Clear
 * as well.
 */
#include "editor/NoticeBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tessaroll {

NoticeBar::NoticeBar(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("NoticeBar"));
    setFrameShape(QFrame::StyledPanel);
    // Pale yellow with dark text, as warnings stand out, legible whatever the desktop's colours.
    setStyleSheet(
        QStringLiteral("#NoticeBar { background: rgb(255, 244, 196); border: 1px solid rgb(200, 160, "
                       "40); } #NoticeBar QLabel { color: black; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(2);
    // A row's index is its Topic's value, so a new Topic needs a larger TopicCount, or the lookups
    // would run past the array.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        row.box = new QWidget(this);
        auto* line = new QHBoxLayout(row.box);
        line->setContentsMargins(0, 0, 0, 0);
        row.text = new QLabel(row.box);
        row.text->setWordWrap(true);
        // As rich text, whose lines also break inside a word too long for the window (a long path)
        // instead of widening it.
        row.text->setTextFormat(Qt::RichText);
        // The window's width sets the line's, never the other way round.
        QSizePolicy fit = row.text->sizePolicy();
        fit.setHorizontalPolicy(QSizePolicy::Ignored);
        row.text->setSizePolicy(fit);
        row.text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        line->addWidget(row.text, 1);
        row.close = new QToolButton(row.box);
        row.close->setText(QString::fromUtf8("×"));
        row.close->setToolTip(QStringLiteral("Warnung schließen"));
        row.close->setAccessibleName(QStringLiteral("Warnung schließen"));
        line->addWidget(row.close, 0, Qt::AlignTop);
        // Captures i by value, since the loop variable is gone when the button is clicked.
        connect(row.close, &QToolButton::clicked, this, [this, i] { Clear(static_cast<Topic>(i)); });
        // Hidden explicitly, otherwise the row would appear together with the bar.
        row.box->setVisible(false);
        layout->addWidget(row.box);
    }
    setVisible(false);
}

void NoticeBar::Show(Topic topic, const QString& text) {
    Row& row = rows_[static_cast<std::size_t>(topic)];
    row.shown = text;
    // Escaping comes first, or the inserted breaks would be escaped too: "a<b", newline, "c"
    // becomes "a&lt;b<br>c".
    row.text->setText(text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    row.box->setVisible(true);
    UpdateVisibility();
}

// Harmless for a topic that is already down.
void NoticeBar::Clear(Topic topic) {
    Row& row = rows_[static_cast<std::size_t>(topic)];
    row.shown.clear();
    row.text->clear();
    row.box->setVisible(false);
    UpdateVisibility();
}

QString NoticeBar::Text(Topic topic) const {
    const Row& row = RowOf(topic);
    // Asks whether the row would show if the bar did, so the text is also returned while the
    // window itself is not on screen.
    return row.box->isVisibleTo(this) ? row.shown : QString();
}

QLabel* NoticeBar::Line(Topic topic) const {
    return RowOf(topic).text;
}

QToolButton* NoticeBar::CloseButton(Topic topic) const {
    return RowOf(topic).close;
}

void NoticeBar::UpdateVisibility() {
    // Plain isVisible() would be false for each row of a hidden bar, and the bar could never come
    // back.
    setVisible(std::any_of(rows_.begin(), rows_.end(),
                           [this](const Row& row) { return row.box->isVisibleTo(this); }));
}

}  // namespace tessaroll
