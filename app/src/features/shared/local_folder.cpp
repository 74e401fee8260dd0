/*
 * Draws one line of monospace text and words a git state as one translated line. The text is cut
 * to the current width at each paint, while the tooltip keeps it whole.
 */
#include "features/shared/local_folder.h"
#include "core/i18n.h"
#include "ui/fonts.h"
#include <QPainter>
#include <cmath>

namespace qm::screens {

MonoLine::MonoLine(QString text, QWidget *parent) : MonoLine(std::move(text), Style{}, parent) {}

MonoLine::MonoLine(QString text, Style style, QWidget *parent) : ui::KitWidget(parent), m_text(std::move(text)), m_style(std::move(style))
{
    // Ignored leaves the width to the layout, so a long path does not widen the page.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setToolTip(m_text);
}

// The default size 12.5 gives 18.125, rounded up to a height of 19.
QSize MonoLine::sizeHint() const { return {200, int(std::ceil(m_style.size * 1.45))}; }
QSize MonoLine::minimumSizeHint() const { return {0, sizeHint().height()}; }

void MonoLine::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QFont font = ui::fonts::font(ui::fonts::monoFamily(), m_style.size, m_style.weight);
    p.setFont(font);
    p.setPen(m_style.color.resolve(th()));
    const QString shown = QFontMetricsF(font).elidedText(m_text, Qt::ElideRight, width());
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

QString gitStatusText(const GitState &git)
{
    // An error wins over the dirty flag and supplies the end of the bundle key.
    if (git.error)
        return i18n::tr(QStringLiteral("fix.git.") + *git.error);
    const i18n::Params branch{{QStringLiteral("branch"), git.branch}};
    return i18n::tr(git.dirty ? QStringLiteral("fix.git.dirty") : QStringLiteral("fix.git.ready"), branch);
}

} // namespace qm::screens
