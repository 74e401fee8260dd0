#pragma once
#include <QString>

namespace qm::ui {
class LanguagePill;
class OrgPill;
} // namespace qm::ui

namespace qm::screens {

// The organisation pill of a page's header, showing the session's current organisation.
ui::OrgPill *orgPill();
// The language pill of a page; a pick while signed in is told to the service.
ui::LanguagePill *languagePill();
// After a pick on the language sheet: when signed in, sends PATCH "me" {"locale"} without
// waiting for it (the copy on the service is best effort; the local choice stays).
void tellServiceLanguage(const QString &code);

} // namespace qm::screens
