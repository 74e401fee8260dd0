#pragma once
#include "desktop/project_fix.h"
#include "ui/color_ref.h"
#include "ui/kit_widget.h"
#include <QString>

// What the pages that work on a site's linked working tree show alike.
namespace qm::screens {

// One line in the monospace face, cut with an ellipsis: a path, an agent's step.
class MonoLine : public ui::KitWidget {
public:
    struct Style {
        qreal size = 12.5;
        int weight = 400;
        ui::ColorRef color = &AppTheme::text;
    };

    explicit MonoLine(QString text, QWidget *parent = nullptr);
    MonoLine(QString text, Style style, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleText() const override { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_text;
    Style m_style;
};

// The one line that says what an inspection found ("fix.git." + error, ready or dirty).
QString gitStatusText(const GitState &git);
// A clean tree that the agent may work on.
inline bool gitReady(const GitState &git) { return !git.error && !git.dirty; }

} // namespace qm::screens
