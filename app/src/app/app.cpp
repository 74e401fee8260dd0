#include "app/app.h"
#include "core/theme.h"
#include <QPainter>

namespace qm {

QuillmorApp::QuillmorApp(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QuillmorApp"));
    setAccessibleName(QStringLiteral("Quillmor"));
}

void QuillmorApp::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::dark();
    QPainter p(this);
    p.fillRect(rect(), theme.bg);
    p.setPen(theme.text);
    QFont f = font();
    f.setPointSize(20);
    p.setFont(f);
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Quillmor"));
}

} // namespace qm
