#include "app/AccessLetters.h"

#include <QAction>
#include <QList>
#include <QWidget>

#include <string>
#include <vector>

#include "windowrules/AccessLetterRule.h"

namespace tessaroll {

void AssignAccessLetters(QWidget* menu) {
    if (menu == nullptr) {
        return;
    }
    // Hidden items keep their share of the letters too, so that showing one later cannot leave two
    // items of the menu on the same letter.
    QList<QAction*> items;
    std::vector<std::string> captions;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            continue;
        }
        items.append(action);
        captions.push_back(action->text().toStdString());
    }
    const std::vector<std::string> lettered = WithAccessLetters(captions);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (lettered[at] != captions[at]) {
            items.at(i)->setText(QString::fromStdString(lettered[at]));
        }
    }
}

}  // namespace tessaroll
