/*
 * Shows warning texts as a pickable list and ties each line to the grid cells it names.
 * CellsNamedIn scans a text for row_column pairs; SetWarnings stores the first pair in the list
 * item and gathers all pairs, without duplicates, in named_. When the current line changes, the
 * constructor's handler reads the stored cell back and emits CellChosen, with nothing for a line
 * that names no cell.
 */
#include "LintPanel.h"

#include <QListWidgetItem>

#include <algorithm>
#include <cctype>

namespace tessaroll {

namespace {

// Holds a line's first cell as QPoint(column, row), so x is the column; unset when no cell is
// named.
constexpr int CellRole = Qt::UserRole;

bool IsDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// A number of one or two digits at AT, not part of a longer run of digits before it.
std::optional<int> NumberAt(const std::string& text, std::size_t& at) {
    const std::size_t start = at;
    while (at < text.size() && IsDigit(text[at])) {
        ++at;
    }
    // AT has passed the whole run of digits even when it is refused, so the caller's scan always
    // moves on.
    if (at == start || at - start > 2 || (start > 0 && IsDigit(text[start - 1]))) {
        return std::nullopt;
    }
    return std::stoi(text.substr(start, at - start));
}

}  // namespace

std::vector<CellRef> CellsNamedIn(const std::string& warning) {
    std::vector<CellRef> cells;
    std::size_t at = 0;
    while (at < warning.size()) {
        if (!IsDigit(warning[at])) {
            ++at;
            continue;
        }
        const std::optional<int> row = NumberAt(warning, at);
        if (!row || at >= warning.size() || warning[at] != '_') {
            continue;
        }
        ++at;
        const std::optional<int> column = NumberAt(warning, at);
        // "3_4_5" gives only 3_4: the 5 is then read as a row with no '_' after it.
        if (column && *row >= 1 && *row <= BrickRows && *column >= 1 && *column <= BrickColumns &&
            (at == warning.size() || !IsDigit(warning[at]))) {
            cells.push_back({*row, *column});
        }
    }
    return cells;
}

LintPanel::LintPanel(QWidget* parent) : QListWidget(parent) {
    setWordWrap(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (item == nullptr || !item->data(CellRole).isValid()) {
            emit CellChosen(std::nullopt);
            return;
        }
        const QPoint cell = item->data(CellRole).toPoint();
        emit CellChosen(CellRef{cell.y(), cell.x()});
    });
}

void LintPanel::SetWarnings(const std::vector<std::string>& warnings) {
    // The same list again keeps the user's pick.
    bool same = count() == static_cast<int>(warnings.size());
    for (int i = 0; same && i < count(); ++i) {
        same = item(i)->text() == QString::fromStdString(warnings[static_cast<std::size_t>(i)]);
    }
    if (same) {
        return;
    }
    clear();
    named_.clear();
    for (const std::string& warning : warnings) {
        // Passing this as the parent appends the item and gives the list its ownership.
        auto* line = new QListWidgetItem(QString::fromStdString(warning), this);
        const std::vector<CellRef> cells = CellsNamedIn(warning);
        if (!cells.empty()) {
            line->setData(CellRole, QPoint(cells.front().column, cells.front().row));
        }
        for (const CellRef cell : cells) {
            if (std::find(named_.begin(), named_.end(), cell) == named_.end()) {
                named_.push_back(cell);
            }
        }
    }
}

}  // namespace tessaroll
