#pragma once

#include <QFrame>
#include <QString>

#include <array>

class QLabel;
class QToolButton;

namespace tessaroll {

// The warnings that matter beyond the moment, below the field: each stays, in full and wrapped, until
// what it warns of is over or the user closes it. The status bar's passing messages would vanish after
// a few seconds, shortened behind the level's summary.
class NoticeBar final : public QFrame {
    Q_OBJECT

  public:
    enum class Topic {
        RecoveryCopy,  // unsaved changes that have no recovery copy
        TestGame,      // "Im Spiel testen" could not start the game
    };

    explicit NoticeBar(QWidget* parent);

    // Puts TEXT up for TOPIC, in place of what that topic said before.
    void Show(Topic topic, const QString& text);
    // Takes TOPIC's warning down: it is over.
    void Clear(Topic topic);
    // TOPIC's warning while it is up, otherwise empty.
    QString Text(Topic topic) const;
    // The line that shows TOPIC's warning (as rich text), and its close button.
    QLabel* Line(Topic topic) const;
    QToolButton* CloseButton(Topic topic) const;

  private:
    struct Row {
        QWidget* box = nullptr;
        QLabel* text = nullptr;
        QToolButton* close = nullptr;
        QString shown;  // the warning as given, without the markup its line shows it with
    };
    static constexpr int TopicCount = 2;

    const Row& RowOf(Topic topic) const { return rows_[static_cast<std::size_t>(topic)]; }
    void UpdateVisibility();

    std::array<Row, TopicCount> rows_;
};

}  // namespace tessaroll
