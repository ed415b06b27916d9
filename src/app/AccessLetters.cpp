#include "AccessLetters.h"

#include <QAction>
#include <QList>
#include <QWidget>

#include <optional>
#include <set>
#include <vector>

namespace tessaroll {
namespace {

// The character a caption's '&' marks, lower-cased, or nothing; "&&" is a plain ampersand. Like Qt,
// only the first mark counts when a caption has more than one.
std::optional<char16_t> MarkedCharacter(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != u'&') {
            continue;
        }
        if (caption.at(i + 1) == u'&') {
            ++i;
            continue;
        }
        return caption.at(i + 1).toLower().unicode();
    }
    return std::nullopt;
}

bool IsAsciiLetterOrDigit(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

}  // namespace

QStringList WithAccessLetters(const QStringList& captions) {
    std::set<char16_t> taken;
    std::vector<bool> hasLetter;
    hasLetter.reserve(static_cast<std::size_t>(captions.size()));
    for (const QString& caption : captions) {
        const std::optional<char16_t> marked = MarkedCharacter(caption);
        hasLetter.push_back(marked.has_value());
        if (marked) {
            taken.insert(*marked);
        }
    }

    QStringList result = captions;
    for (qsizetype item = 0; item < result.size(); ++item) {
        if (hasLetter[static_cast<std::size_t>(item)]) {
            continue;
        }
        QString& caption = result[item];
        // An '&' in a caption without a letter is always half of an "&&" pair (or a lone one at the
        // end), so it is never a candidate and a mark inserted after a pair still reads as a mark.
        for (qsizetype i = 0; i < caption.size(); ++i) {
            const QChar c = caption.at(i);
            if (!IsAsciiLetterOrDigit(c) || taken.contains(c.toLower().unicode())) {
                continue;
            }
            taken.insert(c.toLower().unicode());
            caption.insert(i, u'&');
            break;
        }
    }
    return result;
}

void AssignAccessLetters(QWidget* menu) {
    if (menu == nullptr) {
        return;
    }
    // Hidden items keep their share of the letters too, so that showing one later cannot leave two
    // items of the menu on the same letter.
    QList<QAction*> items;
    QStringList captions;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            continue;
        }
        items.append(action);
        captions.append(action->text());
    }
    const QStringList lettered = WithAccessLetters(captions);
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (lettered.at(i) != captions.at(i)) {
            items.at(i)->setText(lettered.at(i));
        }
    }
}

}  // namespace tessaroll
