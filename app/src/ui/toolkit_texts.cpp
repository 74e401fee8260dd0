#include "ui/toolkit_texts.h"
#include "core/i18n.h"

namespace qm::ui {

QString toolkitText(ToolkitText which)
{
    const bool tr = I18n::current() == QLatin1String("tr");
    switch (which) {
    case ToolkitText::back: return tr ? QStringLiteral("Geri") : QStringLiteral("Back");
    case ToolkitText::close: return tr ? QStringLiteral("Kapat") : QStringLiteral("Close");
    case ToolkitText::refresh: return tr ? QStringLiteral("Yenile") : QStringLiteral("Refresh");
    case ToolkitText::showText: return tr ? QStringLiteral("Göster") : QStringLiteral("Show");
    case ToolkitText::hideText: return tr ? QStringLiteral("Gizle") : QStringLiteral("Hide");
    case ToolkitText::dismiss: return tr ? QStringLiteral("Kapat") : QStringLiteral("Dismiss");
    }
    return {};
}

} // namespace qm::ui
