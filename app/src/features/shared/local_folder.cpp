#include "features/shared/local_folder.h"
#include "core/i18n.h"
#include "ui/fonts.h"
#include <QPainter>
#include <cmath>

namespace qm::screens {

PathText::PathText(QString path, int weight, QWidget *parent)
    : ui::KitWidget(parent), m_path(std::move(path)), m_weight(weight)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setToolTip(m_path);
}

QSize PathText::sizeHint() const { return {200, int(std::ceil(12.5 * 1.45))}; }
QSize PathText::minimumSizeHint() const { return {0, sizeHint().height()}; }

void PathText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QFont font = ui::fonts::font(ui::fonts::monoFamily(), 12.5, m_weight);
    p.setFont(font);
    p.setPen(th().text);
    const QString shown = QFontMetricsF(font).elidedText(m_path, Qt::ElideRight, width());
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

QString gitStatusText(const GitState &git)
{
    if (git.error)
        return i18n::tr(QStringLiteral("fix.git.") + *git.error);
    const i18n::Params branch{{QStringLiteral("branch"), git.branch}};
    return i18n::tr(git.dirty ? QStringLiteral("fix.git.dirty") : QStringLiteral("fix.git.ready"), branch);
}

} // namespace qm::screens
