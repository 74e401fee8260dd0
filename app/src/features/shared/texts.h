#pragma once
#include "core/i18n.h"
#include "ui/language.h"

namespace qm::screens {

// A key of the bundles as a view's text: it follows a language switch.
inline ui::Text trText(const char *key, i18n::Params params = {}) { return ui::Text::tr(QString::fromLatin1(key), std::move(params)); }

} // namespace qm::screens
