#pragma once
#include "desktop/project_fix.h"
#include "ui/kit_widget.h"
#include <QString>

// What the pages that work on a site's linked working tree show alike.
namespace qm::screens {

// A path in the monospace face, on one line, cut with an ellipsis.
class PathText : public ui::KitWidget {
public:
    explicit PathText(QString path, int weight = 400, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleText() const override { return m_path; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_path;
    int m_weight;
};

// The one line that says what an inspection found ("fix.git." + error, ready or dirty).
QString gitStatusText(const GitState &git);
// A clean tree that the agent may work on.
inline bool gitReady(const GitState &git) { return !git.error && !git.dirty; }

} // namespace qm::screens
