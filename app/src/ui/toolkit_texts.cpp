/*
 * Turns an enumerator into its text key and asks i18n::tr anew on each call, keeping no result
 * here.
 */
#include "ui/toolkit_texts.h"
#include "core/i18n.h"

namespace qm::ui {

QString toolkitText(ToolkitText which)
{
    switch (which) {
    case ToolkitText::back: return i18n::tr(QStringLiteral("common.back"));
    case ToolkitText::close: return i18n::tr(QStringLiteral("common.close"));
    case ToolkitText::refresh: return i18n::tr(QStringLiteral("common.refresh"));
    case ToolkitText::showText: return i18n::tr(QStringLiteral("common.show"));
    case ToolkitText::hideText: return i18n::tr(QStringLiteral("common.hide"));
    case ToolkitText::dismiss: return i18n::tr(QStringLiteral("common.dismiss"));
    }
    // Only a value outside the enum gets here; without a default label, compilers can warn of a
    // missing case.
    return {};
}

} // namespace qm::ui
