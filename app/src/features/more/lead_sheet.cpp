/*
 * Lays out the form for one lead and sends its changes. A status button sends its status as soon
 * as it is pressed, while the notes wait for the save button; both go through the same update
 * method with a body holding just the changed field. That method runs the request through the
 * shared submit helper, which also drives the busy state of the save button. On success the lead
 * lists are invalidated first and the sheet is closed after that.
 */
#include "features/more/lead_sheet.h"
#include "core/api/calls_work.h"
#include "core/api/models.h"
#include "core/api/providers.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/state/app_container.h"
#include "features/more/leads_screen.h"
#include "features/shared/can_write.h"
#include "features/shared/form_submit.h"
#include "ui/feedback/dialogs.h"
#include "ui/layout/app_input.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/rows.h"
#include <QVBoxLayout>

namespace qm::more {

// The submit helper's callback can run on a sheet without a save button, since that button is
// created for writers only; hence the null test.
LeadSheet::LeadSheet(QJsonObject lead, ui::AppSheet *sheet, QWidget *parent)
    : QWidget(parent), m_lead(std::move(lead)), m_sheet(sheet), m_submit(new screens::FormSubmit(this, [this] {
          if (m_save)
              m_save->setBusy(m_submit->isBusy());
      }))
{
    const Lead view(m_lead);
    const bool canWrite = screens::canWrite();
    m_notes = new ui::TextController(view.notes().value_or(QString()), this);

    QList<QWidget *> parts;
    parts << (new ui::AppText(ui::Text::tr(QStringLiteral("leads.statusLabel")), ui::TextVariant::caption))->setMuted();
    QList<QWidget *> buttons;
    for (const QString &status : leads_screen::statuses()) {
        // The lead's current status is marked by the primary variant. The mark is chosen once,
        // when the sheet is built, and a successful change closes the sheet instead of moving it.
        auto *b = new ui::AppButton(ui::Text::tr(QStringLiteral("leads.status.") + status),
                                    status == view.status() ? ui::ButtonVariant::primary : ui::ButtonVariant::secondary, ui::ButtonSize::sm,
                                    [this, status] {
                                        QJsonObject body;
                                        body.insert(QStringLiteral("status"), status);
                                        update(body);
                                    });
        b->setDisabled(!canWrite);
        // The raw status serves as the object name, which is the key statusButton searches by; it
        // does not depend on the language.
        b->setObjectName(status);
        m_statusButtons << b;
        buttons << b;
    }
    parts << new ui::HRow(buttons, 6, ui::CrossAxis::center, ui::MainAxis::start, true);

    // Starts at three lines and sets no upper limit. Without write access the notes can still be
    // read, but the field is disabled.
    ui::AppInput::Options notesOpt{.label = ui::Text::tr(QStringLiteral("leads.notes")),
                                   .keyboardType = ui::KeyboardKind::multiline,
                                   .maxLines = std::nullopt,
                                   .minLines = 3,
                                   .enabled = canWrite};
    parts << new ui::AppInput(m_notes, notesOpt);
    if (canWrite) {
        m_save = new ui::AppButton(ui::Text::tr(QStringLiteral("common.save")), ui::ButtonVariant::accent, ui::ButtonSize::md, [this] {
            QJsonObject body;
            body.insert(QStringLiteral("notes"), m_notes->text());
            update(body);
        });
        m_save->setExpand(true);
        parts << m_save;
    }

    QList<QWidget *> lines;
    const auto line = [&lines](const QString &text) { lines << (new ui::AppText(text, ui::TextVariant::caption))->setMuted(); };
    if (const auto phone = view.phone(); phone && !phone->isEmpty())
        line(*phone);
    if (const auto email = view.email(); email && !email->isEmpty())
        line(*email);
    // The site's score is joined to the address in one line, as in "example.com · label 80";
    // without a score the address stands alone. A score without a website is not shown.
    if (const auto web = view.website(); web && !web->isEmpty()) {
        const std::optional<double> score = view.siteScore();
        const QString site = *web;
        lines << (new ui::AppText(ui::Text::of([site, score] {
                                      if (!score)
                                          return site;
                                      return site + QStringLiteral(" · ") + i18n::tr(QStringLiteral("leads.siteScore")) + QLatin1Char(' ')
                                          + format::fmtNumber(*score);
                                  }),
                                  ui::TextVariant::caption))
                     ->setMuted();
    }
    if (!lines.isEmpty())
        parts << new ui::VCol(lines, 2);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ui::VCol(parts, 12));
}

// Null for a status outside the offered list, so callers must check the result.
ui::AppButton *LeadSheet::statusButton(const QString &status) const
{
    for (ui::AppButton *b : m_statusButtons)
        if (b->objectName() == status)
            return b;
    return nullptr;
}

void LeadSheet::update(QJsonObject body)
{
    const QString id = models::js(m_lead, QStringLiteral("id"));
    // The id and body are copied into the request, so it does not read from the widget while it
    // runs.
    m_submit->run([id, body] { return api::updateLead(id, body); },
                  {.toast = i18n::tr(QStringLiteral("common.saved")), .then = [this](const QJsonValue &) {
                       // Invalidates the provider as a whole, not one filter's list: a lead moved
                       // from "new" to "won" changes both of those lists and "all".
                       providers::appContainer->invalidate(providers::leadsProvider);
                       // The sheet may have been closed while the request was running; the guarded
                       // pointer is null then.
                       if (m_sheet)
                           m_sheet->close(QVariant(true));
                   }});
}

} // namespace qm::more
