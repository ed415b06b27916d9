#include "LevelFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "IniFile.h"
#include "LevelWriter.h"
#include "TextCodec.h"

namespace tessaroll {

namespace {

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

// A path in a message: a path of thousands of characters is cut in its middle, where its start (the
// folder) and its end (the file's name) stay readable.
QString ShortShown(const QString& path) {
    QString shown = ShownName(path);
    constexpr qsizetype Head = 100;
    constexpr qsizetype Tail = 60;
    if (shown.size() <= Head + Tail + 1) {
        return shown;
    }
    return shown.left(Head) + QChar(0x2026) + shown.right(Tail);
}

// A number of bytes as German text: 4.194.304.
QString ByteCount(std::size_t bytes) {
    return QLocale(QLocale::German, QLocale::Germany).toString(static_cast<qulonglong>(bytes));
}

// Why QSaveFile could not write PATH, found by looking at the place itself: Qt reports a file that is
// write-protected and a folder in the file's place as mere write errors, and a path longer than the
// system takes as a folder that is missing.
QString WhyNotSaved(const QString& path, const QFileDevice& device) {
    const QFileInfo target(path);
    const QFileInfo folder(target.absolutePath());
    const QByteArray systemPath = QFile::encodeName(target.absoluteFilePath());
    for (const QByteArray& name : systemPath.split('/')) {
        if (name.size() > NAME_MAX) {
            return QString::fromUtf8("der Name „%1“ ist %2 Bytes lang, das System erlaubt höchstens %3")
                .arg(Quoted(name.toStdString()))
                .arg(name.size())
                .arg(NAME_MAX);
        }
    }
    struct stat info {};
    if (systemPath.size() >= PATH_MAX ||
        (::stat(systemPath.constData(), &info) != 0 && errno == ENAMETOOLONG)) {
        return QString::fromUtf8("der Pfad ist %1 Bytes lang, das System erlaubt höchstens %2")
            .arg(systemPath.size())
            .arg(PATH_MAX - 1);
    }
    const QString folderName = QDir::toNativeSeparators(folder.absoluteFilePath());
    if (!folder.exists()) {
        return QString::fromUtf8("den Ordner „%1“ gibt es nicht").arg(folderName);
    }
    if (!folder.isDir()) {
        return QString::fromUtf8("„%1“ ist kein Ordner, sondern eine Datei").arg(folderName);
    }
    if (target.isDir()) {
        return QString::fromUtf8("an ihrer Stelle steht ein Ordner");
    }
    if (target.exists() && !target.isWritable()) {
        return QString::fromUtf8("die Datei ist schreibgeschützt");
    }
    if (!folder.isWritable() || device.error() == QFileDevice::PermissionsError) {
        return QString::fromUtf8("im Ordner „%1“ darf nicht geschrieben werden").arg(folderName);
    }
    if (device.error() == QFileDevice::WriteError || device.error() == QFileDevice::ResourceError) {
        return QString::fromUtf8("beim Schreiben ging etwas schief (ist der Datenträger voll?)");
    }
    return QString::fromUtf8("das System meldet „%1“").arg(device.errorString());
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
std::optional<Cell> CellOfSection(std::string_view name) {
    const std::size_t underscore = name.find('_');
    if (underscore == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<int> row = CellNumber(name.substr(0, underscore), BrickRows);
    const std::optional<int> column = CellNumber(name.substr(underscore + 1), BrickColumns);
    if (!row || !column) {
        return std::nullopt;
    }
    return Cell{*row, *column};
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
    // The description and what saving drops come from the same bytes. A description in UTF-8 may
    // hold characters that saving turns into '?': the editor shows it as saving will write it.
    result.state.description =
        WritableDescription(QString::fromStdString(ReadLevelDescription(bytes)), &result.unwritable);
    result.dropped = DroppedOnSave(bytes, read.level);
    result.hash = QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                           QCryptographicHash::Sha256);
    if (!result.unwritable.isEmpty()) {
        result.dropped.Prepend(
            QString::fromUtf8("Beschreibung: %1 gibt es in Windows-1252 nicht, gespeichert wird „?“")
                .arg(NamedCharacters(result.unwritable)));
    }
    return result;
}

QString WritableDescription(const QString& description, QStringList* missing) {
    QString writable;
    writable.reserve(description.size());
    for (qsizetype at = 0; at < description.size();) {
        const QChar c = description[at];
        const bool pair =
            c.isHighSurrogate() && at + 1 < description.size() && description[at + 1].isLowSurrogate();
        const qsizetype length = pair ? 2 : 1;
        // A lone surrogate is no character at all: it cannot be written either.
        const bool fits = !c.isSurrogate() && Windows1252Has(c.unicode());
        if (fits) {
            writable += c;
        } else {
            writable += QLatin1Char('?');
            const QString character = description.mid(at, length);
            if (missing != nullptr && !missing->contains(character)) {
                missing->append(character);
            }
        }
        at += length;
    }
    return writable;
}

QString NamedCharacters(const QStringList& characters) {
    constexpr qsizetype Shown = 10;
    QStringList named;
    for (const QString& character : characters.mid(0, Shown)) {
        const char32_t code = character.size() == 2 ? QChar::surrogateToUcs4(character[0], character[1])
                                                    : character[0].unicode();
        const QString number =
            QStringLiteral("U+%1").arg(static_cast<uint>(code), 4, 16, QLatin1Char('0')).toUpper();
        // A character that shows nothing (a control, a lone surrogate) is named by its number alone.
        const bool visible = !(character.size() == 1 && character[0].isSurrogate()) && QChar::isPrint(code) &&
                             !QChar::isSpace(code);
        named << (visible ? QString::fromUtf8("„%1“ (%2)").arg(character, number) : number);
    }
    if (characters.size() > Shown) {
        named << QString::fromUtf8("… und %1 weitere").arg(characters.size() - Shown);
    }
    return named.join(QStringLiteral(", "));
}

void DroppedLines::Prepend(const QString& line, qsizetype keep) {
    first.prepend(line);
    if (first.size() > keep) {
        first.removeLast();
    }
    ++total;
}

DroppedLines DroppedOnSave(const std::string& bytes, qsizetype keep) {
    const IniFile ini = IniFile::Parse(std::string(bytes), VisibleLookups());
    return DroppedOnSave(
        bytes,
        [&ini](Cell cell) { return ini.ReadBool(CellSectionName(cell.row, cell.column), "visible", false); },
        keep);
}

DroppedLines DroppedOnSave(const std::string& bytes, const Level& level, qsizetype keep) {
    return DroppedOnSave(
        bytes, [&level](Cell cell) { return BrickAt(level.cells, cell).visible; }, keep);
}

DroppedLines DroppedOnSave(const std::string& bytes, const std::function<bool(Cell)>& visible,
                           qsizetype keep) {
    const std::string text = IniFile::DecodeText(std::string(bytes));
    DroppedLines dropped;
    // Counts a line, and words it while the first ones are not yet all worded.
    const auto note = [&](int lineNumber, const auto& words) {
        if (dropped.first.size() < keep) {
            dropped.first << words(lineNumber);
        }
        ++dropped.total;
    };
    bool pastTop = false;  // a line that is not a comment has been seen
    int lineNumber = 0;
    std::string section;         // case-folded; empty before the first section
    bool sectionCounts = false;  // the first section of its name
    std::optional<Cell> cell;    // the cell the section stands for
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
                note(lineNumber,
                     [&](int number) { return AtLine(number, {u"Kommentar unterhalb des Kopfes"}); });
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
            cellVisible = cell && visible(*cell);
            if (!sectionCounts) {
                note(lineNumber, [&](int number) {
                    return AtLine(number, {u"Abschnitt [", Quoted(name), u"] kommt ein zweites Mal vor"});
                });
            } else if (section != "config" && !cell) {
                note(lineNumber, [&](int number) {
                    return AtLine(number, {u"Abschnitt [", Quoted(name), u"] liegt außerhalb des Rasters"});
                });
            }
            continue;
        }
        if (section.empty()) {
            note(lineNumber,
                 [&](int number) { return AtLine(number, {u"Eintrag vor dem ersten Abschnitt"}); });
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
            note(lineNumber, [&](int number) { return AtLine(number, {u"„", Quoted(key), u"“ ohne „=“"}); });
        } else if (!known) {
            note(lineNumber, [&](int number) {
                return AtLine(number, {u"Schlüssel „", Quoted(key), u"“ in [", Quoted(section),
                                       u"] liest das Spiel nicht"});
            });
        } else if (!keysSeen.insert(folded).second) {
            note(lineNumber, [&](int number) {
                return AtLine(number, {u"Schlüssel „", Quoted(key), u"“ in [", Quoted(section),
                                       u"] kommt ein zweites Mal vor"});
            });
        } else if (cell && !cellVisible && folded != "visible") {
            note(lineNumber, [&](int number) {
                return AtLine(number, {u"Schlüssel „", Quoted(key), u"“ der unsichtbaren Zelle [",
                                       Quoted(section), u"]"});
            });
        }
    }
    return dropped;
}

std::optional<QString> WriteLevelFile(const QString& path, const DocumentState& state,
                                      std::string_view trailer) {
    const std::string bytes =
        LevelFileBytes(state.level, state.description.toStdString()) + std::string(trailer);
    // Only a file that was there before stays as it was.
    const QFileInfo old(path);
    const QString oldKept =
        old.exists() && !old.isDir() ? QString::fromUtf8(" Die alte Datei bleibt, wie sie war.") : QString();
    const QString head =
        QString::fromUtf8("Die Level-Datei „%1“ kann nicht gespeichert werden: ").arg(ShortShown(path));
    // A file the readers refuse is no level: the game, the editor and the tool would not open it.
    if (bytes.size() > MaxLevelFileBytes) {
        static_assert(MaxLevelFileBytes % (std::size_t{1} << 20) == 0, "the limit is named in whole MiB");
        return head + QString::fromUtf8(
                          "sie wäre %1 Bytes groß, eine Level-Datei hat aber höchstens %2 MiB (%3 Bytes). "
                          "Die Beschreibung muss kürzer werden.%4")
                          .arg(ByteCount(bytes.size()))
                          .arg(MaxLevelFileBytes >> 20)
                          .arg(ByteCount(MaxLevelFileBytes), oldKept);
    }
    QSaveFile file(path);
    const auto reason = [&](const QFileDevice& device) {
        return head + WhyNotSaved(path, device) + QLatin1Char('.') + oldKept;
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

}  // namespace tessaroll
