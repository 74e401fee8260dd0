#pragma once
#include "desktop/project_fix.h"
#include "ui/primitives/glass_card.h"
#include <QPlainTextEdit>
#include <QPointer>

namespace qm::ui {
class Slot;
}

namespace qm::fix {

// One file of the agent's change: a header that folds the lines away, then the file's
// first 400 diff lines in monospace with added and removed lines tinted. The lines scroll
// sideways and can be selected and copied.
class DiffCard : public ui::GlassCard {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 400;

    explicit DiffCard(FileDiff file, QWidget *parent = nullptr);

    const FileDiff &file() const { return m_file; }
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    void toggle() { setExpanded(!m_expanded); }

    // The lines as shown; null while folded.
    QPlainTextEdit *linesView() const { return m_lines; }
    // The muted "… N" row's text, "" when every line shows.
    QString moreText() const;

private:
    void render();

    FileDiff m_file;
    bool m_expanded = true;
    ui::Slot *m_content;
    QPointer<QPlainTextEdit> m_lines;
};

} // namespace qm::fix
