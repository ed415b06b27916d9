#include "LevelDocument.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUndoCommand>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "IniFile.h"
#include "LevelWriter.h"

namespace tessaroll {

namespace {

// One undo step: the whole state before and after. A level is some 9 KB, so even thousands of
// steps stay small, and undo can never drift from what the user saw.
class SnapshotCommand final : public QUndoCommand {
  public:
    SnapshotCommand(LevelDocument* document, DocumentState before, DocumentState after, const QString& text,
                    int mergeId)
        : QUndoCommand(text),
          document_(document),
          before_(std::move(before)),
          after_(std::move(after)),
          mergeId_(mergeId) {}

    void undo() override { document_->Restore(before_); }
    void redo() override {
        // The change is already in place when the step is pushed.
        if (pushed_) {
            document_->Restore(after_);
        }
        pushed_ = true;
    }
    int id() const override { return mergeId_; }
    bool mergeWith(const QUndoCommand* other) override {
        if (other->id() != mergeId_) {
            return false;
        }
        after_ = static_cast<const SnapshotCommand*>(other)->after_;
        // Typing a letter and deleting it again leaves no step.
        setObsolete(after_ == before_);
        return true;
    }

  private:
    LevelDocument* document_;
    DocumentState before_;
    DocumentState after_;
    int mergeId_;
    bool pushed_ = false;
};

constexpr int DescriptionMergeId = 1;

QString ShownName(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

std::string_view Trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\v'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string Folded(std::string_view text) {
    std::string folded(text);
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return folded;
}

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A name or key quoted from a line of the file, cut short after 80 characters: a line may be
// megabytes long, and the list of what saving drops must stay readable and quick to show.
QString Quoted(std::string_view text) {
    constexpr qsizetype Longest = 80;
    QString quoted = Text(text.substr(0, std::min<std::size_t>(text.size(), Longest * 4)));
    if (quoted.size() > Longest || text.size() > static_cast<std::size_t>(Longest) * 4) {
        quoted.truncate(Longest);
        if (quoted.back().isHighSurrogate()) {
            quoted.chop(1);
        }
        quoted += QChar(0x2026);
    }
    return quoted;
}

// A number as CellSectionName writes it: decimal digits without a leading zero, from 1 to LARGEST.
std::optional<int> CellNumber(std::string_view text, int largest) {
    if (text.empty() || text.size() > 2 || text.front() == '0') {
        return std::nullopt;
    }
    int number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        number = number * 10 + (c - '0');
    }
    return number <= largest ? std::optional<int>(number) : std::nullopt;
}

// The cell a section name stands for, when the game reads it as one: exactly a name
// CellSectionName writes. Read from the name itself, without building the grid's names: a file may
// hold a million section headers.
std::optional<CellRef> CellOfSection(std::string_view name) {
    const std::size_t underscore = name.find('_');
    if (underscore == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<int> row = CellNumber(name.substr(0, underscore), BrickRows);
    const std::optional<int> column = CellNumber(name.substr(underscore + 1), BrickColumns);
    if (!row || !column) {
        return std::nullopt;
    }
    return CellRef{*row, *column};
}

// What the check of what saving drops looks up in the file: only whether a cell is visible.
const IniLookups& VisibleLookups() {
    static const IniLookups lookups = [] {
        std::vector<std::string> sections;
        for (int row = 1; row <= BrickRows; ++row) {
            for (int column = 1; column <= BrickColumns; ++column) {
                sections.push_back(CellSectionName(row, column));
            }
        }
        return IniLookups(sections, {"visible"});
    }();
    return lookups;
}

// "Zeile N: " followed by the parts, built in one allocation: a file may have millions of lines to
// name, and the list of them is built while the file opens.
QString AtLine(int lineNumber, std::initializer_list<QStringView> parts) {
    char16_t digits[12];
    qsizetype digitCount = 0;
    for (unsigned number = static_cast<unsigned>(lineNumber); digitCount == 0 || number != 0; number /= 10) {
        digits[digitCount++] = static_cast<char16_t>(u'0' + number % 10);
    }
    constexpr std::u16string_view Head = u"Zeile ";
    constexpr std::u16string_view Colon = u": ";
    qsizetype size = static_cast<qsizetype>(Head.size() + Colon.size()) + digitCount;
    for (const QStringView part : parts) {
        size += part.size();
    }
    QString text(size, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    out = std::copy(Head.begin(), Head.end(), out);
    out = std::reverse_copy(digits, digits + digitCount, out);
    out = std::copy(Colon.begin(), Colon.end(), out);
    for (const QStringView part : parts) {
        out = std::copy(part.utf16(), part.utf16() + part.size(), out);
    }
    return text;
}

}  // namespace

TBrick GridBrick(CellRef cell, std::int32_t typ) {
    const std::int32_t left = GridLeft + CellWidth * (cell.column - 1);
    const std::int32_t top = GridTop + CellHeight * (cell.row - 1);
    return TBrick{true, typ, left, top, left + CellWidth, top + CellHeight};
}

bool InGridRectangle(const TBrick& brick, CellRef cell) {
    if (!brick.visible) {
        return true;
    }
    const TBrick grid = GridBrick(cell, brick.typ);
    return brick.left == grid.left && brick.top == grid.top && brick.right == grid.right &&
           brick.bottom == grid.bottom;
}

std::optional<CellRef> CellAt(int x, int y) {
    if (x < GridLeft || y < GridTop) {
        return std::nullopt;
    }
    const int column = (x - GridLeft) / CellWidth + 1;
    const int row = (y - GridTop) / CellHeight + 1;
    if (column > BrickColumns || row > BrickRows) {
        return std::nullopt;
    }
    return CellRef{row, column};
}

CellRef MirrorCell(CellRef cell) {
    return CellRef{cell.row, BrickColumns + 1 - cell.column};
}

QPoint MirrorPoint(QPoint at) {
    // Column c's pixels run from its left edge, column 16 − c's back from its right edge.
    return QPoint(2 * GridLeft + CellWidth * BrickColumns - 1 - at.x(), at.y());
}

QPoint CellCentre(CellRef cell) {
    return QPoint(GridLeft + CellWidth * (cell.column - 1) + CellWidth / 2,
                  GridTop + CellHeight * (cell.row - 1) + CellHeight / 2);
}

CellRef NearestCell(QPoint at) {
    const int x = std::clamp(at.x(), GridLeft, GridLeft + CellWidth * BrickColumns - 1);
    const int y = std::clamp(at.y(), GridTop, GridTop + CellHeight * BrickRows - 1);
    return *CellAt(x, y);
}

bool BrickHolds(const TBrick& brick, QPoint at) {
    const auto holds = [](std::int64_t a, std::int64_t b, std::int64_t v) {
        const std::int64_t low = std::min(a, b);
        const std::int64_t high = std::max(low + 1, std::max(a, b));
        return v >= low && v < high;
    };
    return brick.visible && holds(brick.left, brick.right, at.x()) && holds(brick.top, brick.bottom, at.y());
}

std::optional<CellRef> BrickAt(const Level& level, QPoint at) {
    for (int row = BrickRows; row >= 1; --row) {
        for (int column = BrickColumns; column >= 1; --column) {
            if (BrickHolds(
                    level.cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)],
                    at)) {
                return CellRef{row, column};
            }
        }
    }
    return std::nullopt;
}

PointerTarget TargetAt(const Level& level, QPoint at) {
    if (const std::optional<CellRef> brick = BrickAt(level, at)) {
        return {PointerTarget::Kind::Brick, *brick};
    }
    const std::optional<CellRef> cell = CellAt(at.x(), at.y());
    if (!cell) {
        return {};
    }
    const bool taken =
        level.cells[static_cast<std::size_t>(cell->row - 1)][static_cast<std::size_t>(cell->column - 1)]
            .visible;
    return {taken ? PointerTarget::Kind::TakenCell : PointerTarget::Kind::FreeCell, *cell};
}

std::vector<CellRef> CellsOnLine(CellRef a, CellRef b) {
    // Bresenham's walk over the cells: each step moves to a neighbour, straight or diagonal.
    std::vector<CellRef> cells;
    const int dx = std::abs(b.column - a.column);
    const int dy = -std::abs(b.row - a.row);
    const int stepX = a.column < b.column ? 1 : -1;
    const int stepY = a.row < b.row ? 1 : -1;
    int error = dx + dy;
    CellRef at = a;
    while (true) {
        cells.push_back(at);
        if (at == b) {
            break;
        }
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            at.column += stepX;
        }
        if (twice <= dx) {
            error += dx;
            at.row += stepY;
        }
    }
    return cells;
}

std::vector<CellRef> CellsInBox(CellRef a, CellRef b) {
    std::vector<CellRef> cells;
    for (int row = std::min(a.row, b.row); row <= std::max(a.row, b.row); ++row) {
        for (int column = std::min(a.column, b.column); column <= std::max(a.column, b.column); ++column) {
            cells.push_back({row, column});
        }
    }
    return cells;
}

std::vector<CellRef> ConnectedCells(const Level& level, CellRef start) {
    return ConnectedCells(level, start, CellCentre(start));
}

std::vector<CellRef> ConnectedCells(const Level& level, CellRef start, QPoint from) {
    // What the field shows at a pixel: the type of the brick drawn there, or nothing.
    const auto shown = [&level](QPoint at) -> std::optional<std::int32_t> {
        const std::optional<CellRef> brick = BrickAt(level, at);
        if (!brick) {
            return std::nullopt;
        }
        return level
            .cells[static_cast<std::size_t>(brick->row - 1)][static_cast<std::size_t>(brick->column - 1)]
            .typ;
    };
    const std::optional<std::int32_t> kind = shown(from);
    std::array<std::array<bool, BrickColumns>, BrickRows> seen{};
    std::vector<CellRef> cells;
    std::vector<CellRef> open{start};
    seen[static_cast<std::size_t>(start.row - 1)][static_cast<std::size_t>(start.column - 1)] = true;
    while (!open.empty()) {
        const CellRef cell = open.back();
        open.pop_back();
        cells.push_back(cell);
        for (const CellRef next : {CellRef{cell.row - 1, cell.column}, CellRef{cell.row + 1, cell.column},
                                   CellRef{cell.row, cell.column - 1}, CellRef{cell.row, cell.column + 1}}) {
            if (next.row < 1 || next.row > BrickRows || next.column < 1 || next.column > BrickColumns) {
                continue;
            }
            bool& visited =
                seen[static_cast<std::size_t>(next.row - 1)][static_cast<std::size_t>(next.column - 1)];
            if (!visited && shown(CellCentre(next)) == kind) {
                visited = true;
                open.push_back(next);
            }
        }
    }
    std::sort(cells.begin(), cells.end(),
              [](CellRef a, CellRef b) { return a.row != b.row ? a.row < b.row : a.column < b.column; });
    return cells;
}

LevelOpenResult OpenLevelFile(const QString& path) {
    return OpenLevelFile(QFile::encodeName(path).toStdString());
}

LevelOpenResult OpenLevelFile(const std::string& systemPath) {
    LevelOpenResult result;
    std::string bytes;
    const LevelReadResult read = ReadLevelFile(systemPath, bytes);
    if (read.error != LevelReadError::None) {
        const QString shownName = ShownName(QFile::decodeName(QByteArray::fromStdString(systemPath)));
        result.error =
            QString::fromStdString(LevelReadMessage(read.error, shownName.toStdString(), read.detail));
        return result;
    }
    result.ok = true;
    result.state.level = read.level;
    // The description and what saving drops come from the same bytes.
    result.state.description = QString::fromStdString(ReadLevelDescription(bytes));
    result.dropped = DroppedOnSave(bytes);
    result.hash = QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                           QCryptographicHash::Sha256);
    return result;
}

QStringList DroppedOnSave(const std::string& bytes) {
    const std::string text = IniFile::DecodeText(std::string(bytes));
    const IniFile ini = IniFile::Parse(std::string(bytes), VisibleLookups());
    QStringList dropped;
    bool pastTop = false;  // a line that is not a comment has been seen
    int lineNumber = 0;
    std::string section;          // case-folded; empty before the first section
    bool sectionCounts = false;   // the first section of its name
    std::optional<CellRef> cell;  // the cell the section stands for
    bool cellVisible = false;
    std::set<std::string> sectionsSeen;
    std::set<std::string> keysSeen;
    const std::set<std::string> cellKeys{"visible", "left", "right", "top", "bottom", "typ"};

    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) {
            end = text.size();
        }
        ++lineNumber;
        const std::string_view line = Trimmed(std::string_view(text).substr(at, end - at));
        // CR LF ends one line.
        at = text.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
        if (line.empty()) {
            continue;
        }
        if (line.front() == ';') {
            if (pastTop) {
                dropped << AtLine(lineNumber, {u"Kommentar unterhalb des Kopfes"});
            }
            continue;
        }
        pastTop = true;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            const std::string_view name =
                Trimmed(line.substr(1, close == std::string_view::npos ? line.npos : close - 1));
            section = Folded(name);
            sectionCounts = sectionsSeen.insert(section).second;
            keysSeen.clear();
            cell = CellOfSection(section);
            cellVisible = cell && ini.ReadBool(name, "visible", false);
            if (!sectionCounts) {
                dropped << AtLine(lineNumber, {u"Abschnitt [", Quoted(name), u"] kommt ein zweites Mal vor"});
            } else if (section != "config" && !cell) {
                dropped << AtLine(lineNumber,
                                  {u"Abschnitt [", Quoted(name), u"] liegt außerhalb des Rasters"});
            }
            continue;
        }
        if (section.empty()) {
            dropped << AtLine(lineNumber, {u"Eintrag vor dem ersten Abschnitt"});
            continue;
        }
        if (!sectionCounts || (section != "config" && !cell)) {
            continue;  // named with its section
        }
        const std::size_t equals = line.find('=');
        const std::string_view key = Trimmed(line.substr(0, equals));
        const std::string folded = Folded(key);
        const bool known = section == "config" ? folded == "multiplayer" : cellKeys.count(folded) != 0;
        if (equals == std::string_view::npos) {
            dropped << AtLine(lineNumber, {u"„", Quoted(key), u"“ ohne „=“"});
        } else if (!known) {
            dropped << AtLine(lineNumber, {u"Schlüssel „", Quoted(key), u"“ in [", Quoted(section),
                                           u"] liest das Spiel nicht"});
        } else if (!keysSeen.insert(folded).second) {
            dropped << AtLine(lineNumber, {u"Schlüssel „", Quoted(key), u"“ in [", Quoted(section),
                                           u"] kommt ein zweites Mal vor"});
        } else if (cell && !cellVisible && folded != "visible") {
            dropped << AtLine(lineNumber, {u"Schlüssel „", Quoted(key), u"“ der unsichtbaren Zelle [",
                                           Quoted(section), u"]"});
        }
    }
    return dropped;
}

std::optional<QString> WriteLevelFile(const QString& path, const DocumentState& state,
                                      std::string_view trailer) {
    const std::string bytes =
        LevelFileBytes(state.level, state.description.toStdString()) + std::string(trailer);
    QSaveFile file(path);
    // Only a file that was there before stays as it was.
    const bool oldFile = QFileInfo::exists(path);
    const auto reason = [&path, oldFile](const QFileDevice& device) {
        const QFileInfo folder(QFileInfo(path).absolutePath());
        QString why;
        if (!folder.isDir()) {
            why = QString::fromUtf8("den Ordner „%1“ gibt es nicht")
                      .arg(QDir::toNativeSeparators(folder.absoluteFilePath()));
        } else if (!folder.isWritable() || device.error() == QFileDevice::PermissionsError) {
            why = QString::fromUtf8("im Ordner „%1“ darf nicht geschrieben werden")
                      .arg(QDir::toNativeSeparators(folder.absoluteFilePath()));
        } else if (device.error() == QFileDevice::WriteError ||
                   device.error() == QFileDevice::ResourceError) {
            why = QString::fromUtf8("beim Schreiben ging etwas schief (ist der Datenträger voll?)");
        } else {
            why = QString::fromUtf8("das System meldet „%1“").arg(device.errorString());
        }
        return QString::fromUtf8("Die Level-Datei „%1“ kann nicht gespeichert werden: %2.%3")
            .arg(ShownName(path), why,
                 oldFile ? QString::fromUtf8(" Die alte Datei bleibt, wie sie war.") : QString());
    };
    // Unbuffered: QSaveFile notices a failed write only when it happens in write() itself; one that
    // fails while commit() flushes a buffer would still replace the old file with a cut-off one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return reason(file);
    }
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
        file.error() != QFileDevice::NoError) {
        const QString why = reason(file);
        file.cancelWriting();
        return why;
    }
    if (!file.commit()) {
        return reason(file);
    }
    return std::nullopt;
}

LevelDocument::LevelDocument(QObject* parent) : QObject(parent) {
    // No cap on the history: a step is a few kilobytes.
    undo_.setUndoLimit(0);
}

QString LevelDocument::DisplayName() const {
    return path_.isEmpty() ? QStringLiteral("Unbenannt") : QFileInfo(path_).fileName();
}

void LevelDocument::Reset(const DocumentState& state, const QString& path) {
    stroke_.reset();
    undo_.clear();
    state_ = state;
    path_ = path;
    emit Changed();
    emit PathChanged();
}

void LevelDocument::BeginStroke() {
    if (!stroke_) {
        stroke_ = state_;
    }
}

void LevelDocument::Paint(const std::vector<CellRef>& cells, Brush brush) {
    PaintCells(cells, brush, false);
}

void LevelDocument::PaintInPlace(const std::vector<CellRef>& cells, Brush brush) {
    PaintCells(cells, brush, true);
}

void LevelDocument::PaintCells(const std::vector<CellRef>& cells, Brush brush, bool inPlace) {
    const DocumentState before = stroke_ ? DocumentState{} : state_;
    bool changed = false;
    for (const CellRef cell : cells) {
        if (cell.row < 1 || cell.row > BrickRows || cell.column < 1 || cell.column > BrickColumns) {
            continue;
        }
        TBrick& brick =
            state_.level
                .cells[static_cast<std::size_t>(cell.row - 1)][static_cast<std::size_t>(cell.column - 1)];
        TBrick painted;
        if (brush && brick.visible && inPlace) {
            painted = brick;
            painted.typ = *brush;
        } else if (brush) {
            painted = GridBrick(cell, *brush);
        }
        if (brick != painted) {
            brick = painted;
            changed = true;
        }
    }
    if (!changed) {
        return;
    }
    if (!stroke_) {
        Push(before, QStringLiteral("Zeichnen"), -1);
    }
    emit Changed();
}

void LevelDocument::RevertStroke() {
    if (stroke_ && !(state_ == *stroke_)) {
        state_ = *stroke_;
        emit Changed();
    }
}

void LevelDocument::EndStroke() {
    if (!stroke_) {
        return;
    }
    const DocumentState before = std::move(*stroke_);
    stroke_.reset();
    if (!(before == state_)) {
        Push(before, QStringLiteral("Zeichnen"), -1);
    }
}

void LevelDocument::SetMultiplayer(bool multiplayer) {
    EndStroke();
    if (state_.level.multiplayer == multiplayer) {
        return;
    }
    const DocumentState before = state_;
    state_.level.multiplayer = multiplayer;
    Push(before, QStringLiteral("Multiplayer"), -1);
    emit Changed();
}

void LevelDocument::SetDescription(const QString& description) {
    EndStroke();
    if (state_.description == description) {
        return;
    }
    const DocumentState before = state_;
    state_.description = description;
    Push(before, QStringLiteral("Beschreibung"), DescriptionMergeId);
    emit Changed();
}

void LevelDocument::Replace(const DocumentState& state, const QString& text) {
    EndStroke();
    if (state_ == state) {
        return;
    }
    const DocumentState before = state_;
    state_ = state;
    Push(before, text, -1);
    emit Changed();
}

std::optional<QString> LevelDocument::SaveAs(const QString& path) {
    EndStroke();
    if (std::optional<QString> failure = WriteLevelFile(path, state_)) {
        return failure;
    }
    const bool moved = path_ != path;
    path_ = path;
    undo_.setClean();
    if (moved) {
        emit PathChanged();
    }
    return std::nullopt;
}

void LevelDocument::Restore(const DocumentState& state) {
    stroke_.reset();
    state_ = state;
    emit Changed();
}

void LevelDocument::Push(const DocumentState& before, const QString& text, int mergeId) {
    undo_.push(new SnapshotCommand(this, before, state_, text, mergeId));
}

}  // namespace tessaroll
