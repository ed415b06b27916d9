#include "editor/LevelFiles.h"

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
#include <string>
#include <string_view>
#include <vector>

#include "levels/DroppedOnSave.h"
#include "levels/LevelWriter.h"
#include "levels/TextCodec.h"

namespace tessaroll {

namespace {

QString ShownName(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A name or key quoted from a line of the file, cut short after 80 characters: a line may be
// megabytes long, and the list of what saving drops must stay readable and quick to show. TEXT is
// the name's start, CUT tells that it went on.
QString Quoted(std::string_view text, bool cut) {
    constexpr qsizetype Longest = 80;
    static_assert(DroppedNameBytes == static_cast<std::size_t>(Longest) * 4,
                  "the level reader keeps as much of a name as 80 characters can take");
    QString quoted = Text(text);
    if (quoted.size() > Longest || cut) {
        quoted.truncate(Longest);
        if (quoted.back().isHighSurrogate()) {
            quoted.chop(1);
        }
        quoted += QChar(0x2026);
    }
    return quoted;
}

QString Quoted(std::string_view text) {
    return Quoted(text.substr(0, std::min(text.size(), DroppedNameBytes)), text.size() > DroppedNameBytes);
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

namespace {

// The German line for what saving would drop.
QString Worded(const DroppedLine& line) {
    const QString name = Quoted(line.name, line.nameCut);
    const QString section = Quoted(line.section, line.sectionCut);
    switch (line.reason) {
        case DroppedReason::CommentBelowTop:
            return AtLine(line.line, {u"Kommentar unterhalb des Kopfes"});
        case DroppedReason::RepeatedSection:
            return AtLine(line.line, {u"Abschnitt [", name, u"] kommt ein zweites Mal vor"});
        case DroppedReason::SectionOutsideGrid:
            return AtLine(line.line, {u"Abschnitt [", name, u"] liegt außerhalb des Rasters"});
        case DroppedReason::EntryBeforeSection:
            return AtLine(line.line, {u"Eintrag vor dem ersten Abschnitt"});
        case DroppedReason::KeyWithoutValue:
            return AtLine(line.line, {u"„", name, u"“ ohne „=“"});
        case DroppedReason::UnreadKey:
            return AtLine(line.line, {u"Schlüssel „", name, u"“ in [", section, u"] liest das Spiel nicht"});
        case DroppedReason::RepeatedKey:
            return AtLine(line.line,
                          {u"Schlüssel „", name, u"“ in [", section, u"] kommt ein zweites Mal vor"});
        case DroppedReason::InvisibleCellKey:
            return AtLine(line.line, {u"Schlüssel „", name, u"“ der unsichtbaren Zelle [", section, u"]"});
    }
    return {};  // no other reasons
}

DroppedLines Worded(const DroppedLineFinds& finds) {
    DroppedLines dropped;
    for (const DroppedLine& line : finds.first) {
        dropped.first << Worded(line);
    }
    dropped.total = static_cast<qsizetype>(finds.total);
    return dropped;
}

std::size_t Kept(qsizetype keep) {
    return static_cast<std::size_t>(std::max<qsizetype>(keep, 0));
}

}  // namespace

DroppedLines DroppedOnSave(const std::string& bytes, qsizetype keep) {
    return Worded(FindDroppedLines(bytes, Kept(keep)));
}

DroppedLines DroppedOnSave(const std::string& bytes, const Level& level, qsizetype keep) {
    return Worded(FindDroppedLines(bytes, level, Kept(keep)));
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
