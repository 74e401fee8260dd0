/*
 * Builds the whole card once, in the constructor: a row of icon, message and optional retry button
 * that becomes the card's child.
 */
#include "ui/feedback/error_box.h"
#include "core/api/client.h"
#include "ui/icon.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include <QHBoxLayout>

namespace qm::ui {

ErrorBox::ErrorBox(std::exception_ptr error, std::function<void()> onRetry, QWidget *parent) : GlassCard(nullptr, parent), m_error(error)
{
    setVariant(CardVariant::outline)->setHue(Hue::danger)->setPadded(true);
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new IconView(Icon("error"), 22, &AppTheme::danger), 0, Qt::AlignVCenter);
    row->addSpacing(12);
    // The function holds its own copy of the exception pointer, so working out the message does
    // not depend on this object's members.
    m_text = new AppText(Text::of([error] { return client::errorMessage(error); }), TextVariant::body);
    row->addWidget(m_text, 1, Qt::AlignVCenter);
    if (onRetry) {
        row->addSpacing(8);
        // The callback is moved into the button, so `onRetry` must not be used after this; without
        // one, `m_retry` stays null.
        m_retry = new AppButton(Text::tr(QStringLiteral("common.retry")), ButtonVariant::secondary, ButtonSize::sm, std::move(onRetry));
        row->addWidget(m_retry, 0, Qt::AlignVCenter);
    }
    setChild(body);
}

} // namespace qm::ui
